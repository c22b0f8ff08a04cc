#pragma once

#include "continuouspageprovider.h"
#include "continuouspagewidget.h"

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

// The widget's scale pool and scaled images as the tests reach them.
struct ContinuousPageWidgetTestAccess
{
    static QThreadPool &pool(ContinuousPageWidget &widget) { return widget.scalePool; }
    static QImage scaledImage(const ContinuousPageWidget &widget, int page)
    {
        return widget.scaledCache.value(page).image;
    }
};

namespace ContinuousFixtures {

// Lets the widget's scales through until none is in flight.
inline bool settleScales(ContinuousPageWidget &widget, int timeoutMs = 30000)
{
    QThreadPool &pool = ContinuousPageWidgetTestAccess::pool(widget);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (widget.pendingScaleCount() == 0 && pool.activeThreadCount() == 0)
            return true;
        QTest::qWait(2);
    }
    return false;
}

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
