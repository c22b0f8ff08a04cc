#pragma once

#include "util/sharebudget.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

class Bookmarks;

// The reading state a library keeps for a comic: its last page (from 1) and
// three bookmarks (-1 for none), as a comic of a library starts with them.
struct ComicReadingState
{
    int currentPage = 1;
    int bookmark1 = -1;
    int bookmark2 = -1;
    int bookmark3 = -1;
};

// One opened comic whose pages are delivered, in reading order, as the raw
// bytes of each page image (PDF pages as JPEG), filled one by one by
// process() on a thread of the comic's own.
//
// How an owner runs a comic (the HTTP server and the viewer do this):
//  1. create it with createComic() on the owner's thread;
//  2. create a QThread, move the comic to it, connect errorOpening(),
//     errorOpening(QString) and imagesLoaded() to the thread's quit(), the
//     thread's started() to process() and its finished() to its deleteLater();
//  3. call one of the load() functions and start the thread;
//  4. to stop early call invalidate(); let go of the comic with
//     deleteAfterThread(thread), never with a plain delete or deleteLater()
//     while that thread may still run.
//
// Every way out of process() moves the comic back to the application's main
// thread before its last signal and ends the thread that ran it, so a comic
// that fails, is invalidated or finishes can always be deleted there.
//
// Reading from other threads: pageCount(), isPageLoaded(), page(),
// hasError(), isLoaded(), isInvalidated(), hasFinishedLoading() and
// currentIndex() may be called from any thread while process() runs. The
// page list is sized once before the page count is published, a page's bytes
// are stored before its loaded flag is set, and the finished flag is set
// after the last page: read the finished flag, then the count, then the
// loaded flag, then the bytes.
class Comic : public QObject
{
    Q_OBJECT

public:
    Comic();
    ~Comic() override;

    // Prepares the comic for a file or folder; atPage is the page to open at
    // (-1: the last page read, from the bookmarks). Reads the disk.
    virtual bool load(const QString &path, int atPage) = 0;
    // Prepares a comic of a library; the first page and the bookmarks come
    // from the library's reading state. Only archive and PDF comics accept it.
    virtual bool load(const QString &path, const ComicReadingState &state);
    // The same for a library record (a ComicDB or anything with an info
    // member holding currentPage and bookmark1 to bookmark3).
    template<typename Record>
    requires requires(const Record &record)
    {
        record.info.currentPage;
        record.info.bookmark1;
        record.info.bookmark2;
        record.info.bookmark3;
    }
    bool load(const QString &path, const Record &record)
    {
        return load(path,
                    ComicReadingState { int(record.info.currentPage), int(record.info.bookmark1),
                                        int(record.info.bookmark2), int(record.info.bookmark3) });
    }

    // The image suffixes (without "*.") and name filters the image reader
    // can decode right now.
    static QStringList supportedImageSuffixes();
    static QStringList supportedImageNameFilters();

    // 0 until the page list is known.
    int pageCount() const { return m_pageCount.load(std::memory_order_acquire); }
    bool isPageLoaded(int page) const;
    // The page's bytes; only meaningful once isPageLoaded(page).
    QByteArray page(int page) const;
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    bool hasError() const { return m_error.load(std::memory_order_acquire); }
    bool isInvalidated() const { return m_invalidated.load(std::memory_order_acquire); }
    // process() has ended: every page that was going to arrive has arrived,
    // so a page not loaded now never will be.
    bool hasFinishedLoading() const { return m_finishedLoading.load(std::memory_order_acquire); }
    int currentIndex() const { return m_currentIndex.load(std::memory_order_relaxed); }
    void setCurrentIndex(int index) { m_currentIndex.store(index, std::memory_order_relaxed); }
    QString path() const { return m_path; }
    int firstPage() const { return m_firstPage; }
    Bookmarks *bookmarks() const { return m_bookmarks.get(); }
    // The bytes of the pages stored so far; any thread.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }
    // Whether arriving pages refresh the bookmark and last-page previews
    // (true by default; an owner that never shows them, like the server,
    // turns it off before process() runs). Previews are decoded small.
    void setMakesBookmarkImages(bool makes) { m_makesBookmarkImages = makes; }
    // Asked on the comic's thread before each page's bytes are stored; it may
    // wait for room. A page it refuses is not stored (and not loaded). Set
    // before process() runs; none by default.
    using PageAdmission = std::function<bool(int page, qint64 bytes)>;
    void setPageAdmission(PageAdmission admission) { m_pageAdmission = std::move(admission); }
    // The largest preview of a bookmarked or last page.
    static QSize bookmarkImageBound() { return QSize(704, 1080); }

