// Synchronising reading state over API v2: the three line forms, what the
// server sends back because it knows better, and which libraries the
// request reports.

#include "apifixture.h"

#include "api/itemjson.h"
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
    // A byte-order mark alone is no text either.
    void emptyBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF");
    }
    void emptyBody()
    {
        QFETCH(QByteArray, body);
        const SyncReply result = sync(body);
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

    // Each comic sent back is its own whole record as stored after the merge,
    // in line order, also when the lines of the server's comics alternate with
    // others.
    void severalSentBack()
    {
        Library library;
        QList<quint64> ids;
        for (int i = 0; i < 4; ++i) {
            ids.append(library.addComicRow(1, QStringLiteral("c%1.cbz").arg(i), [i](ComicInfo &info) {
                info.numPages = 20;
                info.currentPage = 10 + i;
                info.hasBeenOpened = true;
                info.title = QStringLiteral("Title %1").arg(i);
            }));
        }
        // Behind on the third, the first and the last; ahead on the second.
        QByteArray body;
        for (const auto &[index, page] : QList<QPair<int, int>> { { 2, 1 }, { 0, 3 }, { 1, 18 }, { 3, 2 } })
            body += idLine(library, *library.comic(ids.at(index)), page, "\t4\t0") + '\n';
        const SyncReply result = sync(body);
        const QJsonArray array = result.reply.array();
        QCOMPARE(array.size(), 3);
        const QList<int> sentBack { 2, 0, 3 };
        for (qsizetype k = 0; k < array.size(); ++k) {
            const int i = sentBack.at(k);
            const QJsonObject object = array.at(k).toObject();
            QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(ids.at(i)));
            QCOMPARE(object.value(QStringLiteral("file_name")).toString(), QStringLiteral("c%1.cbz").arg(i));
            QCOMPARE(object.value(QStringLiteral("title")).toString(), QStringLiteral("Title %1").arg(i));
            QCOMPARE(object.value(QStringLiteral("current_page")).toInt(), 10 + i);
            QCOMPARE(object.value(QStringLiteral("rating")).toInt(), 4);
        }
        QCOMPARE(library.comic(ids.at(1))->info.currentPage, 18);
    }

    // Lines that name the same comics again and again send each back once,
    // as stored after all of its lines, in the order in which the server was
    // first found ahead: the reply is bounded by the library, not by the
    // body. The second comic's last line passes the server's page and sets a
    // rating; a comic on which the app is ahead is never sent.
    void repeatedLinesSendEachComicOnce()
    {
        Library library;
        QList<ComicDB> comics;
        for (int i = 0; i < 4; ++i) {
            const quint64 id = library.addComicRow(1, QStringLiteral("r%1.cbz").arg(i), [i](ComicInfo &info) {
                info.numPages = 30;
                info.currentPage = i < 3 ? 10 : 2;
                info.hasBeenOpened = true;
            });
            comics.append(*library.comic(id));
        }
        constexpr int rounds = 3000;
        QByteArray body;
        for (int r = 0; r < rounds; ++r) {
            body += idLine(library, comics.at(3), 5) + '\n';
            for (int i = 2; i >= 0; --i)
                body += idLine(library, comics.at(i), 3) + '\n';
        }
        body += idLine(library, comics.at(1), 20, "\t4\t0") + '\n';

        const SyncReply result = sync(body);
        QCOMPARE(result.reply.status, 200);
        QVERIFY(result.reply.wellFormed);
        QCOMPARE(result.reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        const QJsonArray array = result.reply.array();
        QCOMPARE(array.size(), 3);
        const QList<QPair<int, int>> expected { { 2, 10 }, { 1, 20 }, { 0, 10 } };
        for (qsizetype k = 0; k < array.size(); ++k) {
            const auto [index, page] = expected.at(k);
            const QJsonObject object = array.at(k).toObject();
            QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(comics.at(index).id));
            QCOMPARE(object.value(QStringLiteral("current_page")).toInt(), page);
            QCOMPARE(object.value(QStringLiteral("rating")).toInt(), index == 1 ? 4 : 0);
        }
        QCOMPARE(library.comic(comics.at(1).id)->info.currentPage, 20);
        QCOMPARE(library.comic(comics.at(3).id)->info.currentPage, 5);
    }

    // A reply longer than one buffer goes out chunked as it is written, the
    // same array of the same objects.
    void longReplyIsTheSameArray()
    {
        Library library;
        constexpr int count = 200;
        QByteArray body;
        QList<quint64> ids;
        for (int i = 0; i < count; ++i) {
            ids.append(library.addComicRow(1, QStringLiteral("long %1.cbz").arg(i), [](ComicInfo &info) {
                info.numPages = 30;
                info.currentPage = 10;
                info.hasBeenOpened = true;
            }));
            body += idLine(library, *library.comic(ids.last()), 3) + '\n';
        }
        const SyncReply result = sync(body);
        QCOMPARE(result.reply.status, 200);
        QVERIFY(result.reply.wellFormed);
        QCOMPARE(result.reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        const QJsonArray array = result.reply.array();
        QCOMPARE(array.size(), count);
        for (int i = 0; i < count; ++i) {
            const QJsonObject object = array.at(i).toObject();
            QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(ids.at(i)));
            QCOMPARE(object, fullComicToJson(library.id(), library.uuid(), *library.comic(ids.at(i))));
        }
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

    // A large sync holds one record per line until the merge: a comic id, the
    // hash and the few fields the merge reads, not a whole comic record of
    // some sixty values (which made a sync cost forty times its body).
    void perLineRecordIsSmall()
    {
        QVERIFY2(sizeof(RemoteComicState) <= 16 * sizeof(void *),
                 qPrintable(QStringLiteral("%1 bytes a line").arg(sizeof(RemoteComicState))));
    }

    // Odd lines read as they always have: a carriage return stays in the last
    // field (numbers ignore it as white space), empty lines and short lines
    // are skipped, empty or non-numeric numbers read as 0, a byte-order mark counts only at the very start, bytes
    // that are no UTF-8 read as replacement characters, and a line that is then
    // ignored still sets the request's u form and image filter flags. The comic
    // is stored at page 1 of 12 with filters of time 10.
    void oddLinesReadAsBefore_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("stored"); // page|read|opened|rating|last opened|filters|filter time
        QTest::addColumn<bool>("returned");
        const QByteArray line = "{lib}\t{id}\t{hash}";
        const QByteArray uLine = "u\t{uuid}\t{id}\t{hash}";
        const QString untouchedFilters = QStringLiteral("'{\"a\":1}'|10");
        QTest::newRow("CR ends the last of six fields")
                << line + "\t5\t3\t1700000000\r\n"
                << QStringLiteral("5|0|1|3|1700000000|") + untouchedFilters << false;
        QTest::newRow("CR ends the read field") << line + "\t5\t3\t1700000000\t1\r\n"
                                                << QStringLiteral("5|1|1|3|1700000000|") + untouchedFilters << false;
        QTest::newRow("CRLF lines in turn") << line + "\t5\t0\t0\r\n" + line + "\t7\t2\t0\r\n"
                                            << QStringLiteral("7|0|1|2|NULL|") + untouchedFilters << false;
        QTest::newRow("empty lines and a lone CR") << "\n\n" + line + "\t4\t0\t0\n\r\n\n"
                                                   << QStringLiteral("4|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("five fields") << line + "\t4\t2" << QStringLiteral("1|0|0|0|NULL|") + untouchedFilters << false;
        QTest::newRow("empty fields") << line + "\t7\t\t\t1" << QStringLiteral("7|1|1|0|NULL|") + untouchedFilters
                                      << false;
        QTest::newRow("not a number") << line + "\t7x\t2\t17e8" << QStringLiteral("1|0|0|2|NULL|") + untouchedFilters
                                      << false;
        QTest::newRow("last opened at 32 bits")
                << line + "\t2\t0\t4294967295" << QStringLiteral("2|0|1|0|4294967295|") + untouchedFilters << false;
        QTest::newRow("last opened past 32 bits")
                << line + "\t2\t0\t4294967296" << QStringLiteral("2|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("eight fields take no filters")
                << line + "\t2\t0\t0\t0\t20" << QStringLiteral("2|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("newer filters") << line + "\t2\t0\t0\t0\t20\t{\"b\":2}"
                                       << QStringLiteral("2|0|1|0|NULL|'{\"b\":2}'|20") << false;
        QTest::newRow("newer empty filters")
                << line + "\t2\t0\t0\t0\t20\t" << QStringLiteral("2|0|1|0|NULL|''|20") << false;
        QTest::newRow("CR stays in the filters") << line + "\t2\t0\t0\t0\t20\t{\"b\":2}\r\n"
                                                 << QStringLiteral("2|0|1|0|NULL|'{\"b\":2}\r'|20") << false;
        QTest::newRow("short hash line") << "unknown\t-\t{hash}\t6\t4\n" + line + "\t2\t0\t0"
                                         << QStringLiteral("2|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("filters of no number") << line + "\t2\t0\t0\t0\tlater\t{\"b\":2}"
                                              << QStringLiteral("2|0|1|0|NULL|") + untouchedFilters << true;
        QTest::newRow("u form, ten fields")
                << uLine + "\t3\t0\t0\t1\t0\t20" << QStringLiteral("3|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("u form, CR ends the read field")
                << uLine + "\t3\t0\t5\t1\t1\r" << QStringLiteral("3|1|1|0|5|") + untouchedFilters << false;
        QTest::newRow("u form, opened flag")
                << uLine + "\t3\t0\t5\t0\t0" << QStringLiteral("3|0|0|0|5|") + untouchedFilters << false;
        // A short u line is ignored, yet the opened flags count as sent.
        QTest::newRow("short u line sets the u form")
                << "u\n" + line + "\t3\t0\t0" << QStringLiteral("3|0|0|0|NULL|") + untouchedFilters << false;
        // Filters on a line for no library still make the request carry them:
        // the stored filters, newer than none, send the comic back.
        QTest::newRow("filters on an ignored line") << "4242\t1\tx\t1\t0\t0\t0\t5\t{}\n" + line + "\t3\t0\t0"
                                                    << QStringLiteral("3|0|1|0|NULL|") + untouchedFilters << true;
        QTest::newRow("mark at the start")
                << "\xEF\xBB\xBF" + line + "\t6\t0\t0" << QStringLiteral("6|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("mark on a later line") << line + "\t6\t0\t0\n\xEF\xBB\xBF" + line + "\t8\t0\t0"
                                              << QStringLiteral("6|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("no UTF-8 in the hash") << QByteArray("{lib}\t{id}\t{odd}\t9\t0\t0\n")
                                              << QStringLiteral("9|0|1|0|NULL|") + untouchedFilters << false;
        QTest::newRow("cut sequence ends a line") << line + "\t6\t0\t1700000000\xE2\x82\n" + line + "\t8\t0\t0\xF0"
                                                  << QStringLiteral("8|0|1|0|NULL|") + untouchedFilters << false;
    }
    void oddLinesReadAsBefore()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, stored);
        QFETCH(bool, returned);
        // The library of id 0 would take the lines whose library id is not a number.
        Library other(QStringLiteral("Other"));
        Library library;
        QVERIFY(library.id() != 0);
        const quint64 id = library.addComicRow(1, QStringLiteral("c.cbz"), [](ComicInfo &info) {
            info.numPages = 12;
            info.imageFiltersJson = QStringLiteral("{\"a\":1}");
            info.lastTimeImageFiltersSet = 10;
        });
        const quint64 odd = library.addComicRow(1, QStringLiteral("odd.cbz"), [](ComicInfo &info) {
            info.hash = QStringLiteral("ab\uFFFD\uFFFDcd1234");
            info.numPages = 12;
            info.imageFiltersJson = QStringLiteral("{\"a\":1}");
            info.lastTimeImageFiltersSet = 10;
        });
        const bool oddRow = body.contains("{odd}");
        body.replace("{lib}", QByteArray::number(library.id()))
                .replace("{uuid}", library.uuid().toString().toLatin1())
                .replace("{id}", QByteArray::number(oddRow ? odd : id))
                .replace("{hash}", library.comic(id)->info.hash.toUtf8())
                .replace("{odd}",
                         "ab\xE2\x82"
                         "cd1234");

        const SyncReply result = sync(body);
        QCOMPARE(result.reply.status, 200);
        QCOMPARE(result.reply.array().size(), returned ? 1 : 0);
        const QString state
                = library.scalar(QStringLiteral("SELECT ci.currentPage || '|' || ci.read || '|' || "
                                                "ci.hasBeenOpened || '|' || CAST(ci.rating AS INTEGER) || '|' || "
                                                "quote(ci.lastTimeOpened) || '|' || quote(ci.imageFiltersJson) "
                                                "|| '|' || quote(ci.lastTimeImageFiltersSet) FROM comic c "
                                                "INNER JOIN comic_info ci ON ci.id = c.comicInfoId WHERE c.id = %1")
                                         .arg(oddRow ? odd : id))
                          .toString();
        QCOMPARE(state, stored);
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
