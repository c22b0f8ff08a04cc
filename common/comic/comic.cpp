/*
 * Carries a comic's pages from the thread that loads them to the threads that read them, and keeps
 * the bookmark previews up to date on the way. resetPages() sizes the lists, decideFirstPage()
 * picks the start, deliverPage() stores each page and announces it, and finishLoading() ends the
 * run. Readers take no lock: atomics written with release after the data and read with acquire
 * make the data visible. A separate lock-guarded state records which thread is inside process(),
 * so that destruction can wait for it.
 */
#include "comic.h"

#include "comic/bookmarks.h"
#include "comic/pageimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QThread>

#include <optional>

Comic::Comic()
    : m_bookmarks(std::make_unique<Bookmarks>())
{
    connect(this, &Comic::pageChanged, this, &Comic::checkIsBookmark);
    // The page counts as loaded before any preview of it is decoded, so a
    // reader waiting for it never waits for the preview.
    connect(this, qOverload<int>(&Comic::imageLoaded), this, &Comic::setPageLoaded, Qt::DirectConnection);
    // Has to be connected after setPageLoaded(): slots run in connection order, and
    // decodePreview() gives a null image while the loaded flag is unset.
    connect(this, qOverload<int>(&Comic::imageLoaded), this, &Comic::updateBookmarkImage, Qt::DirectConnection);
    // Direct connections set the error flag before the emit returns, even when the comic already
    // belongs to the main thread and an automatic connection would be queued.
    connect(
            this, qOverload<>(&Comic::errorOpening), this, [this] { markError(); }, Qt::DirectConnection);
    connect(
            this, qOverload<const QString &>(&Comic::errorOpening), this, [this] { markError(); },
            Qt::DirectConnection);
    connect(
            this, &Comic::crcErrorFound, this, [this] { markError(); }, Qt::DirectConnection);
}

// The derived part is already gone here, so a kind whose process() uses its own members must wait
// in its own destructor too.
Comic::~Comic()
{
    waitForProcessToEnd();
    emit destroyed();
}

Comic::ProcessRun::ProcessRun(Comic &comic)
    : m_state(comic.m_processState)
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->thread = QThread::currentThreadId();
}

// Touches only the shared state, since the comic may have been deleted during the run. The lock is
// released at the end of this body, before m_state lets go of the mutex.
Comic::ProcessRun::~ProcessRun()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->thread = nullptr;
    m_state->ended.notify_all();
}

void Comic::deleteAfterThread(QThread *worker)
{
    if (!worker || worker == QThread::currentThread()) {
        deleteLater();
        return;
    }
    // Whoever claims the comic first deletes it: the ending thread, inside
    // finished() (its own deferred deletes are sent right after it), or this
    // thread when the worker had ended already.
    auto claimed = std::make_shared<std::atomic_bool>(false);
    // Connecting before isFinished() is asked leaves no gap: a worker that ends in between is met
    // by the slot, by the check below or by both, and exchange(true) lets only one of them delete.
    connect(
            worker, &QThread::finished, this,
            [this, claimed] {
                if (!claimed->exchange(true))
                    deleteLater();
            },
            Qt::DirectConnection);
    if (!worker->isFinished() || claimed->exchange(true))
        return;
    // The worker is ending or has ended: once it is gone, nothing reads the
    // comic there any more, and a comic left on it has no loop to delete it.
    worker->wait();
    if (thread() == QThread::currentThread())
        deleteLater();
    else
        delete this;
}

// Returns at once when no run is active. The running thread is let through because it would
// otherwise wait for its own run to end, for instance when a slot called from process() deletes
// the comic.
void Comic::waitForProcessToEnd()
{
    ProcessState &state = *m_processState;
    std::unique_lock<std::mutex> lock(state.mutex);
    const Qt::HANDLE self = QThread::currentThreadId();
    state.ended.wait(lock, [&state, self] { return state.thread == nullptr || state.thread == self; });
}

// A kind that does not override this refuses a library record by its return value alone; no error
// signal is sent.
bool Comic::load(const QString &, const ComicReadingState &)
{
    return false;
}

bool Comic::loadFileWithReadingState(const QString &path, const ComicReadingState &state)
{
    if (!QFileInfo::exists(path)) {
        moveToMainThread();
        emit errorOpening();
        return false;
    }
    // The library counts pages from 1 and the comic from 0: 5 becomes 4, and both 1 and 0 become
    // 0. The upper end is checked later by decideFirstPage(), once the page count is known.
    const int lastPage = std::max(0, state.currentPage - 1);
    if (bookmarks()->restore({ state.bookmark1, state.bookmark2, state.bookmark3 }, lastPage))
        emit bookmarksUpdated();
    m_firstPage = lastPage;
    m_path = QDir::cleanPath(path);
    return true;
}

QStringList Comic::supportedImageSuffixes()
{
    // Asked for every comic a scan reads, by every worker at once: Qt's own
    // answer walks every plug-in's metadata under the plug-in loader's one
    // lock. It changes only with the plug-in folders.
    static QMutex mutex;
    static std::optional<QStringList> knownPaths;
    static QStringList suffixes;
    const QStringList paths = QCoreApplication::libraryPaths();
    const QMutexLocker locker(&mutex);
    // knownPaths starts without a value, which differs even from an empty list, so the first call
    // always fills the suffixes.
    if (knownPaths != paths) {
        suffixes.clear();
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const QByteArray &format : formats)
            suffixes.append(QString::fromLocal8Bit(format));
        knownPaths = paths;
    }
    return suffixes;
}

