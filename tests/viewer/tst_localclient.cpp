// The viewer's library client: the bytes of its two requests, the replies it
// accepts and refuses, its waits and error lines, against a server of the
// test's own for replies the library never writes and against the library's
// real server for the whole exchange.

#include "db/tst_dbhelper_fixture.h"
#include "logcapture.h"
#include "testsupport.h"
#include "viewer/fakelibraryserver.h"

#include "libraryclient/tessarylocalclient.h"
#include "server/tessarylocalserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using DBHelperTest::Library;

namespace {

ComicDB comicWithId(quint64 id, const QString &path = QString())
{
    ComicDB comic;
    comic.id = id;
    comic.name = path.section(QLatin1Char('/'), -1);
    comic.path = path;
    return comic;
}

QByteArray requestFrame(quint64 libraryId, const Tessary::OpenComicSource &source, const ComicDB &comic)
{
    return Tessary::buildLocalFrame([&](QDataStream &out) {
        out << quint8(0) << libraryId << source.kind << source.sourceId << source.entryId << comic;
    });
}

// The client's call on a thread of its own while this thread turns the
// event loop of a server that lives here.
template<typename Work> auto whileEventsTurn(Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    std::atomic<bool> done { false };
    std::thread thread([&] {
        result.emplace(work());
        done.store(true);
    });
    QDeadlineTimer deadline(60000);
    while (!done.load() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
    return std::move(*result);
}

struct Reply
{
    bool ok = false;
    ComicDB comic;
    QList<ComicDB> siblings;
    qint32 position = -7;
};

// Waits for replies that never come or stop half-way, shortened from the
// programs' three seconds: the client gives up the same way, sooner, and
// without the retry.
TessaryLocalClient::Waits shortWaits()
{
    TessaryLocalClient::Waits waits;
    waits.reply = { 200, 200, 20, 10, 10 };
    waits.attempts = 1;
    return waits;
}

// How long the client waits for a length that never comes.
int silentReplyMs(const TessaryLocalClient::Waits &waits)
{
    return waits.reply.firstDataMs + waits.reply.lengthStallLimit * waits.reply.moreDataMs;
}

Reply ask(quint64 libraryId, quint64 comicId, Tessary::OpenComicSource source = { 0, 33, 0 },
          const TessaryLocalClient::Waits &waits = {})
{
    Reply reply;
    reply.comic.id = comicId;
    TessaryLocalClient client(waits);
    reply.ok = client.requestComicInfo(libraryId, reply.comic, reply.siblings, reply.position, source);
    return reply;
}

QList<quint64> idsOf(const QList<ComicDB> &comics)
{
    QList<quint64> ids;
    for (const ComicDB &comic : comics)
        ids << comic.id;
    return ids;
}

} // namespace

class TestLocalClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        Tessary::registerViewerMetaTypes();
        QVERIFY(QMetaType::fromName("Tessary::OpenComicSource").isValid());
    }

    void requestBytes_data()
    {
        QTest::addColumn<quint8>("kind");
        QTest::addColumn<quint64>("sourceId");
        QTest::addColumn<quint64>("entryId");
        QTest::newRow("folder") << quint8(0) << quint64(33) << quint64(0);
        QTest::newRow("reading list") << quint8(1) << quint64(12) << quint64(40);
    }
    // Request 0 carries the library, the source and the comic, nothing else;
    // a reply with no siblings and position -1 is a success.
    void requestBytes()
    {
        QFETCH(quint8, kind);
        QFETCH(quint64, sourceId);
        QFETCH(quint64, entryId);
        const ComicDB stored = comicWithId(5, QStringLiteral("/Series/a.cbz"));
        FakeLibraryServer server({ comicInfoReplyFrame(stored, {}, -1) });
        QVERIFY(server.isListening());

        const Tessary::OpenComicSource source { kind, sourceId, entryId };
        const Reply reply = ask(2, 5, source);
        QVERIFY(reply.ok);
        QCOMPARE(reply.comic.path, stored.path);
        QVERIFY(reply.siblings.isEmpty());
        QCOMPARE(reply.position, -1);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0), requestFrame(2, source, comicWithId(5)));
    }

    // A reply that arrives whole is read at once: the wait before the body
    // is for a body still on its way, not for one already in.
    void wholeReplyIsNotWaitedFor()
    {
        const ComicDB stored = comicWithId(5, QStringLiteral("/a.cbz"));
        FakeLibraryServer server({ comicInfoReplyFrame(stored, {}, -1) });
        TessaryLocalClient::Waits waits;
        waits.reply.beforeBodyMs = 120000;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(ask(2, 5, {}, waits).ok);
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    }

    // Request 1 with and without the next comic: the same bytes but for the
    // eight of the id at the end; finished() either way.
    void readingStateBytes()
    {
        FakeLibraryServer server({});
        ComicDB comic = comicWithId(5, QStringLiteral("/a.cbz"));
        comic.info.currentPage = 9;
        TessaryLocalClient client;
        QSignalSpy finished(&client, &TessaryLocalClient::finished);
        QVERIFY(client.sendComicInfo(2, comic));
        QVERIFY(client.sendComicInfo(2, comic, 6));
        QCOMPARE(finished.size(), 2);
        QTRY_COMPARE(server.requests().size(), 2);
        const QByteArray plain = FakeLibraryServer::bodyOf(server.requests().at(0));
        const QByteArray withNext = FakeLibraryServer::bodyOf(server.requests().at(1));
        QByteArray expected;
        {
            QDataStream out(&expected, QIODevice::WriteOnly);
            Tessary::setUpLocalStream(out);
            out << quint8(1) << quint64(2) << comic;
        }
        QCOMPARE(plain, expected);
        QCOMPARE(withNext.size(), plain.size() + 8);
        QVERIFY(withNext.startsWith(plain));
        QCOMPARE(withNext.right(8), QByteArray::fromHex("0000000000000006"));
    }

    // Each call connects anew on the same client.
    void callsInARowConnectEach()
    {
        const ComicDB stored = comicWithId(5, QStringLiteral("/a.cbz"));
        FakeLibraryServer server({ comicInfoReplyFrame(stored, { stored }, 0), comicInfoReplyFrame(stored, {}, -1) });
        TessaryLocalClient client;
        ComicDB comic = comicWithId(5);
        QList<ComicDB> siblings;
        qint32 position = -5;
        QVERIFY(client.requestComicInfo(2, comic, siblings, position, {}));
        QCOMPARE(siblings.size(), 1);
        QCOMPARE(position, 0);
        // Replaced, not appended to.
        QVERIFY(client.requestComicInfo(2, comic, siblings, position, {}));
        QVERIFY(siblings.isEmpty());
        QCOMPARE(position, -1);
        QCOMPARE(server.requests().size(), 2);
    }

    void noServer()
    {
        QLocalServer::removeServer(Tessary::localServerName());
        LogCapture log(Tessary::LogLevel::Error);
        TessaryLocalClient client;
        QSignalSpy finished(&client, &TessaryLocalClient::finished);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!ask(2, 5).ok);
        ComicDB comic = comicWithId(5);
        QVERIFY(!client.sendComicInfo(2, comic));
        QVERIFY(timer.elapsed() < 1500);
        QCOMPARE(finished.size(), 1);
        // Each tried twice.
        QCOMPARE(log.linesContaining(QStringLiteral("Requesting Comic Info : unable to connect to the server")).size(),
                 2);
        QCOMPARE(log.linesContaining(QStringLiteral("Sending Comic Info : unable to connect to the server")).size(), 2);
    }

    // A failed request is tried once more, and only once.
    void oneRetry_data()
    {
        QTest::addColumn<bool>("secondAnswers");
        QTest::newRow("the retry answers") << true;
        QTest::newRow("the retry fails too") << false;
    }
    void oneRetry()
    {
        QFETCH(bool, secondAnswers);
        const ComicDB stored = comicWithId(5, QStringLiteral("/a.cbz"));
        const QByteArray garbage = Tessary::buildLocalFrame([](QDataStream &out) { out << quint32(7); });
        FakeLibraryServer server({ garbage, secondAnswers ? comicInfoReplyFrame(stored, {}, -1) : garbage,
                                   comicInfoReplyFrame(stored, {}, -1) });
        TessaryLocalClient::Waits waits = shortWaits();
        waits.attempts = TessaryLocalClient::Waits().attempts;
        const Reply reply = ask(2, 5, {}, waits);
        QCOMPARE(reply.ok, secondAnswers);
        QCOMPARE(reply.comic.path, secondAnswers ? stored.path : QString());
        QTRY_COMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1), server.requests().at(0));
    }

    // A server that takes the request and says nothing: the programs wait
    // 1000 ms for the first bytes and 20 waits of 100 ms; the client waits
    // out what it was given, and no more than a busy machine adds.
    void silentServer()
    {
        QCOMPARE(silentReplyMs(TessaryLocalClient::Waits()), 3000);
        FakeLibraryServer server({});
        LogCapture log(Tessary::LogLevel::Error);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!ask(2, 5, {}, shortWaits()).ok);
        const qint64 elapsed = timer.elapsed();
        const int expected = silentReplyMs(shortWaits());
        QVERIFY2(elapsed >= expected * 9 / 10 && elapsed < expected + 5000, qPrintable(QString::number(elapsed)));
        QCOMPARE(log.linesContaining(QStringLiteral("Requesting Comic Info : unable to read package size")).size(), 1);
    }

    void shortBody()
    {
        QByteArray reply;
        {
            QDataStream out(&reply, QIODevice::WriteOnly);
            Tessary::setUpLocalStream(out);
            out << qint32(100);
        }
        reply += QByteArray(60, 'x');
        FakeLibraryServer server({ reply });
        LogCapture log(Tessary::LogLevel::Error);
        QVERIFY(!ask(2, 5, {}, shortWaits()).ok);
        const QStringList lines
                = log.linesContaining(QStringLiteral("Requesting Comic Info : unable to read data (60,100)"));
        QCOMPARE(lines.size(), 1);
        // Plain text like every other line: no quotes around the message.
        QVERIFY2(lines.first().endsWith(QStringLiteral(" Requesting Comic Info : unable to read data (60,100)")),
                 qPrintable(lines.first()));
    }

    // Replies that do not hold what they announce fail with an error line,
    // and the caller's records stay as they were.
    void malformedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const ComicDB stored = comicWithId(5, QStringLiteral("/a.cbz"));
        const QByteArray whole = comicInfoReplyFrame(stored, { stored, comicWithId(6, QStringLiteral("/b.cbz")) }, 1);
        // The frame's length made to match a cut body.
        auto cut = [](const QByteArray &frame, int bodySize) {
            return Tessary::buildLocalFrame(
                    [&](QDataStream &out) { out.writeRawData(frame.constData() + 4, bodySize); });
        };
        QTest::newRow("garbage") << Tessary::buildLocalFrame([](QDataStream &out) { out << quint32(7); });
        QTest::newRow("cut in the comic") << cut(whole, 30);
        QTest::newRow("cut in the siblings") << cut(whole, int(whole.size() - 4) - 40);
        QTest::newRow("no position") << cut(whole, int(whole.size() - 4) - 4);
        QTest::newRow("impossible count") << Tessary::buildLocalFrame(
                [&](QDataStream &out) { out << stored << quint32(0xfffffff0) << qint32(0); });
        QTest::newRow("count past the bytes") << Tessary::buildLocalFrame(
                [&](QDataStream &out) { out << stored << quint32(3) << stored << qint32(0); });
        QTest::newRow("huge frame") << QByteArray::fromHex("7fffffff") + QByteArray(64, 'x');
        QTest::newRow("negative frame") << QByteArray::fromHex("ffffff00") + QByteArray(64, 'x');
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, reply);
        FakeLibraryServer server({ reply });
        LogCapture log(Tessary::LogLevel::Error);
        ComicDB comic = comicWithId(5);
        QList<ComicDB> siblings { comicWithId(77) };
        qint32 position = 3;
        TessaryLocalClient client(shortWaits());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!client.requestComicInfo(2, comic, siblings, position, {}));
        // Refused or read to its end at once, not waited on as a silent one.
        QVERIFY2(timer.elapsed() < silentReplyMs(shortWaits()) + 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(log.linesContaining(QStringLiteral("Requesting Comic Info : ")).size(), 1);
        QCOMPARE(comic.path, QString());
        QCOMPARE(idsOf(siblings), QList<quint64> { 77 });
        QCOMPARE(position, 3);
    }

    void positionOutOfRange_data()
    {
        QTest::addColumn<qint32>("position");
        QTest::addColumn<qint32>("read");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 1 << 1;
        QTest::newRow("none") << -1 << -1;
        QTest::newRow("past the end") << 2 << -1;
        QTest::newRow("below -1") << -2 << -1;
    }
    void positionOutOfRange()
    {
        QFETCH(qint32, position);
        QFETCH(qint32, read);
        const ComicDB a = comicWithId(5, QStringLiteral("/a.cbz"));
        FakeLibraryServer server({ comicInfoReplyFrame(a, { a, comicWithId(6, QStringLiteral("/b.cbz")) }, position) });
        const Reply reply = ask(2, 5);
        QVERIFY(reply.ok);
        QCOMPARE(reply.position, read);
    }

    // The whole exchange with the library's own server: a comic with its
    // folder and with its reading list, the reading state stored back and
    // the next comic marked as opened.
    void realServer()
    {
        constexpr int libraryId = 3;
        Library library;
        library.install(libraryId);
        const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
        const quint64 second = library.addComic(folder, QStringLiteral("b.cbz"), 1, 2);
        const quint64 first = library.addComic(folder, QStringLiteral("a.cbz"), 2, 1);
        const quint64 list = library.addReadingList(QStringLiteral("List"));
        int ordering = 0;
        for (quint64 comic : { second, first }) {
            QVERIFY(library.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, "
                                                "comic_info_id) VALUES (%1, %2, %3)")
                                         .arg(list)
                                         .arg(ordering++)
                                         .arg(library.comicInfoIdOf(comic))));
        }
        const QList<ListItemId> entries = library.entriesOf(readingListEntryTable, list);
        library.release();
        TessaryLocalServer server;
        QVERIFY(server.isListening());

        const Reply inFolder = whileEventsTurn([&] { return ask(libraryId, second); });
        QVERIFY(inFolder.ok);
        QCOMPARE(inFolder.comic.id, second);
        QVERIFY(inFolder.comic.path.endsWith(QStringLiteral("/b.cbz")));
        QCOMPARE(inFolder.siblings.size(), 2);
        QCOMPARE(inFolder.siblings.at(inFolder.position).id, second);

        const Tessary::OpenComicSource fromList { 1, list, entries.at(1).id };
        const Reply inList = whileEventsTurn([&] { return ask(libraryId, first, fromList); });
        QVERIFY(inList.ok);
        QCOMPARE(idsOf(inList.siblings), (QList<quint64> { second, first }));
        QCOMPARE(inList.position, 1);

        QSignalSpy updated(&server, &TessaryLocalServer::comicUpdated);
        ComicDB comic = inFolder.comic;
        comic.info.currentPage = 4;
        comic.info.bookmark1 = 2;
        comic.info.lastTimeOpened = qint64(1700000000);
        QVERIFY(whileEventsTurn([&] {
            TessaryLocalClient client;
            return client.sendComicInfo(libraryId, comic, first);
        }));
        QTRY_COMPARE(updated.size(), 1);
        const Reply stored = whileEventsTurn([&] { return ask(libraryId, second); });
        QCOMPARE(stored.comic.info.currentPage, 4);
        QCOMPARE(stored.comic.info.bookmark1, 2);
        QCOMPARE(stored.comic.info.lastTimeOpened.toLongLong(), qint64(1700000000));
        QVERIFY(whileEventsTurn([&] { return ask(libraryId, first); }).comic.info.hasBeenOpened);
    }
};

QTEST_GUILESS_MAIN(TestLocalClient)
#include "tst_localclient.moc"
