// Opening comics into client sessions and serving their pages: the page
// states in the order a reading app meets them, the bytes it gets, the comic
// text form with its neighbours in folders and reading lists.

#include "apifixture.h"

#include "api/comiccontrollerinreadinglistv2.h"
#include "api/comiccontrollerv2.h"
#include "api/comicopening.h"
#include "api/pagecontrollerv2.h"
#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "http/tessaryhttpsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <vector>

using namespace ApiTest;

namespace {

// What the comic handlers' reply says, line by line (key -> value).
QMap<QString, QString> textLines(const QByteArray &body)
{
    // The map loses the order of the lines, and a repeated key keeps its last value. Splitting at
    // the first colon leaves later ones in the value: "title:Part 1: Dawn" gives "title" and "Part
    // 1: Dawn". A line without a colon gives index -1 and ends up whole as both key and value.
    QMap<QString, QString> lines;
    for (const QString &line : QString::fromUtf8(body).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        lines.insert(line.left(colon), line.mid(colon + 1));
    }
    return lines;
}

// Makes sure the client has a session before it opens the comic, because the comic handler answers
// 404 without one. With remote set the comic goes to the session's remote slot, otherwise to its
// download slot; the two are independent.
Reply openComic(const Library &library, quint64 comicId, const QByteArray &client, bool remote = false)
{
    const Headers headers = clientHeaders(client);
    createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", headers, {}));
    return callNew<ComicControllerV2>("GET",
                                      library.prefix() + "/comic/" + QByteArray::number(comicId)
                                              + (remote ? "/remote" : ""),
                                      headers);
}

// Asks for a page without creating a session or opening anything, so the answer shows the state as
// it is. The page is 64 bits wide so that numbers beyond the 32-bit range can be sent.
Reply pageOf(const Library &library, quint64 comicId, qint64 page, const QByteArray &client, bool remote = false)
{
    Headers headers;
    // A null client sends no headers at all, which is how a test asks without a session. An empty
    // but non-null name would still go through clientHeaders().
    if (!client.isNull())
        headers = clientHeaders(client);
    return callNew<PageControllerV2>("GET",
                                     library.prefix() + "/comic/" + QByteArray::number(comicId) + "/page/"
                                             + QByteArray::number(page) + (remote ? "/remote" : ""),
                                     headers);
}

} // namespace

