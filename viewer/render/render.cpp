/*
 * Keeps a sliding window of decoded pages around the current one and tells the view when there is
 * something to show. Page bytes come from the comic's thread through queued signals, PageRender
 * threads decode them, and the results are moved into the window's slots on the buffer's own
 * thread. A page turn keeps the old page in m_lastShiftIndex, sets m_currentPage and calls
 * update(), which shifts the window by the difference so that slots and page numbers agree again.
 * Emptying a slot waits for its decode, so filters, rotation or comic can change afterwards
 * without a decode still using the old ones.
 */
#include "render.h"

#include "imagefilters.h"
#include "pagerender.h"

#include "comic/comic.h"
#include "comic/comicfactory.h"
#include "db/comicdb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

constexpr Qt::ConnectionType queued = Qt::QueuedConnection;

// The size an image header declares, without decoding; (-1, -1) when the
// bytes say nothing.
QSize headerSize(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QSize(-1, -1);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize(-1, -1);
    QImageReader reader(&buffer);
    // Reads no more than the reader needs to tell the size. The result is invalid when the format
    // is unknown or does not declare a size.
    const QSize size = reader.size();
    return size.isValid() ? size : QSize(-1, -1);
}

// Changes the amounts in place on filters that the decode threads read, so no decode may be
// running; both callers invalidate the window first. An amount of -1 puts a filter back on the
// reader's setting.
template<typename Filter> void setFilterAmount(const QList<ImageFilter *> &filters, int amount)
{
    for (ImageFilter *filter : filters) {
        if (dynamic_cast<Filter *>(filter))
            filter->amount = amount;
    }
}

} // namespace

Render::Render()
    : m_window(std::size_t(windowSize()))
{
    // Decodes apply the filters in list order. Each one clamps its result to 0..255, so another
    // order would give another picture.
    m_imageFilters.append(new BrightnessFilter(-1));
    m_imageFilters.append(new ContrastFilter(-1));
    m_imageFilters.append(new GammaFilter(-1));
}

Render::~Render()
{
    // The decodes go first because they use the filters deleted below and lock a mutex that is a
    // member of this object.
    for (Slot &slot : m_window)
        endDecode(slot);
    qDeleteAll(m_imageFilters);
    if (m_activeComic) {
        Comic *comic = m_activeComic;
        m_activeComic = nullptr;
        disconnect(comic, nullptr, this, nullptr);
        comic->invalidate();
        if (m_comicThread) {
            // Called directly because the quit connections made in startLoad() are queued to this
            // thread's event loop, which does not run during the wait.
            m_comicThread->quit();
            m_comicThread->wait();
        }
        // Once its extraction has ended the comic is back on this thread and
        // no event loop may come to delete it later.
        if (comic->thread() == QThread::currentThread())
            delete comic;
        else
            comic->deleteLater();
    }
    // Threads of comics opened earlier may still be finishing. An entry is null once its thread
    // has deleted itself; the others are deleted here, as their deleteLater needs an event loop
    // that may never run again.
    for (const QPointer<QThread> &thread : std::as_const(m_comicThreads)) {
        if (!thread)
            continue;
        thread->wait();
        delete thread.data();
    }
}

// --- Opening ---------------------------------------------------------------

void Render::load(const QString &path, int atPage)
{
    createComic(path);
    if (m_activeComic) {
        // Has to come before startLoad(), which moves the comic to its own thread. Up to then it
        // lives on this one and can be called directly.
        m_activeComic->load(path, atPage);
        startLoad();
    }
}

void Render::load(const QString &path, const ComicDB &comic)
{
    // A library record's unset adjustments mean none, not the reader's
    // settings. The decode threads of the open comic read the amounts: they
    // are waited for first.
    invalidate();
    setFilterAmount<BrightnessFilter>(m_imageFilters, comic.info.brightness == -1 ? 0 : comic.info.brightness);
    setFilterAmount<ContrastFilter>(m_imageFilters, comic.info.contrast == -1 ? 100 : comic.info.contrast);
    setFilterAmount<GammaFilter>(m_imageFilters, comic.info.gamma == -1 ? 100 : comic.info.gamma);
    createComic(path);
    if (m_activeComic) {
        m_activeComic->load(path, comic);
        startLoad();
    }
}

