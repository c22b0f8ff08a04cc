// The background job queue: order, cancelling and shutdown, held on latches
// rather than timed.
#include "models/backgroundjobqueue.h"

#include <QTest>

#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TestSearchJobQueue : public QObject
{
    Q_OBJECT

    struct Log
    {
        std::mutex mutex;
        std::vector<int> ran;
        std::vector<std::thread::id> threads;
        void add(int job)
        {
            std::lock_guard<std::mutex> lock(mutex);
            ran.push_back(job);
            threads.push_back(std::this_thread::get_id());
        }
        std::vector<int> snapshot()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return ran;
        }
    };

private slots:
    // A held job while three more are queued, each cancelling the ones before
    // it as a new search does: the held one completes, the first two never
    // run, the last runs after it, on the same thread, not the caller's.
    void supersededJobsNeverRun()
    {
        Log log;
        std::promise<void> started, release, lastDone;
        auto token = std::make_shared<int>(0);
        BackgroundJobQueue queue;
        queue.enqueue([&] {
            started.set_value();
            release.get_future().wait();
            log.add(0);
        });
        started.get_future().wait();

        QCOMPARE(queue.cancelPending(), std::size_t(0));
        queue.enqueue([&log, token] { log.add(1); });
        QCOMPARE(queue.cancelPending(), std::size_t(1));
        queue.enqueue([&log, token] { log.add(2); });
        QCOMPARE(queue.cancelPending(), std::size_t(1));
        // The dropped jobs' captures are freed at once.
        QCOMPARE(token.use_count(), 1);
        queue.enqueue([&] {
            log.add(3);
            lastDone.set_value();
        });
        release.set_value();
        lastDone.get_future().wait();

        QCOMPARE(log.snapshot(), (std::vector<int>{0, 3}));
        QCOMPARE(log.threads[0], log.threads[1]);
        QVERIFY(log.threads[0] != std::this_thread::get_id());
    }

    // Jobs run one at a time in the order they were queued.
    void jobsRunInOrderOneAtATime()
    {
        Log log;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        std::promise<void> done;
        {
            BackgroundJobQueue queue;
            for (int i = 0; i < 50; ++i) {
                queue.enqueue([&, i] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    log.add(i);
                    running.fetch_sub(1);
                    if (i == 49)
                        done.set_value();
                });
            }
            done.get_future().wait();
        }
        std::vector<int> expected(50);
        for (int i = 0; i < 50; ++i)
            expected[size_t(i)] = i;
        QCOMPARE(log.snapshot(), expected);
        QVERIFY(!overlapped);
    }

    // Destroying the queue while a job runs waits for that job and drops the
    // waiting ones unrun.
    void destructionWaitsForTheRunningJobAndDropsTheRest()
    {
        Log log;
        std::promise<void> started;
        auto token = std::make_shared<int>(0);
        auto *queue = new BackgroundJobQueue;
        queue->enqueue([&] {
            started.set_value();
            // Holds until the destructor has asked the worker to stop.
            while (!queue->stopRequested())
                std::this_thread::yield();
            log.add(0);
        });
        started.get_future().wait();
        queue->enqueue([&log, token] { log.add(1); });
        queue->enqueue([&log, token] { log.add(2); });
        delete queue;
        QCOMPARE(log.snapshot(), std::vector<int>{0});
        QCOMPARE(token.use_count(), 1);
    }

    void cancelPendingCountsTheWaitingJobs()
    {
        std::promise<void> started, release;
        BackgroundJobQueue queue;
        queue.enqueue([&] {
            started.set_value();
            release.get_future().wait();
        });
        started.get_future().wait();
        for (int i = 0; i < 5; ++i)
            queue.enqueue([] {});
        QCOMPARE(queue.cancelPending(), std::size_t(5));
        QCOMPARE(queue.cancelPending(), std::size_t(0));
        release.set_value();
    }
};

QTEST_GUILESS_MAIN(TestSearchJobQueue)
#include "tst_searchjobqueue.moc"
