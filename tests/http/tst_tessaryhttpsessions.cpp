// Client sessions by request id: who gets a session, what a slot holds, and
// that comics leave memory when replaced, released or expired, but never
// while a request still uses them.

#include "http/httprequest.h"
#include "http/tessaryhttpsession.h"
#include "http/tessaryhttpsessionstore.h"

#include <QTest>
#include <QThread>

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
    // new one pushes out the session unused for longest that no request
    // holds, with its comics.
    void sessionsAreCapped()
    {
        TessaryHttpSessionStore store(TessaryHttpSessionStore::defaultIdleExpiryMs, 3);
        for (const QByteArray id : { "a", "b", "c" }) {
            store.createSessionIfMissing(requestWithId(id));
            QThread::msleep(5);
        }
        store.sessionForRequestId("a")->setDownloadComic(1, 1, plainComic());
        QThread::msleep(5);
        // "b" is in use by a request; "c" is the oldest idle one.
        const std::shared_ptr<TessaryHttpSession> inUse = store.sessionForRequestId("b");
        QThread::msleep(5);
        store.sessionForRequestId("a");
        QThread::msleep(5);
        store.createSessionIfMissing(requestWithId("d"));
        QCOMPARE(store.sessionCount(), 3);
        QVERIFY(!store.sessionForRequestId("c"));
        QVERIFY(store.sessionForRequestId("b"));

        // "b" is still held and "d" was used after "a": "a" goes, with its
        // comic.
        QThread::msleep(5);
        store.sessionForRequestId("d");
        QThread::msleep(5);
        store.createSessionIfMissing(requestWithId("e"));
        QCOMPARE(store.sessionCount(), 3);
        QVERIFY(!store.sessionForRequestId("a"));
        QCOMPARE(Comic::alive.load(), 0);
        QVERIFY(store.sessionForRequestId("b") && store.sessionForRequestId("d") && store.sessionForRequestId("e"));
        QCOMPARE(TessaryHttpSessionStore::defaultMaxSessions, 1000);
    }
};

QTEST_GUILESS_MAIN(TestTessaryHttpSessions)
#include "tst_tessaryhttpsessions.moc"