// Unlike load(), these two neither create a comic nor start a thread; they only pass the request
// to the comic already open.
void Render::loadComic(const QString &path, const ComicDB &comic)
{
    if (m_activeComic)
        m_activeComic->load(path, comic);
}

void Render::loadComic(const QString &path, int atPage)
{
    if (m_activeComic)
        m_activeComic->load(path, atPage);
}

void Render::createComic(const QString &path)
{
    m_lastShiftIndex = m_currentPage = 0;
    resetSpreads();
    m_arrivedQueue.clear();

    if (m_activeComic) {
        Comic *old = m_activeComic;
        old->invalidate();
        // Only the connections to this buffer go: the old extraction thread
        // still quits on the comic's own signals.
        disconnect(old, nullptr, this, nullptr);
        // Calls the old comic has already queued to this object outlive the disconnect. They are
        // delivered now, while m_activeComic and the page table are still the old ones, so none of
        // them can arrive later and be taken for news of the next comic.
        QCoreApplication::sendPostedEvents(this, 0);
        old->deleteAfterThread(m_comicThread);
        m_activeComic = nullptr;
    }
    // The pages of the old comic describe none of the new one's.
    m_pages.clear();
    m_spreads.dirty = true;

    Comic *comic = ::createComic(path);
    if (!comic) {
        m_activeComic = nullptr;
        emit errorOpening();
        // The slots still hold the previous comic's pages at this point. When a comic was created,
        // startLoad() empties them instead.
        invalidate();
        return;
    }
    m_activeComic = comic;
    connectComic(comic);
}

// The connections are queued because the comic emits from its own thread once startLoad() has
// moved it; the receiving methods then run in this object's event loop and can touch the window
// without a lock.
void Render::connectComic(Comic *comic)
{
    connect(comic, qOverload<>(&Comic::errorOpening), this, qOverload<>(&Render::errorOpening), queued);
    connect(comic, qOverload<const QString &>(&Comic::errorOpening), this,
            qOverload<const QString &>(&Render::errorOpening), queued);
    connect(comic, &Comic::crcErrorFound, this, &Render::crcError, queued);
    connect(comic, qOverload<>(&Comic::errorOpening), this, &Render::invalidate, queued);
    // Connections to one signal are served in the order they were made, so the page table already
    // knows of the arrival when imageLoaded is passed on to the view further down.
    connect(comic, qOverload<int>(&Comic::imageLoaded), this, &Render::pageRawDataReady, queued);
    connect(comic, &Comic::pageFailed, this, &Render::pageFailed, queued);
    connect(comic, &Comic::imagesLoaded, this, &Render::allPagesProcessed, queued);
    connect(comic, qOverload<int>(&Comic::imageLoaded), this, qOverload<int>(&Render::imageLoaded), queued);
    connect(comic, &Comic::openAt, this, &Render::renderAt, queued);
    connect(comic, &Comic::numPages, this, qOverload<unsigned int>(&Render::numPages), queued);
    connect(comic, &Comic::numPages, this, &Render::setNumPages, queued);
    connect(comic, qOverload<int, const QByteArray &>(&Comic::imageLoaded), this,
            qOverload<int, const QByteArray &>(&Render::imageLoaded), queued);
    connect(comic, &Comic::isBookmark, this, &Render::currentPageIsBookmark, queued);
    connect(comic, &Comic::bookmarksUpdated, this, &Render::bookmarksUpdated, queued);
}

void Render::startLoad()
{
    if (!m_activeComic)
        return;
    // Drops the entries of threads that have since finished and deleted themselves, so the list
    // does not grow with each comic opened.
    m_comicThreads.removeAll(QPointer<QThread>());
    auto *thread = new QThread();
    m_activeComic->moveToThread(thread);
    // The QThread object belongs to the thread that creates it, so these queued quits are carried
    // out by this thread's event loop and not by the thread they end.
    connect(m_activeComic, qOverload<>(&Comic::errorOpening), thread, &QThread::quit, queued);
    connect(m_activeComic, qOverload<const QString &>(&Comic::errorOpening), thread, &QThread::quit, queued);
    connect(m_activeComic, &Comic::imagesLoaded, thread, &QThread::quit, queued);
    connect(m_activeComic, qOverload<>(&Comic::destroyed), thread, &QThread::quit, queued);
    connect(m_activeComic, &Comic::invalidated, thread, &QThread::quit, queued);
    // The signal is emitted inside the new thread, where the comic now lives, so process() runs
    // there and does not block this one.
    connect(thread, &QThread::started, m_activeComic, &Comic::process);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_comicThread = thread;
    m_comicThreads.append(thread);
    thread->start();
    // The page table is still empty here, so update() finds nothing to decode and reports the page
    // as being processed. Decoding begins when pageRawDataReady() sees the page's bytes.
    invalidate();
    update();
}

