// Client sessions by request id: who gets a session, what a slot holds, and
// that comics leave memory when replaced, released or expired, but never
// while a request still uses them.

#include "http/httprequest.h"
#include "http/tessaryhttpsession.h"
#include "http/tessaryhttpsessionstore.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// The sessions know comics only by name; this stand-in counts its lives.
class Comic : public QObject
{
public:
    Comic() { ++alive; }
    ~Comic() override { --alive; }
    static inline std::atomic<int> alive { 0 };
};

namespace {

HttpRequest requestWithId(const QByteArray &id)
{
    HttpRequest::HeaderList headers;
    if (!id.isNull())
        headers.append({ "X-Request-Id", id });
    return HttpRequest("GET", "/v2/version", "HTTP/1.1", headers, {});
}

std::shared_ptr<Comic> plainComic()
{
    return std::shared_ptr<Comic>(new Comic);
}

// Looked up once the test is done with the order of use.
bool hasSession(TessaryHttpSessionStore &store, const QByteArray &requestId)
{
    return store.sessionForRequestId(requestId) != nullptr;
}

// Time as the store sees it, moved by the test alone.
class TestClock
{
public:
    qint64 now() const { return m_now->load(); }
    void set(qint64 ms) { m_now->store(ms); }
    void advance(qint64 ms) { m_now->fetch_add(ms); }
    TessaryHttpSessionStore::Clock function() const
    {
        return [now = m_now] { return now->load(); };
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_now = std::make_shared<std::atomic<qint64>>(1'700'000'000'000);
};

// A comic on a thread of its own, as the server opens them: the deleter ends
// the thread before deleting, since a deferred delete posted to a thread
// that has ended would never run.
std::shared_ptr<Comic> threadedComic(QThread **threadOut)
{
    auto *thread = new QThread;
    auto *comic = new Comic;
    comic->moveToThread(thread);
    thread->start();
    if (threadOut)
        *threadOut = thread;
    return std::shared_ptr<Comic>(comic, [thread](Comic *c) {
        thread->quit();
        thread->wait();
        delete c;
        delete thread;
    });
}

} // namespace

class TestTessaryHttpSessions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        TessaryHttpSessionStore::setCurrent(nullptr);
        QCOMPARE(Comic::alive.load(), 0);
    }

    void whoGetsASession()
    {
        TessaryHttpSessionStore store;
        store.createSessionIfMissing(requestWithId("a"));
        store.createSessionIfMissing(requestWithId("A"));
        store.createSessionIfMissing(requestWithId("a"));
        store.createSessionIfMissing(requestWithId(""));
        store.createSessionIfMissing(requestWithId(QByteArray()));
        QCOMPARE(store.sessionCount(), 2);
        QVERIFY(store.sessionForRequestId("a"));
        QVERIFY(store.sessionForRequestId("A") != store.sessionForRequestId("a"));
        QVERIFY(!store.sessionForRequestId("b"));
        QVERIFY(!store.sessionForRequestId(""));
    }

    void concurrentFirstRequestsMakeOneSession()
    {
        TessaryHttpSessionStore store;
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) {
            threads.emplace_back([&store, i] {
                for (int n = 0; n < 50; ++n)
                    store.createSessionIfMissing(requestWithId("client" + QByteArray::number((i + n) % 3)));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(store.sessionCount(), 3);
    }

    void currentStore()
    {
        QVERIFY(!sessionForRequestId("x"));
        createSessionIfMissing(requestWithId("x")); // no store: nothing happens
        auto first = std::make_shared<TessaryHttpSessionStore>();
        std::weak_ptr<TessaryHttpSessionStore> firstWatch = first;
        TessaryHttpSessionStore::setCurrent(first);
        first.reset();
        createSessionIfMissing(requestWithId("x"));
        const auto session = sessionForRequestId("x");
        QVERIFY(session);
        session->setDownloadComic(1, 4, plainComic());

        // A new start: the old sessions are gone, and with them their comics.
        TessaryHttpSessionStore::setCurrent(std::make_shared<TessaryHttpSessionStore>());
        QVERIFY(!sessionForRequestId("x"));
        QVERIFY(firstWatch.expired());
        QCOMPARE(Comic::alive.load(), 1); // this test still holds the session
    }

    void comicSlots()
    {
        TessaryHttpSession session;
        QCOMPARE(session.downloadSlot().comicId, 0u);
        QVERIFY(!session.remoteSlot().comic);

        session.setDownloadComic(1, 1, plainComic());
        session.setRemoteComic(1, 2, plainComic());
        QCOMPARE(Comic::alive.load(), 2);

        // A request took its share; another request replaces the comic.
        TessaryHttpSession::ComicSlot inFlight = session.downloadSlot();
        session.setDownloadComic(1, 3, plainComic());
        QCOMPARE(Comic::alive.load(), 3); // the request's comic is still there
        QCOMPARE(session.downloadSlot().comicId, 3u);

        // Releasing on behalf of the old comic leaves the new one alone.
        session.releaseDownloadComic(inFlight.comic.get());
        QVERIFY(session.downloadSlot().comic);
        inFlight.comic.reset();
        QCOMPARE(Comic::alive.load(), 2);

        session.releaseDownloadComic(session.downloadSlot().comic.get());
        QVERIFY(!session.downloadSlot().comic);
        QCOMPARE(session.downloadSlot().comicId, 3u); // the id stays
        session.releaseRemoteComic();
        QCOMPARE(Comic::alive.load(), 0);
    }

    // The comic's thread is ended and the comic deleted when a handler
    // thread replaces it, not left to a deferred delete that never runs.
    void replacedThreadedComicIsFreed()
    {
        auto session = std::make_shared<TessaryHttpSession>();
        QThread *thread = nullptr;
        session->setRemoteComic(1, 1, threadedComic(&thread));
        QVERIFY(thread->isRunning());
        std::thread handler([session] { session->setRemoteComic(1, 2, threadedComic(nullptr)); });
        handler.join();
        QCOMPARE(Comic::alive.load(), 1);
        session.reset();
        QCOMPARE(Comic::alive.load(), 0);
    }

    void idleSessionsExpire()
    {
        TessaryHttpSessionStore store(50);
        store.createSessionIfMissing(requestWithId("old"));
        store.sessionForRequestId("old")->setDownloadComic(1, 1, plainComic());
        QThread::msleep(120);
        store.createSessionIfMissing(requestWithId("new"));
        QVERIFY(store.sessionForRequestId("new"));
        store.removeIdleSessions();
        QCOMPARE(store.sessionCount(), 1);
        QVERIFY(!store.sessionForRequestId("old"));
        QCOMPARE(Comic::alive.load(), 0);
        QCOMPARE(TessaryHttpSessionStore::defaultIdleExpiryMs, 2LL * 60 * 60 * 1000);
    }

    // Every new request id makes a session, so there are at most so many: a
    // new one pushes out an idle session that no request holds, with its
    // comics.
    void sessionsAreCapped()
    {
        TestClock clock;
        TessaryHttpSessionStore store(TessaryHttpSessionStore::defaultIdleExpiryMs, 3, clock.function());
        for (const QByteArray id : { "a", "b", "c" }) {
            store.createSessionIfMissing(requestWithId(id));
            clock.advance(1000);
        }
        store.sessionForRequestId("a")->setDownloadComic(1, 1, plainComic());
        // "b" is in use by a request; "c" is the one unused for longest.
        const std::shared_ptr<TessaryHttpSession> inUse = store.sessionForRequestId("b");
        clock.advance(1000);
        store.sessionForRequestId("a");
        clock.advance(TessaryHttpSessionStore::pushOutIdleMs);
        store.createSessionIfMissing(requestWithId("d"));
        QCOMPARE(store.sessionCount(), 3);
        QVERIFY(!store.sessionForRequestId("c"));
        QVERIFY(store.sessionForRequestId("b"));

        // "b" is still held and "d" is recent: "a" goes, with its comic.
        clock.advance(1000);
        store.createSessionIfMissing(requestWithId("e"));
        QCOMPARE(store.sessionCount(), 3);
        QVERIFY(!store.sessionForRequestId("a"));
        QCOMPARE(Comic::alive.load(), 0);
        QVERIFY(store.sessionForRequestId("b") && store.sessionForRequestId("d") && store.sessionForRequestId("e"));
        QCOMPARE(TessaryHttpSessionStore::defaultMaxSessions, 1000);
    }

    // Past the cap only sessions idle for minutes make room, those holding no
    // comic first. Each row: the sessions of a store capped at three, how
    // long each has been unused when a new client comes, what it holds, and
    // the sessions there afterwards.
    void newSessionPushesOutOnlyAnIdleOne_data()
    {
        QTest::addColumn<QList<qint64>>("idleMs");
        // "plain", "comic" (a slot holds one), "dropped" (its comic was let
        // go to save memory and opens again on the next page) or "held" (a
        // request is using it).
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("survivors");

        constexpr qint64 second = 1000;
        constexpr qint64 minute = 60 * second;
        constexpr qint64 threshold = TessaryHttpSessionStore::pushOutIdleMs;
        QTest::newRow("readers between pages all stay")
                << QList<qint64> { 2 * second, 2 * second, 1 * second } << QStringList { "comic", "comic", "comic" }
                << QStringList { "s0", "s1", "s2", "new" };
        QTest::newRow("recent without comics stay too")
                << QList<qint64> { threshold - 1, 2 * minute, 0 } << QStringList { "plain", "plain", "plain" }
                << QStringList { "s0", "s1", "s2", "new" };
        QTest::newRow("idle as long as the threshold goes")
                << QList<qint64> { threshold, 2 * minute, 0 } << QStringList { "plain", "plain", "plain" }
                << QStringList { "s1", "s2", "new" };
        QTest::newRow("of two idle the one unused for longest goes")
                << QList<qint64> { 10 * minute, 30 * minute, 1 * minute } << QStringList { "plain", "plain", "comic" }
                << QStringList { "s0", "s2", "new" };
        QTest::newRow("an idle one without a comic goes before an older reader")
                << QList<qint64> { 60 * minute, 6 * minute, 1 * minute } << QStringList { "comic", "plain", "comic" }
                << QStringList { "s0", "s2", "new" };
        QTest::newRow("a comic let go to save memory still counts")
                << QList<qint64> { 60 * minute, 6 * minute, 1 * minute } << QStringList { "dropped", "plain", "plain" }
                << QStringList { "s0", "s2", "new" };
        QTest::newRow("an idle reader goes before a recent client without a comic")
                << QList<qint64> { 60 * minute, 6 * minute, 1 * second } << QStringList { "comic", "dropped", "plain" }
                << QStringList { "s1", "s2", "new" };
        QTest::newRow("a session in use stays however idle")
                << QList<qint64> { 90 * minute, 2 * minute, 1 * minute } << QStringList { "held", "plain", "plain" }
                << QStringList { "s0", "s1", "s2", "new" };
        QTest::newRow("beyond the cap idle ones go until there is room")
                << QList<qint64> { 50 * minute, 40 * minute, 30 * minute, 1 * minute, 1 * second }
                << QStringList { "plain", "comic", "plain", "plain", "comic" } << QStringList { "s3", "s4", "new" };
        QTest::newRow("beyond the cap only the idle ones go")
                << QList<qint64> { 50 * minute, 2 * minute, 30 * minute, 1 * minute, 1 * second }
                << QStringList { "plain", "comic", "plain", "plain", "comic" }
                << QStringList { "s1", "s3", "s4", "new" };
    }

    void newSessionPushesOutOnlyAnIdleOne()
    {
        QFETCH(QList<qint64>, idleMs);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, survivors);

        TestClock clock;
        TessaryHttpSessionStore store(TessaryHttpSessionStore::defaultIdleExpiryMs, 3, clock.function());
        const qint64 start = clock.now();
        const qint64 longest = *std::max_element(idleMs.cbegin(), idleMs.cend());
        const auto idOf = [](qsizetype i) { return "s" + QByteArray::number(i); };
        // All come in at once (however many, they are recent then), and are
        // last used in the order of their ages.
        for (qsizetype i = 0; i < idleMs.size(); ++i)
            store.createSessionIfMissing(requestWithId(idOf(i)));
        QCOMPARE(store.sessionCount(), idleMs.size());
        QList<qsizetype> byLastUse;
        for (qsizetype i = 0; i < idleMs.size(); ++i)
            byLastUse.append(i);
        std::stable_sort(byLastUse.begin(), byLastUse.end(),
                         [&idleMs](qsizetype a, qsizetype b) { return idleMs.at(a) > idleMs.at(b); });
        std::vector<std::shared_ptr<TessaryHttpSession>> held;
        for (const qsizetype i : byLastUse) {
            clock.set(start + longest - idleMs.at(i));
            std::shared_ptr<TessaryHttpSession> session = store.sessionForRequestId(idOf(i));
            QVERIFY(session);
            const QString kind = kinds.at(i);
            if (kind == QLatin1String("comic")) {
                session->setDownloadComic(1, quint64(i) + 1, plainComic());
            } else if (kind == QLatin1String("dropped")) {
                std::shared_ptr<Comic> comic = plainComic();
                const Comic *opened = comic.get();
                session->setRemoteComic(1, quint64(i) + 1, std::move(comic));
                QVERIFY(session->dropIdleComic(true, opened, "/comics/a.cbz"));
                QVERIFY(!session->remoteSlot().comic);
            } else if (kind == QLatin1String("held")) {
                held.push_back(session);
            }
        }
        clock.set(start + longest);

        store.createSessionIfMissing(requestWithId("new"));

        QStringList found;
        for (qsizetype i = 0; i < idleMs.size(); ++i) {
            if (hasSession(store, idOf(i)))
                found << QString::fromLatin1(idOf(i));
        }
        if (hasSession(store, "new"))
            found << QStringLiteral("new");
        QCOMPARE(found, survivors);
        QCOMPARE(store.sessionCount(), survivors.size());
    }

    // Past the cap recent sessions come on top up to the ceiling; there the
    // one unused for longest goes however recent, so a client making up
    // request ids cannot grow the store without end.
    void ceilingBoundsRecentSessions()
    {
        TestClock clock;
        constexpr int cap = 3;
        const int ceiling = cap * TessaryHttpSessionStore::sessionCeilingFactor;
        TessaryHttpSessionStore store(TessaryHttpSessionStore::defaultIdleExpiryMs, cap, clock.function());
        for (int i = 0; i < ceiling; ++i) {
            const QByteArray id = "r" + QByteArray::number(i);
            store.createSessionIfMissing(requestWithId(id));
            if (i == 1)
                store.sessionForRequestId(id)->setDownloadComic(1, 1, plainComic());
            clock.advance(100);
        }
        QCOMPARE(store.sessionCount(), ceiling);

        // "r0" is held by a request: "r1", the next unused for longest, goes
        // with its comic, though it holds one and all are recent.
        const std::shared_ptr<TessaryHttpSession> inUse = store.sessionForRequestId("r0");
        clock.advance(100);
        store.createSessionIfMissing(requestWithId("more0"));
        QCOMPARE(store.sessionCount(), ceiling);
        QVERIFY(hasSession(store, "r0"));
        QVERIFY(!hasSession(store, "r1"));
        QCOMPARE(Comic::alive.load(), 0);

        for (int i = 1; i <= 2 * ceiling; ++i) {
            store.createSessionIfMissing(requestWithId("more" + QByteArray::number(i)));
            clock.advance(100);
        }
        QCOMPARE(store.sessionCount(), ceiling);
        QVERIFY(hasSession(store, "r0"));
        QVERIFY(!hasSession(store, "r2"));
        QVERIFY(hasSession(store, "more" + QByteArray::number(2 * ceiling)));
    }

    // A thousand and one clients each open a comic and ask its next page a
    // moment later: no new client pushes out one that is reading.
    void readersBeyondTheDefaultCapKeepTheirSessions()
    {
        TestClock clock;
        TessaryHttpSessionStore store(TessaryHttpSessionStore::defaultIdleExpiryMs,
                                      TessaryHttpSessionStore::defaultMaxSessions, clock.function());
        const int readers = TessaryHttpSessionStore::defaultMaxSessions + 1;
        for (int i = 0; i < readers; ++i) {
            const QByteArray id = "reader" + QByteArray::number(i);
            store.createSessionIfMissing(requestWithId(id));
            store.sessionForRequestId(id)->setRemoteComic(1, quint64(i) + 1, plainComic());
            clock.advance(2);
        }
        clock.advance(2000);
        for (int i = 0; i < readers; ++i) {
            const std::shared_ptr<TessaryHttpSession> session =
                    store.sessionForRequestId("reader" + QByteArray::number(i));
            QVERIFY2(session && session->remoteSlot().comic, qPrintable(QString::number(i)));
        }
        QCOMPARE(store.sessionCount(), readers);
    }
};

QTEST_GUILESS_MAIN(TestTessaryHttpSessions)
#include "tst_tessaryhttpsessions.moc"
