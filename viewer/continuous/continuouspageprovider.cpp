/*
 * Turns raw page bytes into images on a thread pool and keeps those near the requested pages. A
 * decode needs two things: the bytes announced by the buffer's imageLoaded signal, and a range
 * from requestPages() that holds the page; whichever comes last starts it. The page is then
 * pending until decodeFinished() moves it to decoded or failed. setDecodeRotation() and
 * setFilterAmounts() only store values, so after a change the caller has to call resetDecodes()
 * and request the pages again.
 */
#include "continuouspageprovider.h"

#include "imagefilters.h"
#include "pagerender.h"
#include "render.h"

#include <QRunnable>
#include <QThread>

#include <algorithm>

// One page's decode on the provider's pool: everything it needs is copied in,
// so neither the comic nor the provider's state is touched off the GUI thread.
class PageDecodeTask : public QRunnable
{
public:
    PageDecodeTask(ContinuousPageProvider *owner_, int pageIndex_, qint64 generation_, const QByteArray &rawData_,
                   int rotationDegrees_, int brightness_, int contrast_, int gamma_)
        : owner(owner_)
        , pageIndex(pageIndex_)
        , generation(generation_)
        , rawData(rawData_)
        , rotationDegrees(rotationDegrees_)
        , brightness(brightness_)
        , contrast(contrast_)
        , gamma(gamma_)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        // The page buffer's own steps: decode, rotate, brightness, contrast,
        // gamma (a page that does not decode stays null through them).
        BrightnessFilter brightnessFilter(brightness);
        ContrastFilter contrastFilter(contrast);
        GammaFilter gammaFilter(gamma);
        const QImage image = PageRender::renderPage(rawData, std::max(0, rotationDegrees),
                                                    { &brightnessFilter, &contrastFilter, &gammaFilter });
        // The owner waits for its running tasks before it goes, and a queued
        // call to a destroyed object is discarded with it.
        ContinuousPageProvider *target = owner;
        // Copied into locals because the pool may delete this task once run() returns, before the
        // queued call is delivered.
        const int page = pageIndex;
        const qint64 taskGeneration = generation;
        QMetaObject::invokeMethod(
                target,
                [target, page, taskGeneration, image]() { target->decodeFinished(page, taskGeneration, image); },
                Qt::QueuedConnection);
    }

private:
    ContinuousPageProvider *owner;
    int pageIndex;
    qint64 generation;
    QByteArray rawData;
    int rotationDegrees;
    int brightness;
    int contrast;
    int gamma;
};

ContinuousPageProvider::ContinuousPageProvider(QObject *parent)
    : QObject(parent)
{
    // Half the ideal thread count but at least one: 8 gives 4, while 1 gives 0 and is raised to 1.
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
}

ContinuousPageProvider::~ContinuousPageProvider()
{
    // Tasks not yet started are dropped first, so the wait covers the running ones only. Those
    // hold a raw pointer to this object and must end before it does.
    pool.clear();
    pool.waitForDone();
}

void ContinuousPageProvider::setPageBuffer(Render *render)
{
    if (render == buffer)
        return;
    if (buffer)
        disconnect(buffer, qOverload<int>(&Render::imageLoaded), this, &ContinuousPageProvider::onRawDataReady);
    buffer = render;
    if (buffer)
        connect(buffer, qOverload<int>(&Render::imageLoaded), this, &ContinuousPageProvider::onRawDataReady);
    resetDecodes();
}

Render *ContinuousPageProvider::pageBuffer() const
{
    return buffer;
}

void ContinuousPageProvider::setPageCount(int pages)
{
    count = std::max(0, pages);
}

bool ContinuousPageProvider::setDecodeRotation(int degrees)
{
    if (degrees == rotationDegrees)
        return false;
    rotationDegrees = degrees;
    return true;
}

bool ContinuousPageProvider::setFilterAmounts(int brightnessAmount, int contrastAmount, int gammaAmount)
{
    if (brightnessAmount == brightness && contrastAmount == contrast && gammaAmount == gamma)
        return false;
    brightness = brightnessAmount;
    contrast = contrastAmount;
    gamma = gammaAmount;
    return true;
}

void ContinuousPageProvider::resetDecodes()
{
    ++generation;
    decoded.clear();
    pending.clear();
    failed.clear();
    // This removes only tasks that have not started; a running one finishes, and decodeFinished()
    // turns it away by its old generation.
    pool.clear();
}

void ContinuousPageProvider::clearComic()
{
    count = 0;
    firstRequested = 0;
    // A last page below the first makes the range empty, so onRawDataReady() starts nothing until
    // pages are requested.
    lastRequested = -1;
    rawAvailable.clear();
    resetDecodes();
}

void ContinuousPageProvider::requestPages(int first, int last)
{
    if (!buffer || count <= 0)
        return;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    if (last < first)
        return;
    firstRequested = first;
    lastRequested = last;

    // For pages 10 to 13 of a comic with 14 pages, 8 to 13 are kept. isKept() uses the same margin
    // and has to change with this one.
    const int keepFirst = std::max(0, first - 2);
    const int keepLast = std::min(count - 1, last + 2);
    for (auto it = decoded.begin(); it != decoded.end();) {
        if (it.key() < keepFirst || it.key() > keepLast)
            it = decoded.erase(it);
        else
            ++it;
    }

    for (int page = first; page <= last; ++page) {
        // Leaves out pages without bytes, already decoded, under way, or known not to decode.
        if (rawAvailable.contains(page) && !decoded.contains(page) && !pending.contains(page) && !failed.contains(page))
            startDecode(page);
    }
}

const QImage *ContinuousPageProvider::imageForPage(int page) const
{
    const auto it = decoded.constFind(page);
    if (it == decoded.cend() || it->isNull())
        return nullptr;
    return &*it;
}

void ContinuousPageProvider::onRawDataReady(int page)
{
    if (page < 0)
        return;
    // Noted even outside the range, since a later requestPages() relies on it to start the decode.
    rawAvailable.insert(page);
    if (page >= firstRequested && page <= lastRequested && !decoded.contains(page) && !pending.contains(page)
        && !failed.contains(page))
        startDecode(page);
}

void ContinuousPageProvider::startDecode(int page)
{
    if (!buffer || page < 0 || page >= count)
        return;
    const QByteArray raw = buffer->getRawPage(page);
    // The page is not marked pending here, so a later request can try it again.
    if (raw.isEmpty())
        return;
    pending.insert(page);
    pool.start(new PageDecodeTask(this, page, generation, raw, rotationDegrees, brightness, contrast, gamma), 0);
}

bool ContinuousPageProvider::isKept(int page) const
{
    return page >= std::max(0, firstRequested - 2) && page <= lastRequested + 2;
}

void ContinuousPageProvider::decodeFinished(int page, qint64 taskGeneration, const QImage &image)
{
    // Tested before pending is touched: the page may be pending again in the new generation, and a
    // stale result must not clear that mark.
    if (taskGeneration != generation)
        return;
    pending.remove(page);
    if (image.isNull()) {
        failed.insert(page);
        return;
    }
    // The view moved away during the decode. The page is no longer pending, so a later request
    // decodes it afresh.
    if (!isKept(page))
        return;
    decoded.insert(page, image);
    // Sent after the insert, so that a slot can fetch the page with imageForPage() at once.
    emit pageReady(page);
}