void Render::setComic(Comic *c)
{
    if (m_activeComic) {
        // Qt lets an object be moved only by the thread it lives in, hence the test. On the
        // application's thread an event loop can carry out the deleteLater below.
        if (m_activeComic->thread() == QThread::currentThread() && QCoreApplication::instance())
            m_activeComic->moveToThread(QCoreApplication::instance()->thread());
        disconnect(m_activeComic, nullptr, nullptr, nullptr);
        m_activeComic->deleteLater();
    }
    m_activeComic = c;
    // A comic made elsewhere reports to the buffer like one it made itself.
    if (m_activeComic)
        connectComic(m_activeComic);
}

// --- The window --------------------------------------------------------------

int Render::slotOfPage(int page) const
{
    // Slots are numbered relative to the current page. With page 10 in slot 4, page 12 is in slot
    // 6, while page 5 would be in slot -1 and so has none. This holds only once updateBuffer() has
    // followed the last change of m_currentPage.
    const int slot = m_currentSlot + (page - m_currentPage);
    return slot >= 0 && slot < int(m_window.size()) ? slot : -1;
}

PageState *Render::pageState(int page)
{
    return page >= 0 && page < m_pages.size() ? &m_pages[page] : nullptr;
}

const PageState *Render::pageState(int page) const
{
    return page >= 0 && page < m_pages.size() ? &m_pages[page] : nullptr;
}

bool Render::pageHasArrived(int page) const
{
    const PageState *state = pageState(page);
    return state && state->arrived;
}

bool Render::pageHasFailed(int page) const
{
    const PageState *state = pageState(page);
    return state && state->failed;
}

void Render::retireImage(QImage &&image)
{
    // Handing a decoded page's memory back to the system takes milliseconds
    // for a large page: it is done off the GUI thread, so a turn into a
    // decoded page does not wait for it. Its decode thread has ended.
    if (image.isNull())
        return;
    // The pixels are shared between copies of a QImage. If another copy still exists, the memory
    // goes with that one and not here.
    QThreadPool::globalInstance()->start([retired = std::move(image)]() mutable { retired = QImage(); });
}

void Render::endDecode(Slot &slot)
{
    if (!slot.decode)
        return;
    // The wait comes first: a running QThread must not be destroyed, and the image may be taken
    // only after the thread's last write. Decodes run one after another under the buffer's lock,
    // so this can also last through the decodes queued ahead of this one.
    slot.decode->wait();
    // A result never collected is freed off this thread like a slot's.
    retireImage(slot.decode->takeImage());
    slot.decode.reset();
}

void Render::clearSlot(Slot &slot)
{
    endDecode(slot);
    retireImage(std::move(slot.image));
    // A null image is the mark of an empty slot, and a moved-from object makes no promise to be
    // null, so the slot is reset explicitly.
    slot.image = QImage();
}

void Render::startPageRender(int page, int slot, bool timeCritical)
{
    // Needs an open comic, a page whose bytes have arrived and a slot without a decode. Storing a
    // new decode over an old one would destroy a thread that may still be running.
    auto decode
            = std::make_unique<PageRender>(this, page, m_activeComic->page(page), m_rotationDegrees, m_imageFilters);
    PageRender *thread = decode.get();
    const quint64 serial = ++m_nextSerial;
    thread->setSerial(serial);
    m_window[std::size_t(slot)].decode = std::move(decode);
    // The signal is emitted on the decode thread, so the lambda is queued to this object's thread.
    // It carries the serial by value and can thus be matched even after the slot has been given to
    // another decode of the same page.
    connect(thread, &PageRender::pageReady, this,
            [this, serial](int readyPage) { pageRenderFinished(readyPage, serial); });
    if (timeCritical)
        emit processingPage();
    thread->start(QThread::InheritPriority);
    // Setting a priority has no effect on a thread that is not running, so this must follow
    // start().
    if (timeCritical)
        thread->setPriority(QThread::TimeCriticalPriority);
}

