// The I/O threads' event loop: a thread that waits in it wakes for calls
// posted from elsewhere, its timers and its sockets, and a notifier turned
// off by another one in the same turn is not activated.

#include "http/epolleventdispatcher.h"
#include "support/windowwait.h"

#include <QSemaphore>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using TestSupport::windowWaitMs;

// A thread running its loop on the dispatcher, with an object living there.
struct LoopThread
{
    LoopThread()
    {
        auto *dispatcher = new EpollEventDispatcher;
        valid = dispatcher->isValid();
        thread.setEventDispatcher(dispatcher);
        context.moveToThread(&thread);
        thread.start();
    }
    ~LoopThread()
    {
        thread.quit();
        thread.wait();
    }

    template<typename Function> void run(Function function)
    {
        QMetaObject::invokeMethod(&context, function, Qt::BlockingQueuedConnection);
    }

    bool valid = false;
    QThread thread;
    QObject context;
};

struct SocketPair
{
    SocketPair() { ok = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0; }
    ~SocketPair()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    bool ok = false;
    int ends[2] = { -1, -1 };
};

} // namespace

class TestEpollEventDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void wakesForPostedCallsAndTimers()
    {
        LoopThread loop;
        QVERIFY(loop.valid);
        QSemaphore done;
        // The thread is waiting by now: each of these has to wake it.
        for (int i = 0; i < 3; ++i) {
            QMetaObject::invokeMethod(
                    &loop.context, [&done] { done.release(); }, Qt::QueuedConnection);
            QVERIFY(done.tryAcquire(1, windowWaitMs));
        }
        int ticks = 0;
        std::unique_ptr<QTimer> repeating;
        loop.run([&] {
            QTimer::singleShot(5, &loop.context, [&done] { done.release(); });
            repeating = std::make_unique<QTimer>();
            QObject::connect(repeating.get(), &QTimer::timeout, repeating.get(), [&] {
                if (++ticks == 3) {
                    repeating->stop();
                    done.release();
                }
            });
            repeating->start(1);
        });
        QVERIFY(done.tryAcquire(2, windowWaitMs));
        loop.run([&] { repeating.reset(); });
        QCOMPARE(ticks, 3);
    }

    void socketsActivateTheirNotifiers()
    {
        LoopThread loop;
        QVERIFY(loop.valid);
        SocketPair first;
        SocketPair second;
        QVERIFY(first.ok && second.ok);
        QSemaphore read;
        int firstCount = 0;
        int secondCount = 0;
        std::unique_ptr<QSocketNotifier> firstNotifier;
        std::unique_ptr<QSocketNotifier> secondNotifier;
        loop.run([&] {
            firstNotifier = std::make_unique<QSocketNotifier>(first.ends[1], QSocketNotifier::Read);
            secondNotifier = std::make_unique<QSocketNotifier>(second.ends[1], QSocketNotifier::Read);
            auto drain = [](int descriptor) {
                char byte = 0;
                return ::read(descriptor, &byte, 1) == 1;
            };
            QObject::connect(firstNotifier.get(), &QSocketNotifier::activated, firstNotifier.get(), [&, drain] {
                ++firstCount;
                drain(first.ends[1]);
                // Whichever comes first turns the other off, ready or not.
                secondNotifier->setEnabled(false);
                read.release();
            });
            QObject::connect(secondNotifier.get(), &QSocketNotifier::activated, secondNotifier.get(), [&, drain] {
                ++secondCount;
                drain(second.ends[1]);
                firstNotifier->setEnabled(false);
                read.release();
            });
        });
        // Both ready for the same turn: exactly one is activated.
        ssize_t written = 0;
        loop.run([&] { written = ::write(first.ends[0], "a", 1) + ::write(second.ends[0], "b", 1); });
        QCOMPARE(written, ssize_t(2));
        QVERIFY(read.tryAcquire(1, windowWaitMs));
        loop.run([] {});
        QCOMPARE(firstCount + secondCount, 1);

        // The byte left unread goes, both are on again, and the thread wakes
        // for new bytes on one of them.
        char rest = 0;
        QCOMPARE(::read(firstCount == 0 ? first.ends[1] : second.ends[1], &rest, 1), ssize_t(1));
        loop.run([&] {
            firstNotifier->setEnabled(true);
            secondNotifier->setEnabled(true);
        });
        const int before = firstCount;
        QCOMPARE(::write(first.ends[0], "c", 1), ssize_t(1));
        QVERIFY(read.tryAcquire(1, windowWaitMs));
        loop.run([] {});
        QCOMPARE(firstCount, before + 1);
        loop.run([&] {
            firstNotifier.reset();
            secondNotifier.reset();
        });
    }
};

QTEST_GUILESS_MAIN(TestEpollEventDispatcher)
#include "tst_epolleventdispatcher.moc"
