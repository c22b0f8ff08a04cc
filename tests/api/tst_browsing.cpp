// Browsing over API v2: libraries, folder content in natural order, folder
// metadata, favourites, comics being read, reading lists, labels and search,
// against a generated library.

#include "apifixture.h"
#include "logcapture.h"

#include "api/favoritescontrollerv2.h"
#include "api/foldercontentcontrollerv2.h"
#include "api/foldermetadatacontrollerv2.h"
#include "api/itemjson.h"
#include "api/librariescontrollerv2.h"
#include "api/readingcomicscontrollerv2.h"
#include "api/readinglistcontentcontrollerv2.h"
#include "api/readinglistscontrollerv2.h"
#include "api/searchcontroller.h"
#include "api/tagcontentcontrollerv2.h"

#include <QSet>

using namespace ApiTest;

namespace {

// Collects the ids in answer order and keeps repeats, so a comparison also checks order and count.
// The ids must be JSON strings: toString() on a JSON number yields an empty string, which no
// expected id equals.
QStringList idsOf(const QJsonArray &array)
{
    QStringList ids;
    for (const QJsonValue &value : array)
        ids.append(value.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// Drops order and repeats, for answers where just the membership counts.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Turns database ids into the decimal text the items carry, in the order given, so the result
// compares directly with idsOf().
QStringList idTexts(const QList<quint64> &ids)
{
    QStringList texts;
    for (quint64 id : ids)
        texts.append(QString::number(id));
    return texts;
}

// Posts the body exactly as given, so a caller can also send one without the expected key;
// searchBody() builds the regular ones.
Reply search(const Library &library, const QByteArray &body)
{
    return callNew<SearchController>("POST", library.prefix() + "/search", {}, body);
}

// Built through QJsonObject rather than by joining strings, so quotes and backslashes in the text
// are escaped and arrive as part of one "query" value.
QByteArray searchBody(const QString &text)
{
    QJsonObject object;
    object.insert(QStringLiteral("query"), text);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The class has no fields: each test that needs a library builds its own, so no test depends on
// the rows or ids left by another, and they can run singly.
class TestBrowsing : public QObject
{
    Q_OBJECT

private slots:
    // The libraries are created in the opposite of the expected order, so creation order cannot
    // pass for sorting. Plain text order would put "Comics 10" first, since '1' comes before '9';
    // natural order compares 9 with 10.
    void librariesInNaturalOrder()
    {
        Library ten(QStringLiteral("Comics 10"));
        Library nine(QStringLiteral("Comics 9"));
        const Reply reply = callNew<LibrariesControllerV2>("GET", "/v2/libraries");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonArray array = reply.array();
        QCOMPARE(array.size(), 2);
        const QJsonObject first = array.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Comics 9"));
        // A library's id is a JSON number, whereas the ids of folders and comics are strings.
        // toInt() on a string would give 0, so the type is checked first.
        QVERIFY(first.value(QStringLiteral("id")).isDouble());
        QCOMPARE(first.value(QStringLiteral("id")).toInt(), nine.id());
        // The text is compared exactly, so the braces and the lower case letters belong to the
        // answer's format.
        QCOMPARE(first.value(QStringLiteral("uuid")).toString(), nine.uuid().toString(QUuid::WithBraces).toLower());
        // Comparing the whole key set makes an additional key fail as well as a lost one.
        QCOMPARE(setOf(first.keys()),
                 (QSet<QString> { QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("uuid") }));
        QCOMPARE(array.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Comics 10"));
    }

    // Folders and comics are sorted together by name, not folders first. The lower case "volume 2"
    // is there on purpose: a case-sensitive order would move it behind every "Volume".
    void folderContentMixesNamesNaturally()
    {
        Library library;
        const quint64 top = library.addFolder(1, QStringLiteral("Top"));
        const quint64 volume10 = library.addFolder(top, QStringLiteral("Volume 10"));
        const quint64 volume2 = library.addFolder(top, QStringLiteral("volume 2"));
        const quint64 comic9 = library.addComicRow(top, QStringLiteral("Volume 9.cbz"));
        const quint64 comic1 = library.addComicRow(top, QStringLiteral("Volume 1.cbz"));
        const quint64 empty = library.addFolder(1, QStringLiteral("Empty"));

        Reply reply = callNew<FolderContentControllerV2>("GET", library.prefix() + "/folder/"
                                                                 + QByteArray::number(top) + "/content");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonArray array = reply.array();
        // By number the names run 1, 2, 9, 10, which gives comic, folder, comic, folder. Sorting
        // as plain text would put "Volume 10" ahead of "Volume 9.cbz".
        QCOMPARE(idsOf(array), idTexts({ comic1, volume2, comic9, volume10 }));
        QCOMPARE(array.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("comic"));
        QCOMPARE(array.at(1).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("folder"));
        QCOMPARE(array.at(1).toObject().value(QStringLiteral("library_uuid")).toString(),
                 library.uuid().toString(QUuid::WithBraces).toLower());

        reply = callNew<FolderContentControllerV2>("GET", library.prefix() + "/folder/" + QByteArray::number(empty)
                                                           + "/content");
        QCOMPARE(reply.status, 200);
        // The raw body is compared, so an empty folder must give an empty array, not null or an
        // empty body.
        QCOMPARE(reply.body, QByteArray("[]"));
        // A folder id that does not exist gets the same empty array as an empty folder; the
        // metadata request answers 404 in that case.
        reply = callNew<FolderContentControllerV2>("GET", library.prefix() + "/folder/999/content");
        QCOMPARE(reply.body, QByteArray("[]"));
    }

    // A database broken under the running server: the answers stay those of
    // an empty folder, and the log tells why, once per cause.
    void brokenDatabaseIsLoggedOnce()
    {
        Library library;
        const quint64 top = library.addFolder(1, QStringLiteral("Top"));
        library.addComicRow(top, QStringLiteral("a.cbz"));
        const QByteArray target = library.prefix() + "/folder/" + QByteArray::number(top) + "/content";
        const QString databaseFile = libraryDbFilePath(library.path());
        // Keeps the error lines that name this library's database file, so errors about anything
        // else do not disturb the counts below. It reads the log anew on each call, and the lines
        // add up over the whole test.
        const auto errorLines = [&](const LogCapture &log) {
            return log.lines().filter(QStringLiteral("ERROR")).filter(databaseFile);
        };

        LogCapture log;
        // The healthy state comes first: the one comic is found and no error is logged, so the
        // later counts start from zero.
        QCOMPARE(callNew<FolderContentControllerV2>("GET", target).array().size(), 1);
        QCOMPARE(errorLines(log), QStringList());

        {
            // Emptied but still in place: SQLite takes a file of zero bytes for a database without
            // tables, so it opens and the query is what fails, with "no such table". The inner
            // block closes the file before the next request.
            QFile file(databaseFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(0));
        }
        // Three requests meet the same cause, so a message logged per request would show up as
        // three lines instead of one.
        for (int i = 0; i < 3; ++i) {
            const Reply reply = callNew<FolderContentControllerV2>("GET", target);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, QByteArray("[]"));
        }
        QStringList errors = errorLines(log);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("no such table")), qPrintable(errors.first()));

        // Gone altogether: another cause, told once too.
        QVERIFY(QFile::remove(databaseFile));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(callNew<FolderContentControllerV2>("GET", target).body, QByteArray("[]"));
        errors = errorLines(log);
        // Six failed requests by now, and two lines: one left from the emptied file and one for
        // the removed file. A limit of one line per file, whatever the cause, would stay at 1.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.last().contains(QStringLiteral("missing")), qPrintable(errors.last()));
    }

    // Here the ids are all strings, library_id included, although the list of libraries sends the
    // same id as a number.
    void folderMetadata()
    {
        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
        Reply reply = callNew<FolderMetadataControllerV2>("GET", library.prefix() + "/folder/"
                                                                  + QByteArray::number(folder) + "/metadata");
        QCOMPARE(reply.status, 200);
        const QJsonObject object = reply.object();
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("folder"));
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(folder));
        QCOMPARE(object.value(QStringLiteral("folder_name")).toString(), QStringLiteral("Saga"));
        // The folder was added under folder 1, and its path "/Saga" starts right at the root:
        // folder 1 adds no name of its own to it.
        QCOMPARE(object.value(QStringLiteral("parent_id")).toString(), QStringLiteral("1"));
        QCOMPARE(object.value(QStringLiteral("path")).toString(), QStringLiteral("/Saga"));
        QCOMPARE(object.value(QStringLiteral("library_id")).toString(), QString::number(library.id()));

        reply = callNew<FolderMetadataControllerV2>("GET", library.prefix() + "/folder/4242/metadata");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.reason, QByteArray("not found"));
        // The body repeats the status and the reason phrase, so a change to the reason changes the
        // body too.
        QCOMPARE(reply.body, QByteArray("404 not found"));
    }

    // One set of four comics serves all the list requests. a and b are left unopened and so must
    // stay out of the comics being read; c and d are opened at different times to fix their order
    // there.
    void listsOfComics()
    {
        Library library;
        const quint64 a = library.addComicRow(1, QStringLiteral("a.cbz"));
        const quint64 b = library.addComicRow(1, QStringLiteral("b.cbz"));
        const quint64 c = library.addComicRow(1, QStringLiteral("c.cbz"), [](ComicInfo &info) {
            info.hasBeenOpened = true;
            info.lastTimeOpened = 2000;
            info.currentPage = 3;
        });
        const quint64 d = library.addComicRow(1, QStringLiteral("d.cbz"), [](ComicInfo &info) {
            info.hasBeenOpened = true;
            info.lastTimeOpened = 3000;
            info.currentPage = 2;
        });

        // No favourites yet: an empty array, labelled as plain text.
        Reply reply = callNew<FavoritesControllerV2>("GET", library.prefix() + "/favs");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(reply.body, QByteArray("[]"));
        QVERIFY(library.addFavorites({ b, a }));
        reply = callNew<FavoritesControllerV2>("GET", library.prefix() + "/favs");
        // Favourites come in the order they were added: b was named before a, which is neither id
        // order nor name order.
        QCOMPARE(idsOf(reply.array()), idTexts({ b, a }));

        reply = callNew<ReadingComicsControllerV2>("GET", library.prefix() + "/reading");
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        // Most recently opened first: d at 3000 precedes c at 2000, although c has the lower id.
        QCOMPARE(idsOf(reply.array()), idTexts({ d, c }));

        const quint64 list = library.addReadingList(QStringLiteral("Run"), { c, a, c });
        // "Arc" is created beneath "Run", so the request for the reading lists must return one
        // entry and not two; the comics of "Arc" show up in the content of "Run" instead.
        library.addReadingList(QStringLiteral("Arc"), { b }, list, 0);
        reply = callNew<ReadingListsControllerV2>("GET", library.prefix() + "/reading_lists");
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        QJsonArray lists = reply.array();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("reading_list"));
        QCOMPARE(lists.at(0).toObject().value(QStringLiteral("reading_list_name")).toString(), QStringLiteral("Run"));

        // The list's own entries, repetitions included, then its child list's.
        reply = callNew<ReadingListContentControllerV2>("GET", library.prefix() + "/reading_list/"
                                                                + QByteArray::number(list) + "/content");
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(idsOf(reply.array()), idTexts({ c, a, c, b }));
        // An unknown list id gives an empty array, as an unknown folder does.
        reply = callNew<ReadingListContentControllerV2>("GET", library.prefix() + "/reading_list/777/content");
        QCOMPARE(reply.body, QByteArray("[]"));

        const quint64 label = library.addLabel(QStringLiteral("Red"), Tessary::LabelColors(1), { d, a });
        QVERIFY(label);
        reply = callNew<TagContentControllerV2>("GET", library.prefix() + "/tag/" + QByteArray::number(label)
                                                        + "/content");
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        // Compared as sets, because the order of a label's comics is not part of what is checked
        // here.
        QCOMPARE(setOf(idsOf(reply.array())),
                 QSet<QString>({ QString::number(a), QString::number(d) }));
        reply = callNew<TagContentControllerV2>("GET", library.prefix() + "/tag/555/content");
        QCOMPARE(reply.body, QByteArray("[]"));
    }

    // The word occurs in neither the folder's name nor the second comic. The folder is in the
    // answer on account of the comic it holds, and it stands before that comic; "other.cbz" in the
    // same folder is left out, hence two items.
    void searchFindsFoldersThenComics()
    {
        Library library;
        const quint64 saga = library.addFolder(1, QStringLiteral("Saga"));
        const quint64 hit = library.addComicRow(saga, QStringLiteral("starfall 1.cbz"), [](ComicInfo &info) {
            info.title = QStringLiteral("Starfall");
        });
        library.addComicRow(saga, QStringLiteral("other.cbz"));

        Reply reply = search(library, searchBody(QStringLiteral("starfall")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonArray array = reply.array();
        QCOMPARE(array.size(), 2);
        QCOMPARE(array.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("folder"));
        QCOMPARE(array.at(0).toObject().value(QStringLiteral("id")).toString(), QString::number(saga));
        QCOMPARE(array.at(1).toObject().value(QStringLiteral("id")).toString(), QString::number(hit));
    }

    // In SQL a comparison with NULL yields NULL, and NOT NULL is still not true, so a plain
    // negated condition drops rows whose field is NULL. A comic without metadata must nevertheless
    // count as "not batman".
    void searchNegatesOverEmptyFields()
    {
        Library library;
        library.addComicRow(1, QStringLiteral("batman.cbz"), [](ComicInfo &info) {
            info.title = QStringLiteral("Batman");
            info.writer = QStringLiteral("Alex Smith");
        });
        // No metadata at all: every text column is empty.
        const quint64 bare = library.addComicRow(1, QStringLiteral("bare.cbz"));
        // The first text negates a search without a field name, the second a search in one named
        // field; both have to leave out the comic with metadata and keep the bare one.
        for (const QString &text : { QStringLiteral("not batman"), QStringLiteral("not writer:Smith") }) {
            const Reply reply = search(library, searchBody(text));
            QCOMPARE(reply.status, 200);
            // The whole list is compared, so the answer holds the bare comic and no folder item.
            QCOMPARE(idsOf(reply.array()), QStringList { QString::number(bare) });
        }
    }

    void searchTextsThatDoNotParse_data()
    {
        // The column holds the complete request body and not the search text, because the first
        // row has to leave out the "query" key.
        QTest::addColumn<QByteArray>("body");
        // A body that is no JSON object is a malformed request (400): the
        // server's small answers (tests/server/tst_smallanswers.cpp).
        QTest::newRow("no query key") << QByteArray("{\"text\":\"starfall\"}");
        QTest::newRow("unbalanced") << searchBody(QStringLiteral("(title:a or"));
        // The parentheses balance, so the difficulty is the depth: a parser that recursed for each
        // one without a limit would go 5000 levels down and could exhaust the stack.
        QTest::newRow("deep nesting") << searchBody(QString(5000, QLatin1Char('(')) + QStringLiteral("a")
                                                    + QString(5000, QLatin1Char(')')));
        // Nests without any parenthesis: each "not" has the next one as its operand, so limiting
        // the depth of parentheses alone would not cover it.
        QTest::newRow("deep not") << searchBody(QStringLiteral("not ").repeated(5000) + QStringLiteral("a"));
        // A flat chain of well-formed terms, title:t0 to title:t19999, which strains the size of
        // the resulting query instead of the nesting.
        QStringList terms;
        for (int i = 0; i < 20000; ++i)
            terms.append(QStringLiteral("title:t%1").arg(i));
        QTest::newRow("huge") << searchBody(terms.join(QStringLiteral(" or ")));
        // A single term of two million characters, with no operator or nesting in it.
        QTest::newRow("long word") << searchBody(QString(2000000, QLatin1Char('x')));
    }

    // Whatever the text, the answer is 200 with a JSON array. What the array holds is left open,
    // since the rows fail for different reasons.
    void searchTextsThatDoNotParse()
    {
        QFETCH(QByteArray, body);
        Library library;
        library.addComicRow(1, QStringLiteral("starfall.cbz"));
        const Reply reply = search(library, body);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json().isArray());
    }

    void searchStopsAt500Comics()
    {
        Library library;
        library.withDb([&](QSqlDatabase &db) {
            // One transaction around the 600 inserts; otherwise SQLite would commit each insert
            // separately, which is far slower.
            db.transaction();
            for (int i = 0; i < 600; ++i) {
                // The number is padded with zeros to 40 digits, so every row gets its own hash: i
                // = 7 gives 39 zeros and a 7, then "10". Names and paths differ by the same
                // number.
                ComicDB comic = DBHelper::loadComicByHash(
                        QStringLiteral("many %1.cbz").arg(i), QStringLiteral("/many %1.cbz").arg(i),
                        QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + QStringLiteral("10"), db);
                // The call above was given a name, a path and a hash but no folder, so the row is
                // placed in folder 1 before it is inserted.
                comic.parentId = 1;
                DBHelper::insert(comic, db, false);
            }
            db.commit();
        });
        const Reply reply = search(library, searchBody(QStringLiteral("many")));
        QCOMPARE(reply.status, 200);
        // All 600 names contain the word, so exactly 500 shows the limit at work. Folder items
        // would count as well, so there are none here.
        QCOMPARE(reply.array().size(), 500);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBrowsing)
#include "tst_browsing.moc"