void Render::pageRenderFinished(int page, quint64 serial)
{
    // A decode whose slot was emptied or shifted away since it started (a
    // new comic, a jump, a rotation) belongs to nothing shown any more.
    const int slot = slotOfPage(page);
    if (slot < 0)
        return;
    const PageRender *decode = m_window[std::size_t(slot)].decode.get();
    if (!decode || decode->serial() != serial)
        return;
    collectDecode(slot, true);
    prepareAvailablePage(page);
}

void Render::collectDecode(int slot, bool signalled)
{
    // A decode thread never writes a slot (a QImage assignment read half
    // done by this thread is a torn image): its result is moved in here, on
    // the buffer's thread, once it signalled or ended.
    Slot &entry = m_window[std::size_t(slot)];
    PageRender *thread = entry.decode.get();
    // A slot that already has its image is left alone. The first call moved the image out of the
    // thread, and a second one would overwrite the slot with the null image that remains there.
    if (!thread || !entry.image.isNull() || !(signalled || thread->isFinished()))
        return;
    entry.image = thread->takeImage();
}

const QImage &Render::slotImage(int slot)
{
    // A decode can have ended while its pageReady is still waiting in the event queue, so its
    // result is fetched at the moment of asking.
    collectDecode(slot, false);
    return m_window[std::size_t(slot)].image;
}

bool Render::currentPageFailed() const
{
    return pageHasFailed(m_currentPage);
}

void Render::update()
{
    // Comes before any look at a slot: until the window has been shifted, m_currentSlot still
    // holds the page that was current before.
    updateBuffer();
    const int slot = m_currentSlot;
    if (const PageRender *thread = m_window[std::size_t(slot)].decode.get()) {
        // A finished decode with no image failed, possibly while the page
        // was still a neighbour: its only signal is gone, so it is offered
        // now and shown as unavailable rather than as loading for ever.
        if (thread->isRunning())
            emit processingPage();
        else
            prepareAvailablePage(m_currentPage);
        fillBuffer();
        return;
    }
    if (!slotImage(slot).isNull()) {
        prepareAvailablePage(m_currentPage);
        fillBuffer();
        return;
    }
    // A page the comic could not extract never arrives: it is shown as
    // unavailable rather than as loading for ever.
    if (currentPageFailed()) {
        if (m_doublePageMode)
            tryEmitCurrentPageReady(-1);
        else
            emit currentPageReady();
        fillBuffer();
        return;
    }
    if (!pageHasArrived(m_currentPage)) {
        emit processingPage();
        fillBuffer();
        return;
    }
    startPageRender(m_currentPage, slot, true);
    fillBuffer();
}

void Render::render()
{
    update();
}

void Render::fillBuffer()
{
    if (m_pages.isEmpty() || !m_activeComic)
        return;
    const int count = int(numPages());
    // A decode object stays in its slot after it has ended. It marks the page as tried, so a page
    // that failed to decode is not started again on each call.
    const auto wanted = [this](int page, int slot) {
        return !m_window[std::size_t(slot)].decode && slotImage(slot).isNull() && pageHasArrived(page);
    };
    // Works outwards, ahead before behind, so the nearest neighbours start first. With 2 pages
    // behind and 4 ahead the order is +1, -1, +2, -2, +3, +4, leaving out pages beyond the comic's
    // ends and pages not wanted.
    for (int i = 1; i <= std::max(m_pagesBehind, m_pagesAhead); ++i) {
        const int ahead = m_currentPage + i;
        if (ahead < count && i <= m_pagesAhead && wanted(ahead, m_currentSlot + i))
            startPageRender(ahead, m_currentSlot + i, false);
        const int behind = m_currentPage - i;
        if (behind >= 0 && i <= m_pagesBehind && wanted(behind, m_currentSlot - i))
            startPageRender(behind, m_currentSlot - i, false);
    }
}

