#pragma once

#include "continuouspageprovider.h"

#include "viewer_render/renderfixtures.h"
#include "viewer_render/scriptedcomic.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

// The provider's pool and result path as the tests reach them.
struct ContinuousPageProviderTestAccess
{
    static QThreadPool &pool(ContinuousPageProvider &provider) { return provider.pool; }
    // A decode result as a task hands it back.
    static void finish(ContinuousPageProvider &provider, int page, qint64 generation, const QImage &image)
    {
        provider.decodeFinished(page, generation, image);
    }
};

namespace ContinuousFixtures {

// Lets decode results through until the provider has nothing running.
inline bool settle(ContinuousPageProvider &provider, int timeoutMs = 30000)
{
    QThreadPool &pool = ContinuousPageProviderTestAccess::pool(provider);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (provider.pendingCount() == 0 && pool.activeThreadCount() == 0) {
            pool.waitForDone();
            QCoreApplication::processEvents();
            return true;
        }
        QTest::qWait(2);
    }
    return false;
}

// Holds every thread of a pool until released, so queued work waits.
class PoolBlocker
{
public:
    explicit PoolBlocker(QThreadPool &pool_)
        : pool(pool_)
    {
        const int threads = pool.maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool.start([this]() {
                started.release();
                gate.acquire();
            });
        started.acquire(threads);
        held = threads;
    }
    ~PoolBlocker() { release(); }
    PoolBlocker(const PoolBlocker &) = delete;
    PoolBlocker &operator=(const PoolBlocker &) = delete;

    void release()
    {
        gate.release(held);
        held = 0;
    }

private:
    QThreadPool &pool;
    QSemaphore started;
    QSemaphore gate;
    int held = 0;
};

} // namespace ContinuousFixtures