    // Deletes the comic once `worker`, the thread its process() runs or ran
    // on, has ended (at once when there is none). Qt 6.4 completes the move
    // to a thread that had not started only when that thread enters its
    // event loop, and reads the object then; process() runs before that loop
    // and hands the comic back to the main thread, so a comic deleted there
    // as soon as process() returns can be read after it was freed. Call it
    // on the owner's thread, at most once.
    void deleteAfterThread(QThread *worker);

signals:
    void invalidated();
    void destroyed();
    void imagesLoaded();
    void imageLoaded(int index);
    void imageLoaded(int index, const QByteArray &image);
    void pageChanged(int index);
    void openAt(int index);
    void numPages(unsigned int numPages);
    void errorOpening();
    void errorOpening(const QString &message);
    void crcErrorFound(const QString &message);
    void pageFailed(int index);
    void isBookmark(bool bookmarked);
    void bookmarksUpdated();

public slots:
    void loadFinished();
    void setBookmark(int index);
    void removeBookmark(int index);
    // Writes the disk.
    void saveBookmarks();
    void checkIsBookmark(int index);
    void updateBookmarkImage(int index);
    void setPageLoaded(int page);
    void invalidate();
    // The loading work; runs once, on the comic's own thread.
    virtual void process();

protected:
    // The library-record load shared by file-backed comics: checks the file,
    // restores the bookmarks and opens at the page after the last one read.
    bool loadFileWithReadingState(const QString &path, const ComicReadingState &state);
    // Sizes the page list and the loaded flags (all empty, all false) and
    // publishes the page count. Only before the first page is stored.
    void resetPages(int count);
    // Stores a page's bytes, once admitted, then emits imageLoaded(page)
    // (which sets its loaded flag) and imageLoaded(page, bytes). room, the
    // bytes' share of the inflate budget, is held while admission waits and
    // given back before they are stored.
    void deliverPage(int page, const QByteArray &bytes, InflatedBytesBudget::Share *room = nullptr);
    // The first page once the count is known: -1 becomes the bookmarks' last
    // page, anything out of range 0. Sets the current index.
    int decideFirstPage(int count);
    // Moves the comic back to the main thread when it is on the calling
    // thread; a comic can only be pushed away by its own thread.
    void moveToMainThread();
    // Ends the loading: marks it finished, moves back to the main thread, and
    // the thread that ran process() stops once the current slot returns.
    // Called on every way out of process(), after the last page.
    void finishLoading();
    void setLoaded() { m_loaded.store(true, std::memory_order_release); }

    // Held by process() for its whole run. An owner's deferred delete follows
    // the comic to the main thread the moment process() moves it back there,
    // while process() is still running on the comic's thread; so the
    // destructor of every comic kind first waits for process() to return.
    // The state lives apart from the comic, so that a comic deleted on the
    // thread running process() (by a slot called from it) is not touched
    // again when the run ends.
    struct ProcessState
    {
        std::mutex mutex;
        std::condition_variable ended;
        Qt::HANDLE thread = nullptr; // guarded by mutex
    };
    class ProcessRun
    {
    public:
        explicit ProcessRun(Comic &comic);
        ~ProcessRun();
        ProcessRun(const ProcessRun &) = delete;
        ProcessRun &operator=(const ProcessRun &) = delete;

    private:
        std::shared_ptr<ProcessState> m_state;
    };
    // Blocks while another thread runs process(); never for the thread
    // running it.
    void waitForProcessToEnd();

    QString m_path;
    int m_firstPage = -1;

private:
    QImage decodePreview(int index) const;
    void markError() { m_error.store(true, std::memory_order_release); }

    std::vector<QByteArray> m_pages;
    std::unique_ptr<std::atomic<bool>[]> m_loadedFlags;
    std::atomic<int> m_pageCount { 0 };
    std::atomic<qint64> m_heldBytes { 0 };
    bool m_makesBookmarkImages = true;
    PageAdmission m_pageAdmission;
    std::atomic<int> m_currentIndex { 0 };
    std::atomic<bool> m_loaded { false };
    std::atomic<bool> m_invalidated { false };
    std::atomic<bool> m_finishedLoading { false };
    std::atomic<bool> m_error { false };
    std::unique_ptr<Bookmarks> m_bookmarks;
    std::shared_ptr<ProcessState> m_processState = std::make_shared<ProcessState>();
};