void Render::updateBuffer()
{
    const int delta = m_currentPage - m_lastShiftIndex;
    const int size = windowSize();
    if (delta > 0) {
        // Going from page 3 to page 5 drops two slots at the front and adds two empty ones at the
        // back, while the pages in between keep their images. The limit to the window's size means
        // that a jump of 100 pages empties each slot just once.
        for (int i = 0; i < std::min(delta, size); ++i) {
            clearSlot(m_window.front());
            m_window.pop_front();
            m_window.emplace_back();
        }
    } else if (delta < 0) {
        for (int i = 0; i < std::min(-delta, size); ++i) {
            clearSlot(m_window.back());
            m_window.pop_back();
            m_window.emplace_front();
        }
    }
    // Without this, the next update() on the same page would shift the window a second time.
    m_lastShiftIndex = m_currentPage;
}

void Render::invalidate()
{
    for (Slot &slot : m_window)
        clearSlot(slot);
}

void Render::reset()
{
    invalidate();
}

void Render::reload()
{
    if (!m_activeComic)
        return;
    invalidate();
    update();
}

// --- Arrivals from the comic and the decode threads -----------------------

void Render::prepareAvailablePage(int page)
{
    emit pageRendered(page);
    const int slot = slotOfPage(page);
    PageState *state = pageState(page);
    if (state && state->naturalSize.width() < 0 && !state->failed && slot >= 0 && !slotImage(slot).isNull()) {
        // Serves pages whose header gave no size. The decoded image is already rotated while
        // naturalSize is not, so the sides are swapped back at a quarter turn: an image of 1200 x
        // 800 at 90 degrees is recorded as 800 x 1200.
        QSize size = slotImage(slot).size();
        if (m_rotationDegrees == 90 || m_rotationDegrees == 270)
            size.transpose();
        // Read before the page's kind changes, since the new kind can pair the pages differently
        // and the old range could then no longer be found out.
        const QPair<int, int> before = displayedRange();
        state->naturalSize = size;
        updatePageKind(page);
        refreshAfterLayoutChange(before);
    }
    if (m_doublePageMode) {
        const QPair<int, int> range = displayedRange();
        if (page >= range.first && page <= range.second)
            tryEmitCurrentPageReady(page);
    } else if (page == m_currentPage) {
        emit currentPageReady();
    }
}

void Render::pageRawDataReady(int page)
{
    if (!m_activeComic || !m_activeComic->isLoaded())
        return;
    const QPair<int, int> before = displayedRange();
    m_arrivedQueue.append(page);
    const QList<int> pending = m_arrivedQueue;
    for (const int p : pending) {
        // Bytes announced before the page count have no place yet.
        PageState *state = pageState(p);
        if (!state)
            break;
        state->arrived = true;
        if (m_activeComic->isPageLoaded(p)) {
            // The header alone gives the page's shape, so pages can be paired without waiting for
            // a decode.
            state->naturalSize = headerSize(m_activeComic->page(p));
            updatePageKind(p);
        }
        // The current page goes through the whole of update(), a neighbour inside the window only
        // starts a decode, and a page further away is merely recorded as arrived until the window
        // reaches it.
        if (p == m_currentPage)
            update();
        else if (p <= m_currentPage + m_pagesAhead && p >= m_currentPage - m_pagesBehind)
            fillBuffer();
    }
    m_arrivedQueue.clear();
    refreshAfterLayoutChange(before);
}

void Render::pageFailed(int page)
{
    PageState *state = pageState(page);
    // A failure reported twice, or for a page outside the table, changes nothing.
    if (!state || state->failed)
        return;
    const QPair<int, int> before = displayedRange();
    state->failed = true;
    updatePageKind(page);
    refreshAfterLayoutChange(before);
    retryAfterFailure();
    if (!m_doublePageMode && page == m_currentPage && slotImage(m_currentSlot).isNull())
        emit currentPageReady();
}

void Render::allPagesProcessed()
{
    if (!m_activeComic || !m_activeComic->isLoaded())
        return;
    const QPair<int, int> before = displayedRange();
    bool marked = false;
    for (int p = 0; p < m_pages.size(); ++p) {
        PageState &state = m_pages[p];
        // The comic has ended its run, and arrivals it queued earlier have been handled before
        // this signal. A page that has neither arrived nor failed by now will not come any more,
        // so it is marked as failed instead of being waited for.
        if (state.arrived || state.failed)
            continue;
        state.failed = true;
        marked = true;
        updatePageKind(p);
    }
    refreshAfterLayoutChange(before);
    if (marked) {
        retryAfterFailure();
        if (!m_doublePageMode && currentPageFailed() && slotImage(m_currentSlot).isNull())
            emit currentPageReady();
    }
}