QStringList Comic::supportedImageNameFilters()
{
    QStringList filters;
    for (const QString &suffix : supportedImageSuffixes())
        filters.append(QStringLiteral("*.") + suffix);
    return filters;
}

// The acquire pairs with the release in setPageLoaded(): whoever reads true also sees the bytes
// stored before it. Before resetPages() the count is 0, so the missing flag array is not touched.
bool Comic::isPageLoaded(int page) const
{
    if (page < 0 || page >= pageCount())
        return false;
    return m_loadedFlags[size_t(page)].load(std::memory_order_acquire);
}

QByteArray Comic::page(int page) const
{
    if (page < 0 || page >= pageCount())
        return QByteArray();
    return m_pages[size_t(page)];
}

void Comic::loadFinished()
{
    emit imagesLoaded();
}

QImage Comic::decodePreview(int index) const
{
    if (!isPageLoaded(index))
        return QImage();
    return decodePageImage(page(index), bookmarkImageBound());
}

// A page that has not arrived is bookmarked with a null image; updateBookmarkImage() supplies the
// preview on arrival, unless previews are turned off.
void Comic::setBookmark(int index)
{
    m_bookmarks->addBookmark(index, decodePreview(index));
    emit bookmarksUpdated();
}

void Comic::removeBookmark(int index)
{
    m_bookmarks->removeBookmark(index);
    emit bookmarksUpdated();
}

// The last page must be set first, because save() writes what the bookmarks hold. For a comic with
// a null key only the memory changes.
void Comic::saveBookmarks()
{
    const int index = currentIndex();
    m_bookmarks->setLastPage(index, decodePreview(index));
    m_bookmarks->save();
}

void Comic::checkIsBookmark(int index)
{
    emit isBookmark(m_bookmarks->isBookmarked(index));
}

// Runs on the thread that delivers the page, so the cheap checks come first and only a bookmarked
// or last page costs a decode. One preview serves both roles.
void Comic::updateBookmarkImage(int index)
{
    if (!m_makesBookmarkImages)
        return;
    const bool bookmarked = m_bookmarks->isBookmarked(index);
    const bool lastPage = m_bookmarks->lastPage() == index;
    if (!bookmarked && !lastPage)
        return;
    const QImage preview = decodePreview(index);
    if (bookmarked) {
        m_bookmarks->addBookmark(index, preview);
        emit bookmarksUpdated();
    }
    if (lastPage) {
        m_bookmarks->setLastPage(index, preview);
        emit bookmarksUpdated();
    }
}

void Comic::setPageLoaded(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    m_loadedFlags[size_t(page)].store(true, std::memory_order_release);
}

// Only raises the flag and tells listeners; it does not wait for process(). The flag is set first,
// so a slot called directly already finds isInvalidated() true.
void Comic::invalidate()
{
    m_invalidated.store(true, std::memory_order_release);
    emit invalidated();
}

void Comic::process() { }

// The count drops to 0 while the lists are replaced and is published last, so a reader that gets
// 20 from pageCount() finds 20 page slots and 20 flags.
void Comic::resetPages(int count)
{
    m_pageCount.store(0, std::memory_order_release);
    m_pages.assign(size_t(count), QByteArray());
    m_heldBytes.store(0, std::memory_order_relaxed);
    m_loadedFlags = std::make_unique<std::atomic<bool>[]>(size_t(count));
    for (int i = 0; i < count; ++i)
        m_loadedFlags[size_t(i)].store(false, std::memory_order_relaxed);
    m_pageCount.store(count, std::memory_order_release);
}

void Comic::deliverPage(int page, const QByteArray &bytes, InflatedBytesBudget::Share *room)
{
    if (page < 0 || page >= pageCount())
        return;
    // Admission may block here. A refused page leaves the count of held bytes unchanged and room
    // still with the caller.
    if (m_pageAdmission && !m_pageAdmission(page, bytes.size()))
        return;
    if (room)
        room->release();
    // Only the difference is added, so a page delivered twice is counted once: 300 bytes replaced
    // by 200 adds -100.
    const qint64 previous = m_pages[size_t(page)].size();
    m_pages[size_t(page)] = bytes;
    m_heldBytes.fetch_add(bytes.size() - previous, std::memory_order_relaxed);
    // The bytes must be in place before this signal, which sets the loaded flag; direct listeners
    // of the second signal therefore find the page loaded.
    emit imageLoaded(page);
    emit imageLoaded(page, bytes);
}

// With 20 pages, a first page of -1 and a stored last page of 7 give 7, while a first page of 25
// gives 0. A count of 0 also gives 0.
int Comic::decideFirstPage(int count)
{
    int first = m_firstPage;
    if (first == -1)
        first = m_bookmarks->lastPage();
    if (first < 0 || first >= count)
        first = 0;
    m_firstPage = first;
    setCurrentIndex(first);
    return first;
}

// Repeating the call does no harm: once the comic is on the main thread, one of the checks returns
// early.
void Comic::moveToMainThread()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || thread() != QThread::currentThread() || thread() == application->thread())
        return;
    moveToThread(application->thread());
}

// The finished flag is released after the last page, so a reader that sees it also sees every
// loaded flag set before. After the move only local variables are used. The worker is compared
// with the main thread because quit() there would end the application's own event loop.
void Comic::finishLoading()
{
    m_finishedLoading.store(true, std::memory_order_release);
    QThread *worker = QThread::currentThread();
    moveToMainThread();
    QCoreApplication *application = QCoreApplication::instance();
    // An owner that connected only some signals to its thread's quit() (the
    // HTTP server does not connect invalidated()) still gets its thread back.
    if (application && worker != application->thread())
        worker->quit();
}
