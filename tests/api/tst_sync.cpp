// Synchronising reading state over API v2: the three line forms, what the
// server sends back because it knows better, and which libraries the
// request reports.

#include "apifixture.h"

#include "api/synccontrollerv2.h"

using namespace ApiTest;

namespace {

struct SyncReply
{
    Reply reply;
    QList<QUuid> changed;
};

SyncReply sync(const QByteArray &body)
{
    SyncControllerV2 handler;
    SyncReply result;
    result.reply = call(handler, "POST", "/v2/sync", {}, body);
    result.changed = handler.changedLibraries();
    return result;
}

QByteArray idLine(const Library &library, const ComicDB &comic, int page, const QByteArray &tail = "\t0\t0")
{
    return QByteArray::number(library.id()) + '\t' + QByteArray::number(comic.id) + '\t' + comic.info.hash.toUtf8()
            + '\t' + QByteArray::number(page) + tail;
}

} // namespace

class TestSync : public QObject
{
    Q_OBJECT

private slots:
    void emptyBody()
    {
        const SyncReply result = sync(QByteArray());
        QCOMPARE(result.reply.status, 412);
        QCOMPARE(result.reply.reason, QByteArray("No comic info received"));
        QCOMPARE(result.reply.body, QByteArray("[]"));
        QCOMPARE(result.reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
    }

    void serverAheadIsSentBack()
    {
        Library library;
        const quint64 id = library.addComicRow(1, QStringLiteral("c.cbz"), [](ComicInfo &info) {
            info.numPages = 12;
            info.currentPage = 10;
            info.hasBeenOpened = true;
        });
        const ComicDB comic = *library.comic(id);

        SyncReply result = sync(idLine(library, comic, 3));
        QCOMPARE(result.reply.status, 200);
        QCOMPARE(result.reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        const QJsonArray array = result.reply.array();
        QCOMPARE(array.size(), 1);
        const QJsonObject object = array.at(0).toObject();
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(id));
        QCOMPARE(object.value(QStringLiteral("current_page")).toInt(), 10);
        QCOMPARE(object.value(QStringLiteral("library_uuid")).toString(),
                 library.uuid().toString(QUuid::WithBraces).toLower());
        QVERIFY(object.contains(QStringLiteral("rating"))); // a full comic object
        QCOMPARE(library.comic(id)->info.currentPage, 10);
        QCOMPARE(result.changed, QList<QUuid> { library.uuid() });

        // The client further on: stored, marked read, nothing sent back.
        result = sync(idLine(library, comic, 12));
        QCOMPARE(result.reply.body, QByteArray("[]"));
        QCOMPARE(library.comic(id)->info.currentPage, 12);
        QVERIFY(library.comic(id)->info.read);
    }

    void readFieldOfTheIdForm()
    {
        Library library;
        const quint64 six = library.addComicRow(1, QStringLiteral("six.cbz"));
        const quint64 seven = library.addComicRow(1, QStringLiteral("seven.cbz"));
        const quint64 wrongHash = library.addComicRow(1, QStringLiteral("wrong.cbz"));
        ComicDB badHash = *library.comic(wrongHash);
        badHash.info.hash = QStringLiteral("0").repeated(40) + QStringLiteral("1");

        // Six fields: the client says nothing of the read mark; seven: it does.
        const SyncReply result = sync(idLine(library, *library.comic(six), 2, "\t0\t0\n")
                                      + idLine(library, *library.comic(seven), 2, "\t0\t0\t1\n\n")
                                      + idLine(library, badHash, 9, "\t0\t0\t1") + "\nshort\tline\n");
        QCOMPARE(result.reply.status, 200);
        QVERIFY(!library.comic(six)->info.read);
        QCOMPARE(library.comic(six)->info.currentPage, 2);
        QVERIFY(library.comic(seven)->info.read);
        // A hash that is not the stored one changes nothing.
        QCOMPARE(library.comic(wrongHash)->info.currentPage, 1);
        QVERIFY(!library.comic(wrongHash)->info.read);
    }

    void uuidForm()
    {
        Library library;
        const quint64 id = library.addComicRow(1, QStringLiteral("c.cbz"));
        const ComicDB comic = *library.comic(id);
        const QByteArray uuid = library.uuid().toString().toLatin1();

        // u, uuid, comic, hash, page, rating, last opened, opened, read
        SyncReply result = sync("u\t" + uuid + '\t' + QByteArray::number(id) + '\t' + comic.info.hash.toUtf8()
                                + "\t4\t3\t1700000000\t1\t0");
        QCOMPARE(result.reply.body, QByteArray("[]"));
        const ComicDB stored = *library.comic(id);
        QCOMPARE(stored.info.currentPage, 4);
        QCOMPARE(stored.info.rating, 3);
        QVERIFY(stored.info.hasBeenOpened);
        QCOMPARE(stored.info.lastTimeOpened.toLongLong(), 1700000000LL);
        QCOMPARE(result.changed, QList<QUuid> { library.uuid() });

        // An unknown UUID: nothing stored, nothing announced.
        result = sync("u\t" + QUuid::createUuid().toString().toLatin1() + '\t' + QByteArray::number(id) + '\t'
                      + comic.info.hash.toUtf8() + "\t9\t5\t1700000001\t1\t1");
        QCOMPARE(result.reply.status, 200);
        QCOMPARE(result.reply.body, QByteArray("[]"));
        QVERIFY(result.changed.isEmpty());
        QCOMPARE(library.comic(id)->info.currentPage, 4);
    }

    void hashOnlyForm()
    {
        Library library;
        const quint64 id = library.addComicRow(1, QStringLiteral("c.cbz"));
        const QByteArray hash = library.comic(id)->info.hash.toUtf8();

        SyncReply result = sync("unknown\t-\t" + hash + "\t6\t4\t0");
        QCOMPARE(result.reply.body, QByteArray("[]"));
        QCOMPARE(library.comic(id)->info.currentPage, 6);
        QCOMPARE(library.comic(id)->info.rating, 4);
        QCOMPARE(result.changed, QList<QUuid> { library.uuid() });

        result = sync("unknown\t-\t" + QByteArray(40, 'f') + "9\t6\t4\t0");
        QVERIFY(result.changed.isEmpty());
    }

    // A line with a page the comic does not have, or filters that do not
    // parse, is skipped; the lines beside it are merged.
    void badLinesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("filters");
        QTest::newRow("page past the last, id form") << QByteArray("id") << QByteArray("2147483647") << QByteArray();
        QTest::newRow("page past the last, u form") << QByteArray("u") << QByteArray("13") << QByteArray();
        QTest::newRow("page past the last, hash form") << QByteArray("hash") << QByteArray("13") << QByteArray();
        QTest::newRow("page below the first") << QByteArray("id") << QByteArray("-4") << QByteArray();
        QTest::newRow("filters no JSON, id form") << QByteArray("id") << QByteArray("3") << QByteArray("{\"b\":");
        QTest::newRow("filters no JSON, u form") << QByteArray("u") << QByteArray("3") << QByteArray("not json");
        QTest::newRow("filters no JSON, hash form") << QByteArray("hash") << QByteArray("3") << QByteArray("[1,");
    }
    void badLinesAreSkipped()
    {
        QFETCH(QByteArray, form);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, filters);
        Library library;
        const auto twelvePages = [](ComicInfo &info) { info.numPages = 12; };
        const quint64 bad = library.addComicRow(1, QStringLiteral("bad.cbz"), twelvePages);
        const quint64 good = library.addComicRow(1, QStringLiteral("good.cbz"), twelvePages);
        const ComicDB badComic = *library.comic(bad);
        const ComicDB goodComic = *library.comic(good);
        const QByteArray filterFields = filters.isEmpty() ? QByteArray() : "\t1700000005\t" + filters;
        QByteArray badLine;
        if (form == "u") {
            badLine = "u\t" + library.uuid().toString().toLatin1() + '\t' + QByteArray::number(bad) + '\t'
                    + badComic.info.hash.toUtf8() + '\t' + page + "\t4\t1700000000\t1\t0" + filterFields;
        } else if (form == "hash") {
            badLine = "unknown\t-\t" + badComic.info.hash.toUtf8() + '\t' + page + "\t4\t1700000000"
                    + (filters.isEmpty() ? QByteArray() : "\t-" + filterFields);
        } else {
            badLine = idLine(library, badComic, page.toInt(), "\t4\t1700000000\t0" + filterFields);
        }
        const SyncReply result = sync(idLine(library, goodComic, 7, "\t4\t1700000000") + '\n' + badLine + '\n'
                                      + idLine(library, goodComic, 9, "\t5\t1700000001"));
        QCOMPARE(result.reply.status, 200);