void Render::setNumPages(unsigned int count)
{
    // Fresh entries count as not arrived and of unknown size, so no page is decoded until its
    // arrival has been recorded.
    m_pages = QList<PageState>(qsizetype(count));
    m_spreads.anchorPage = -1;
    m_spreads.forcedStarts.clear();
    m_spreads.dirty = true;
    m_spreads.coverIsSinglePage = readCoverIsSinglePage();
    resetSpreads();
}

// --- Navigation --------------------------------------------------------------

void Render::setComicIndex(int index)
{
    // Setting the same index again stays silent, so listeners of the comic hear of real moves
    // only.
    if (!m_activeComic || m_activeComic->currentIndex() == index)
        return;
    m_activeComic->setCurrentIndex(index);
    emit m_activeComic->pageChanged(index);
}

void Render::nextPage()
{
    if (m_doublePageMode) {
        nextSpread();
        return;
    }
    if (!m_activeComic)
        return;
    const int index = m_activeComic->currentIndex();
    if (index < m_activeComic->pageCount() - 1)
        setComicIndex(index + 1);
    // Compares the comic's index with the buffer's own page instead of relying on the step above:
    // if the comic's index was moved elsewhere, the buffer catches up here. Only when both agree
    // on the last page is the end reported.
    if (m_activeComic->currentIndex() != m_currentPage) {
        m_lastShiftIndex = m_currentPage;
        m_currentPage = m_activeComic->currentIndex();
        update();
        emit pageChanged(m_currentPage);
    } else if (m_activeComic->isLoaded() && m_currentPage == m_activeComic->pageCount() - 1) {
        emit isLast();
    }
}

void Render::previousPage()
{
    if (m_doublePageMode) {
        previousSpread();
        return;
    }
    if (!m_activeComic)
        return;
    const int index = m_activeComic->currentIndex();
    if (index > 0)
        setComicIndex(index - 1);
    if (m_activeComic->currentIndex() != m_currentPage) {
        m_lastShiftIndex = m_currentPage;
        m_currentPage = m_activeComic->currentIndex();
        update();
        emit pageChanged(m_currentPage);
    } else if (m_activeComic->isLoaded() && m_currentPage == 0) {
        emit isCover();
    }
}

void Render::goTo(int index)
{
    // A stored page beyond the end, or a request before the page count is
    // known, names no page: nothing moves.
    if (index < 0 || index >= int(numPages()))
        return;
    // Choosing the current page again moves nothing, so no pageChanged is emitted and no slot is
    // touched.
    if (index == m_currentPage) {
        resetSpreads();
        return;
    }
    setComicIndex(std::min(index, int(numPages()) - 1));
    m_lastShiftIndex = m_currentPage;
    m_currentPage = index;
    resetSpreads();
    update();
    emit pageChanged(m_currentPage);
}

void Render::goToLastPage()
{
    if (!hasLoadedComic() || numPages() == 0)
        return;
    const int last = int(numPages()) - 1;
    if (m_doublePageMode) {
        // The spread layout may still cover another number of pages than the comic reports, as it
        // can before setNumPages() has been delivered. The last page could then not be looked up
        // in it.
        if (m_spreads.pageCount() != int(numPages()))
            return;
        m_spreads.anchorPage = -1;
        m_spreads.forcedStarts.clear();
        m_spreads.dirty = true;
        m_spreads.navTarget = last;
        m_spreads.shownFirst = m_spreads.shownLast = -1;
        m_spreads.navDirection = 2;
        moveTo(m_spreads.spreadOf(last).first);
        return;
    }
    goTo(last);
}

void Render::renderAt(int page)
{
    // Both indexes are set together, so the next updateBuffer() sees no difference and shifts
    // nothing. No decode starts here; that is left to a later update(), such as the one
    // pageRawDataReady() makes when this page arrives.
    m_currentPage = m_lastShiftIndex = page;
    resetSpreads();
    emit pageChanged(page);
}