// Comics load on threads of their own, so a page request right after an open may still get 412.
// The tests therefore poll with the QTRY macros, which also keep this thread's event loop running
// while they wait.
class TestComicServing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so client names such as
    // "reader" can be used again without finding an earlier session's slots.
    void init() { m_store = freshSessionStore(); }
    void cleanup()
    {
        // The order matters: the current store is unset first, so nothing looks up a store that is
        // going away. Releasing it then drops the sessions and their shares in the comics, and
        // only after that can the wait below come to an end.
        TessaryHttpSessionStore::setCurrent(nullptr);
        m_store.reset();
        // Comics are deleted by whichever of their thread and their last
        // share comes last.
        QVERIFY(waitForSessionComics(20000));
    }

    void pageStatesInOrder()
    {
        Library library;
        QVERIFY(library.ok());
        // 120 pages of about 250000 bytes make some 30 MB, enough for the last page to be still on
        // its way when the page count is already known. Sizes and seeds differ per page, so a page
        // served in place of another is noticed.
        QList<QByteArray> bigPages;
        for (int i = 0; i < 120; ++i)
            bigPages.append(noiseBytes(i, 250000 + i));
        const quint64 big = library.addComic(1, QStringLiteral("big.cbz"), bigPages, {}, Fixtures::Kind::ZipStored);
        const quint64 broken = library.addComic(1, QStringLiteral("broken.cbz"), {});
        // A readable comic that this client does not open; it is needed at the end, to ask for
        // pages of a comic the slot does not hold.
        const quint64 other = library.addComic(1, QStringLiteral("other.cbz"), { noiseBytes(99, 100) });
        QVERIFY(big && broken && other);

        // No x-request-id: no session.
        Reply reply = pageOf(library, big, 0, QByteArray());
        QCOMPARE(reply.status, 424);
        QCOMPARE(reply.reason, QByteArray("no session for this comic"));
        QCOMPARE(reply.body, QByteArray("424 no session for this comic"));

        // A session whose slots are still empty.
        createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", clientHeaders("reader"), {}));
        // With a session the answer turns from 424 to 404: the client is known now, but it has no
        // comic open.
        reply = pageOf(library, big, 0, "reader");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.body, QByteArray("404 not found"));

        // A file that never opens keeps its page list empty; once its loading
        // has ended, its pages are not found for good.
        QCOMPARE(openComic(library, broken, "reader").status, 200);
        // The test takes a share of its own, so the comic stays alive while it is polled, whatever
        // the slot does in the meantime.
        const std::shared_ptr<Comic> brokenComic = sessionForRequestId("reader")->downloadSlot().comic;
        QVERIFY(brokenComic);
        QTRY_VERIFY_WITH_TIMEOUT(brokenComic->hasFinishedLoading(), 20000);
        // Asked repeatedly because a request can change the slot; the answer must be the same each
        // time.
        for (int i = 0; i < 3; ++i) {
            reply = pageOf(library, broken, 0, "reader");
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.reason, QByteArray("not found"));
            QCOMPARE(reply.body, QByteArray("404 not found"));
        }

        // The big comic: once its page count is known, its last page is still
        // being extracted.
        QCOMPARE(openComic(library, big, "reader").status, 200);
        // Passes over the "opening file" answers and stops at the first different one. There is no
        // pause between requests, since the state looked for may be brief. If opening hangs, the
        // loop ends after 20 seconds and the check of the reason below fails instead of the test
        // running forever.
        QElapsedTimer timer;
        timer.start();
        do {
            reply = pageOf(library, big, 119, "reader");
        } while (reply.status == 412 && reply.reason == "opening file" && timer.elapsed() < 20000);
        QCOMPARE(reply.status, 412);
        QCOMPARE(reply.reason, QByteArray("loading page"));
        QCOMPARE(reply.body, QByteArray("412 loading page"));

        // Out of range: the page count itself, and 2^32 - 1 (read as -1).
        QCOMPARE(pageOf(library, big, 120, "reader").status, 404);
        QCOMPARE(pageOf(library, big, 4294967295LL, "reader").status, 404);
        // 2^32 cut down to 32 bits is 0, the number of a page that exists, so a careless
        // conversion would serve page 0 or ask the app to wait for it. It has to be 404.
        QCOMPARE(pageOf(library, big, 4294967296LL, "reader").status, 404);

        // Once extracted: the entry's bytes, chunked in pieces of 100000.
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(library, big, 119, "reader").status, 200, 20000);
        reply = pageOf(library, big, 119, "reader");
        QVERIFY(reply.wellFormed);
        QCOMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
        QVERIFY(reply.chunked);
        // Page 119 has 250000 + 119 = 250119 bytes: two chunks of 100000 and one of 50119.
        QCOMPARE(reply.chunkCount, 3);
        QCOMPARE(reply.body, bigPages.at(119));
        reply = pageOf(library, big, 0, "reader");
        QCOMPARE(reply.body, bigPages.at(0));

        // Pages of another comic through this slot: 404, and the slot lets go
        // of its comic, so its own pages are 404 too until it is opened again.
        QCOMPARE(pageOf(library, other, 0, "reader").status, 404);
        QCOMPARE(pageOf(library, big, 0, "reader").status, 404);
        QVERIFY(!sessionForRequestId("reader")->downloadSlot().comic);
        // The slot keeps the id after it has let go of the comic, so a matching id does not mean
        // there are pages to serve; the comic pointer has to be looked at as well.
        QCOMPARE(sessionForRequestId("reader")->downloadSlot().comicId, big);
    }

    // The kind selects how the file is made in the test below. The two lists hold page numbers
    // counted from 0: those that must still be served and those that must end in a 404.
    void pagesThatCannotArriveAreNotFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("served");
        QTest::addColumn<QList<int>>("notFound");
        QTest::newRow("not an archive") << "text" << QList<int>() << QList<int>({ 0, 1 });
        QTest::newRow("no image entries") << "noimages" << QList<int>() << QList<int>({ 0 });
        // The damaged entry lies in the middle, so the row shows that the pages before and after
        // it are still served.
        QTest::newRow("one damaged entry") << "damaged" << QList<int>({ 0, 2 }) << QList<int>({ 1 });
        QTest::newRow("every entry damaged") << "alldamaged" << QList<int>() << QList<int>({ 0, 1, 2 });
    }

    // Once the comic's loading has ended, a page it does not have is a final
    // 404, not a 412 that asks the app to come back forever.
    void pagesThatCannotArriveAreNotFound()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, served);
        QFETCH(QList<int>, notFound);
        Library library;
        QVERIFY(library.ok());
        // Each page carries its own marker, so damage can be aimed at a single page, and the
        // bodies tell the pages apart.
        const QList<QByteArray> pages = { "page one marker-1-marker-1", "page two marker-2-marker-2",
                                          "page three marker-3-marker-3" };
        quint64 id = 0;
        if (kind == QLatin1String("text")) {
            id = library.addComic(1, QStringLiteral("text.cbz"), {});
        } else if (kind == QLatin1String("noimages")) {
            // Added as a regular comic first, to get its row in the database. The file is then
            // replaced by an archive whose single entry is a text file, so the row remains but
            // there is no picture to show.
            id = library.addComic(1, QStringLiteral("noimages.cbz"), { "x" });
            QVERIFY(Fixtures::writeArchive(library.path() + QStringLiteral("/noimages.cbz"),
                                           { { QStringLiteral("notes.txt"), "no pictures here" } }));
        } else {
            // Stored without compression, so the page texts stand in the file as they are and
            // "marker-2-marker" occurs in the second page alone.
            id = library.addComic(1, QStringLiteral("damaged.cbz"), pages, {}, Fixtures::Kind::ZipStored);
            const QString file = library.path() + QStringLiteral("/damaged.cbz");
            QVERIFY(Fixtures::damage(file, "marker-2-marker"));
            if (kind == QLatin1String("alldamaged")) {
                // The second page is already damaged at this point, so these two complete the set.
                QVERIFY(Fixtures::damage(file, "marker-1-marker"));
                QVERIFY(Fixtures::damage(file, "marker-3-marker"));
            }
        }
        QVERIFY(id);
        QCOMPARE(openComic(library, id, "app").status, 200);
        const std::shared_ptr<Comic> comic = sessionForRequestId("app")->downloadSlot().comic;
        QVERIFY(comic);
        // The end of loading is the turning point: before it, a page that is not there yet may be
        // answered with 412. Asking earlier would make the result depend on timing.
        QTRY_VERIFY_WITH_TIMEOUT(comic->hasFinishedLoading(), 20000);
        // The missing pages are asked for first on purpose: a 404 for a page of the open comic
        // must not empty the slot, or the served pages after it would fail too.
        for (int page : notFound) {
            const Reply reply = pageOf(library, id, page, "app");
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.reason, QByteArray("not found"));
            QCOMPARE(reply.body, QByteArray("404 not found"));
        }
        for (int page : served) {
            const Reply reply = pageOf(library, id, page, "app");
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, pages.at(page));
        }
    }

    // One client holds two comics at once, a in the download slot and b in the remote slot, and
    // each page request must look in its own slot alone.
    void slotsAreApartAndReplaced()
    {
        Library library;
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), { "page a1", "page a2" });
        const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), { "page b1" });

        QCOMPARE(openComic(library, a, "two", false).status, 200);
        QCOMPARE(openComic(library, b, "two", true).status, 200);
        QTRY_COMPARE(pageOf(library, a, 1, "two").status, 200);
        QTRY_COMPARE(pageOf(library, b, 0, "two", true).status, 200);
        QCOMPARE(pageOf(library, a, 1, "two").body, QByteArray("page a2"));
        QCOMPARE(pageOf(library, b, 0, "two", true).body, QByteArray("page b1"));
        // A remote page request does not read the download slot.
        QCOMPARE(pageOf(library, a, 0, "two", true).status, 404);
        // These two mismatches come last for this client, because asking a slot for a comic it
        // does not hold makes it let go of the one it has.
        QCOMPARE(pageOf(library, b, 0, "two").status, 404);

        // Clients are apart.
        QCOMPARE(openComic(library, a, "three").status, 200);
        QTRY_COMPARE(pageOf(library, a, 0, "three").status, 200);
        // Client names are told apart by case: "THREE" has no session, hence 424 and not 404.
        QCOMPARE(pageOf(library, a, 0, "THREE").status, 424);

        // An invalidated comic is let go and answers 404.
        const std::shared_ptr<Comic> comic = sessionForRequestId("three")->downloadSlot().comic;
        QVERIFY(comic);
        // The test still holds a share, so the comic object itself lives on. The 404 and the
        // emptied slot therefore come from the invalidation, not from the comic being gone.
        comic->invalidate();
        QCOMPARE(pageOf(library, a, 0, "three").status, 404);
        QVERIFY(!sessionForRequestId("three")->downloadSlot().comic);
    }

    // Comic ids start at 1 in every library: the slot of comic 1 of one
    // library is no source of pages for comic 1 of another.
    void slotBelongsToItsLibrary()
    {
        Library first(QStringLiteral("First"));
        Library second(QStringLiteral("Second"));
        QVERIFY(first.ok() && second.ok());
        const quint64 a = first.addComic(1, QStringLiteral("a.cbz"), { "first library" });
        const quint64 b = second.addComic(1, QStringLiteral("b.cbz"), { "second library" });
        // The precondition of the whole test: if the ids differed, the id alone would tell the
        // comics apart and the library would not matter.
        QCOMPARE(a, b);

        // Runs once for each kind of slot, with a client name of its own, so the second round
        // starts with a new session.
        for (const bool remote : { false, true }) {
            const QByteArray client = remote ? "remote-reader" : "reader";
            QCOMPARE(openComic(first, a, client, remote).status, 200);
            QTRY_COMPARE(pageOf(first, a, 0, client, remote).status, 200);
            QCOMPARE(pageOf(first, a, 0, client, remote).body, QByteArray("first library"));

            const Reply reply = pageOf(second, b, 0, client, remote);
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.body, QByteArray("404 not found"));
            const TessaryHttpSession::ComicSlot slot = remote ? sessionForRequestId(client)->remoteSlot()
                                                              : sessionForRequestId(client)->downloadSlot();
            // A request for the other library counts as one for another comic, so it also makes
            // the slot let go.
            QVERIFY(!slot.comic);

            // Opened in its own library, the same id serves that library's page.
            QCOMPARE(openComic(second, b, client, remote).status, 200);
            QTRY_COMPARE(pageOf(second, b, 0, client, remote).status, 200);
            QCOMPARE(pageOf(second, b, 0, client, remote).body, QByteArray("second library"));
            // The same check the other way round: the slot now belongs to the second library, and
            // the first one's comic with the same id is refused.
            QCOMPARE(pageOf(first, a, 0, client, remote).status, 404);
        }
    }

    // Three ways to fail, told apart by the exact wording: "not found" with a body, and "Not
    // Found" with an empty one. Both are compared literally, so neither can be changed to match
    // the other unnoticed.
    void comicRequestFailures()
    {
        Library library;
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), { "x" });
        // addComicRow() creates the database row without a file, unlike addComic() in the line
        // above.
        const quint64 missingFile = library.addComicRow(1, QStringLiteral("gone.cbz"));

        // No session: 404 "not found".
        Reply reply = callNew<ComicControllerV2>("GET", library.prefix() + "/comic/" + QByteArray::number(a));
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.reason, QByteArray("not found"));
        QCOMPARE(reply.body, QByteArray("404 not found"));

        // An unknown comic: "Not Found" with nothing in the body.
        reply = openComic(library, 999, "c");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.reason, QByteArray("Not Found"));
        QVERIFY(reply.body.isEmpty());

        // A row whose file is not there.
        reply = openComic(library, missingFile, "c");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.body, QByteArray("404 not found"));
        // Neither failed open of this client has left a comic in its slot.
        QVERIFY(!sessionForRequestId("c")->downloadSlot().comic);
    }

    void comicTextAndFolderNeighbours()
    {
        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
        // Returns a function that sets the comic's number. It captures just the pointer, which
        // stays valid because the callers pass string literals.
        auto numbered = [](const char *number) { return [number](ComicInfo &info) { info.number = QString::fromLatin1(number); }; };
        // The numbered comics have names beginning with "z", which would come last by name, so it
        // is their number that puts them in front. The ids do not follow the expected order
        // either.
        const quint64 n10 = library.addComic(folder, QStringLiteral("z10.cbz"), { "p" }, numbered("10"));
        const quint64 n2 = library.addComic(folder, QStringLiteral("z2.cbz"), { "p" }, numbered("2"));
        const quint64 b = library.addComic(folder, QStringLiteral("b.cbz"), { "p" });
        const quint64 a10 = library.addComic(folder, QStringLiteral("a10.cbz"), { "p" });
        const quint64 a9 = library.addComic(folder, QStringLiteral("a9.cbz"), { "p" }, [](ComicInfo &info) {
            info.title = QStringLiteral("Nine");
        });
        const QString hashOf10 = library.comic(n10)->info.hash;

        // Order: 2, 10 (numbers, naturally), then a9, a10, b (names).
        Reply reply = openComic(library, n2, "n", true);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        QMap<QString, QString> lines = textLines(reply.body);
        QCOMPARE(lines.value(QStringLiteral("library")), QStringLiteral("Comics"));
        QCOMPARE(lines.value(QStringLiteral("libraryId")), QString::number(library.id()));
        // The first comic has no previousComic line at all, not a line with an empty value; the
        // same goes for a title that is not set.
        QVERIFY(!lines.contains(QStringLiteral("previousComic")));
        QCOMPARE(lines.value(QStringLiteral("nextComic")), QString::number(n10));
        QCOMPARE(lines.value(QStringLiteral("nextComicHash")), hashOf10);
        QCOMPARE(lines.value(QStringLiteral("comicid")), QString::number(n2));
        QCOMPARE(lines.value(QStringLiteral("number")), QStringLiteral("2"));
        QVERIFY(!lines.contains(QStringLiteral("title")));
        // Checked on the raw body, because textLines() does not keep the order: library and
        // libraryId have to be the first two lines.
        QVERIFY(reply.body.startsWith("library:Comics\r\nlibraryId:"));

        lines = textLines(openComic(library, a10, "n", true).body);
        QCOMPARE(lines.value(QStringLiteral("previousComic")), QString::number(a9));
        QCOMPARE(lines.value(QStringLiteral("nextComic")), QString::number(b));
        lines = textLines(openComic(library, a9, "n", true).body);
        // The seam between the two groups: a9 is the first comic without a number, so the one
        // before it is number 10, the last with one.
        QCOMPARE(lines.value(QStringLiteral("previousComic")), QString::number(n10));
        QCOMPARE(lines.value(QStringLiteral("title")), QStringLiteral("Nine"));
        lines = textLines(openComic(library, b, "n", true).body);
        QVERIFY(!lines.contains(QStringLiteral("nextComic")));

        // A download request names no neighbours.
        lines = textLines(openComic(library, a10, "n", false).body);
        // The same comic had both neighbours in the remote answer above, so their absence here is
        // due to the kind of request and not to its place in the folder.
        QVERIFY(!lines.contains(QStringLiteral("previousComic")));
        QVERIFY(!lines.contains(QStringLiteral("nextComic")));
        QCOMPARE(lines.value(QStringLiteral("comicid")), QString::number(a10));
    }

    // The rows are full of ties and near ties, because that is where two ways of sorting are most
    // likely to disagree. Names and numbers are parallel lists: the number at index i belongs to
    // the name at index i.
    void folderNeighboursAsTheFullRecordsGiveThem_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariantList>("numbers"); // a null variant: no number
        const QVariant none;
        QTest::newRow("names alike in natural order")
                << QStringList { "Issue.cbz",     "issue.cbz", "ISSUE.cbz", "issue 01.cbz", "issue 1.cbz",
                                 "issue 001.cbz", "b.cbz",     "B.cbz",     "a.cbz" }
                << QVariantList { none, none, none, none, none, none, none, none, none };
        // "1", "01" and "001" have the same value in different spellings, as do "2" and "02", so
        // the order within such a group depends on how ties are broken.
        QTest::newRow("equal numbers") << QStringList { "c.cbz", "b.cbz", "a.cbz", "d.cbz", "e.cbz", "f.cbz" }
                                       << QVariantList { "1", "01", "1", "001", "2", "02" };
        QTest::newRow("numbers with letters")
                << QStringList { "a.cbz", "b.cbz", "c.cbz", "d.cbz", "e.cbz", "f.cbz", "g.cbz", "h.cbz", "i.cbz" }
                << QVariantList { "10", "1b", "1a", "1", "2.5", "2", "A", "a", "1A" };
        // Mixes the integer 3 with the text "3", and a null number with an empty text, since the
        // two ways of reading the column must treat each of these alike.
        QTest::newRow("numbered and not, stored as numbers and text") << QStringList {
            "z.cbz", "y.cbz", "x2.cbz", "x10.cbz", "w.cbz", "v.cbz", "u.cbz", "\u00e9.cbz", "e.cbz"
        } << QVariantList { 3, none, none, none, "", "3", 12, none, none };
        QTest::newRow("one comic") << QStringList { "only.cbz" } << QVariantList { "1" };
    }

    // The remote open finds a comic's neighbours from their order fields
    // alone; they are the ones the sorted full records give, for every comic
    // of the folder, for a comic of another folder (none) and for no comic.
    void folderNeighboursAsTheFullRecordsGiveThem()
    {
        QFETCH(QStringList, names);
        QFETCH(QVariantList, numbers);
        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
        const quint64 elsewhere = library.addFolder(1, QStringLiteral("Other"));
        QList<quint64> ids;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QVariant number = numbers.at(i);
            ids.append(library.addComicRow(folder, names.at(i), [number](ComicInfo &info) { info.number = number; }));
        }
        // The last two ids asked for are not in the folder: a comic that lives elsewhere, and an
        // id far above the handful of rows created here.
        const quint64 stranger = library.addComicRow(elsewhere, QStringLiteral("a.cbz"));
        ids.append(stranger);
        ids.append(stranger + 1000);

        QList<ComicDB> full = DBHelper::getFolderComicsFromLibrary(library.id(), folder);
        // Makes sure the reference list is complete; with rows missing, the two results could
        // agree over the wrong neighbours.
        QCOMPARE(full.size(), names.size());
        // neighboursInList() is given the list in its final order, so it is sorted once here,
        // ahead of the loop.
        sortComicsForNeighbours(full);
        // Writes both neighbours as one line, id and hash for each and "-" for none, so a single
        // comparison covers all four values and a failure shows them side by side.
        const auto text = [](const ComicNeighbours &n) {
            const auto one = [](const std::optional<ComicNeighbour> &c) {
                return c ? QStringLiteral("%1 %2").arg(c->id).arg(c->hash) : QStringLiteral("-");
            };
            return one(n.previous) + QStringLiteral(" | ") + one(n.next);
        };
        for (quint64 id : std::as_const(ids)) {
            const QString expected = text(neighboursInList(full, id));
            QCOMPARE(text(neighboursInFolder(library.id(), folder, id)), expected);
            // Fixes the result itself for the comic of another folder; equality alone would also
            // hold if both ways made the same mistake.
            if (id == stranger)
                QCOMPARE(expected, QStringLiteral("- | -"));
        }
    }

    // The list names y twice. Its first place counts and the later one is skipped, so y, x, y, z
    // is read as y, x, z.
    void readingListNeighboursSkipRepeats()
    {
        Library library;
        const quint64 x = library.addComic(1, QStringLiteral("x.cbz"), { "x" });
        const quint64 y = library.addComic(1, QStringLiteral("y.cbz"), { "y" });
        const quint64 z = library.addComic(1, QStringLiteral("z.cbz"), { "z" });
        const quint64 list = library.addReadingList(QStringLiteral("List"), { y, x, y, z });
        QVERIFY(list);

        // Opens the comic by way of the list, so its neighbours come from the list and not from
        // the folder all three share. The session has to exist first, as in openComic().
        auto openInList = [&](quint64 comicId) {
            const Headers headers = clientHeaders("list");
            createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", headers, {}));
            return callNew<ComicControllerInReadingListV2>(
                    "GET",
                    library.prefix() + "/reading_list/" + QByteArray::number(list) + "/comic/"
                            + QByteArray::number(comicId) + "/remote",
                    headers);
        };
        // The list as its reader sees it: y, x, z.
        Reply reply = openInList(z);
        QCOMPARE(reply.status, 200);
        QMap<QString, QString> lines = textLines(reply.body);
        // In the stored list the entry just before z is the second y; with that one skipped it is
        // x.
        QCOMPARE(lines.value(QStringLiteral("previousComic")), QString::number(x));
        QVERIFY(!lines.contains(QStringLiteral("nextComic")));
        lines = textLines(openInList(y).body);
        QVERIFY(!lines.contains(QStringLiteral("previousComic")));
        // y stands at its first place: nothing comes before it, and x follows. Taken at its second
        // place it would have x before it and z after it.
        QCOMPARE(lines.value(QStringLiteral("nextComic")), QString::number(x));

        // The comic went to the remote slot.
        QTRY_COMPARE(pageOf(library, y, 0, "list", true).status, 200);
        QCOMPARE(pageOf(library, y, 0, "list", true).body, QByteArray("y"));
        QVERIFY(!sessionForRequestId("list")->downloadSlot().comic);
    }

    // One client's requests on several handler threads at once while its
    // comic keeps being replaced: a page is either the right bytes or an
    // error status, and every replaced comic is freed.
    void overlappingRequestsOfOneClient()
    {
        Library library;
        QList<QList<QByteArray>> pages;
        QList<quint64> ids;
        // The seeds c * 10 + p do not overlap (0 to 5, 10 to 15, 20 to 25), so all 18 pages have
        // their own bytes and a page from the wrong comic is recognised.
        for (int c = 0; c < 3; ++c) {
            QList<QByteArray> comicPages;
            for (int p = 0; p < 6; ++p)
                comicPages.append(noiseBytes(c * 10 + p, 30000 + p));
            pages.append(comicPages);
            ids.append(library.addComic(1, QStringLiteral("c%1.cbz").arg(c), comicPages));
        }
        // Creates the session before any thread starts, so the readers find one from the beginning
        // and the opener has nothing to do but replace the comic.
        QCOMPARE(openComic(library, ids.at(0), "busy").status, 200);

        // The threads merely count what they see. The checks are made on this thread after the
        // joins, as Qt Test's macros are not meant for other threads.
        std::atomic<bool> stop { false };
        std::atomic<int> wrongBytes { 0 };
        std::atomic<int> served { 0 };
        std::atomic<int> current { 0 };
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because it changes while the threads run; the rest is
            // captured by reference and outlives them thanks to the joins below. The detour to
            // another comic comes once in 50 rounds, at a different round per reader: reader 2
            // takes it at i = 2, 52, 102.
            readers.emplace_back([&, t] {
                for (int i = 0; !stop.load(); ++i) {
                    // Mostly the comic just opened; now and then another one,
                    // which empties the slot.
                    const int c = (i % 50 == t) ? (current.load() + 1) % 3 : current.load();
                    const Reply reply = pageOf(library, ids.at(c), i % 6, "busy");
                    // Other statuses are expected: current is stored after the open has returned,
                    // so a reader may ask for the comic that was just replaced. Once a page is
                    // served, though, its bytes must be the right ones.
                    if (reply.status == 200) {
                        ++served;
                        if (reply.body != pages.at(c).at(i % 6))
                            ++wrongBytes;
                    }
                }
            });
        }
        // Opens the three comics in turn, 60 times with 10 ms in between, so the readers get at
        // least 600 ms of overlap. From the second round on, every open names a different comic
        // than the one before.
        std::thread opener([&] {
            for (int i = 0; i < 60; ++i) {
                const Headers headers = clientHeaders("busy");
                callNew<ComicControllerV2>("GET", library.prefix() + "/comic/" + QByteArray::number(ids.at(i % 3)),
                                           headers);
                current.store(i % 3);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Set after the last open; the readers run until they see it.
            stop.store(true);
        });
        // The comics' threads hand them back to this thread, which deletes them.
        QTRY_VERIFY_WITH_TIMEOUT(stop.load(), 30000);
        // Joined after stop has been seen, so the wait is short. Joining right away would block
        // this thread, and with it the event loop in which the replaced comics are deleted.
        opener.join();
        for (std::thread &reader : readers)
            reader.join();
        QCOMPARE(wrongBytes.load(), 0);
        // No wrong bytes would mean nothing if no page had been served at all.
        QVERIFY(served.load() > 0);
    }

private:
    // Keeps the session store alive for the length of one test; cleanup() gives it up, and with it
    // the sessions and their hold on the comics.
    std::shared_ptr<TessaryHttpSessionStore> m_store;
};

// The QCoreApplication created here provides the event loop the tests depend on for deleting
// comics; no display is needed.
QTEST_GUILESS_MAIN(TestComicServing)
#include "tst_comicserving.moc"