        const ComicDB storedBad = *library.comic(bad);
        QCOMPARE(storedBad.info.currentPage, badComic.info.currentPage);
        QCOMPARE(storedBad.info.rating, badComic.info.rating);
        QVERIFY(storedBad.info.imageFiltersJson.isNull());
        QVERIFY(!storedBad.info.read);
        const ComicDB storedGood = *library.comic(good);
        QCOMPARE(storedGood.info.currentPage, 9);
        QCOMPARE(storedGood.info.rating, 5);
    }

    void everyNamedLibraryIsAnnounced()
    {
        Library first(QStringLiteral("First"));
        Library second(QStringLiteral("Second"));
        const quint64 a = first.addComicRow(1, QStringLiteral("a.cbz"));
        const quint64 b = second.addComicRow(1, QStringLiteral("b.cbz"));
        ComicDB stale = *second.comic(b);
        stale.info.hash = QStringLiteral("1").repeated(40);
        const SyncReply result = sync(idLine(first, *first.comic(a), 2) + "\n" + idLine(second, stale, 2));
        QCOMPARE(result.reply.status, 200);
        QCOMPARE(QSet<QUuid>(result.changed.begin(), result.changed.end()),
                 (QSet<QUuid> { first.uuid(), second.uuid() }));
        QCOMPARE(result.changed.size(), 2);
        // Lines for a library id that is not in the list announce nothing for it.
        const SyncReply unknown = sync("4242\t1\t" + QByteArray(40, 'a') + "\t2\t0\t0");
        QVERIFY(unknown.changed.isEmpty());
        QCOMPARE(unknown.reply.body, QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