void Render::rotateRight()
{
    m_rotationDegrees = (m_rotationDegrees + 90) % 360;
    recomputePageKinds();
    resetSpreads();
    if (m_activeComic) {
        // The slots hold images that were rotated as they were decoded, so a new angle means
        // decoding them again.
        invalidate();
        update();
    }
}

void Render::rotateLeft()
{
    // Wraps from 0 to 270 and so keeps the angle at 0, 90, 180 or 270, the values that the
    // quarter-turn test in prepareAvailablePage() expects.
    m_rotationDegrees = m_rotationDegrees == 0 ? 270 : m_rotationDegrees - 90;
    recomputePageKinds();
    resetSpreads();
    if (m_activeComic) {
        invalidate();
        update();
    }
}

void Render::updateFilters(int brightness, int contrast, int gamma)
{
    // Every decode thread is waited for before a filter changes.
    invalidate();
    setFilterAmount<BrightnessFilter>(m_imageFilters, brightness);
    setFilterAmount<ContrastFilter>(m_imageFilters, contrast);
    setFilterAmount<GammaFilter>(m_imageFilters, gamma);
    if (m_activeComic)
        update();
}

// --- Queries -----------------------------------------------------------------

int Render::displayedPageIndex()
{
    if (m_doublePageMode) {
        const QPair<int, int> range = displayedRange();
        const int next = slotOfPage(m_currentPage + 1);
        // In a spread of two pages whose first is unavailable, the second stands in as soon as its
        // image is there. With pages 4 and 5 shown and 4 unavailable, the answer is 5, or 4 while
        // 5 is still being decoded.
        if (range.first < range.second && pageIsUnavailable(m_currentPage) && next >= 0 && !slotImage(next).isNull())
            return m_currentPage + 1;
    }
    return m_currentPage;
}

QPixmap Render::getCurrentPage()
{
    const int slot = slotOfPage(displayedPageIndex());
    if (slot < 0)
        return QPixmap();
    return QPixmap::fromImage(slotImage(slot));
}

QImage *Render::bufferedImage(int absolutePageIndex)
{
    const int slot = slotOfPage(absolutePageIndex);
    if (slot < 0 || slotImage(slot).isNull())
        return nullptr;
    // Points into the window, which keeps ownership: the image goes when its slot is cleared or
    // shifted out, so the pointer must not be kept across a page turn or a reload.
    return &m_window[std::size_t(slot)].image;
}

int Render::getIndex() const
{
    return m_activeComic ? m_activeComic->currentIndex() : 0;
}

unsigned int Render::numPages() const
{
    // Without a comic the count is 0, which makes goTo() refuse any index.
    return m_activeComic ? unsigned(m_activeComic->pageCount()) : 0u;
}

QByteArray Render::getRawPage(int page) const
{
    // The comic's thread may still be writing a page it has not announced.
    if (!m_activeComic || !m_activeComic->isPageLoaded(page))
        return QByteArray();
    return m_activeComic->page(page);
}

bool Render::hasLoadedComic() const
{
    return m_activeComic && m_activeComic->isLoaded();
}

QString Render::getCurrentPagesInformation()
{
    const int shown = displayedPageIndex();
    QString text = QString::number(shown + 1);
    // For indexes 3 and 4 of 20 pages the text is "4-5/20", or "5-4/20" in manga order. When the
    // second page stands in for an unavailable first one, it is named alone.
    if (m_doublePageMode && shown == m_currentPage) {
        const QPair<int, int> range = displayedRange();
        if (range.first < range.second) {
            const QString second = QString::number(m_currentPage + 2);
            text = m_mangaOrder ? second + QLatin1Char('-') + text : text + QLatin1Char('-') + second;
        }
    }
    return text + QLatin1Char('/') + QString::number(numPages());
}

Bookmarks *Render::getBookmarks() const
{
    // Null when no comic is open, so callers have to test the result.
    return m_activeComic ? m_activeComic->bookmarks() : nullptr;
}

void Render::setBookmark(int page)
{
    if (m_activeComic)
        m_activeComic->setBookmark(page);
}

void Render::removeBookmark(int page)
{
    if (m_activeComic)
        m_activeComic->removeBookmark(page);
}

void Render::save()
{
    if (m_activeComic)
        m_activeComic->saveBookmarks();
}
