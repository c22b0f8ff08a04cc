#include "api/sessioncomic.h"

#include "api/opencomicbudget.h"
#include "comic/comic.h"
#include "comic/comicfactory.h"
#include "comic/filecomic.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

struct LiveComics
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0; // guarded by mutex
};

// Never destroyed: comics may end while the program's statics are torn down.
LiveComics &liveComics()
{
    static LiveComics *live = new LiveComics;
    return *live;
}

void countComic(int delta)
{
    LiveComics &live = liveComics();
    const std::lock_guard<std::mutex> lock(live.mutex);
    live.count += delta;
    live.changed.notify_all();
}

// What the comic's thread and the shares agree on; whoever comes second of
// "process() returned" and "the last share went" deletes the comic.
struct ComicRun
{
    std::mutex mutex;
    bool processEnded = false; // guarded by mutex
    bool released = false; // guarded by mutex
    std::promise<Comic *> made;
};

void deleteComic(Comic *comic)
{
    OpenComicBudget::instance().forget(comic);
    delete comic;
    countComic(-1);
}

void runComic(const std::shared_ptr<ComicRun> &run, const QString &filePath, int firstPage)
{
    Comic *comic = createComic(filePath);
    if (comic) {
        countComic(1);
        comic->setMakesBookmarkImages(false);
        // Stored pages then go out from the archive's pages in the page cache.
        if (auto *fileComic = qobject_cast<FileComic *>(comic))
            fileComic->setNotesPageFileRanges(true);
        // Pages take room in the budget before they are kept; a comic let go
        // stops waiting for room.
        comic->setPageAdmission(
                [comic](int, qint64 bytes) { return OpenComicBudget::instance().admitPage(comic, bytes); });
        QObject::connect(
                comic, &Comic::invalidated, comic, [] { OpenComicBudget::instance().wakeWaiters(); },
                Qt::DirectConnection);
        QObject::connect(
                comic, qOverload<int>(&Comic::imageLoaded), comic,
                [comic](int page) { OpenComicBudget::instance().pageStored(comic, page); }, Qt::DirectConnection);
        if (!comic->load(filePath, firstPage)) {
            deleteComic(comic);
            comic = nullptr;
        }
    }
    run->made.set_value(comic);
    if (!comic)
        return;

    comic->process();

    // Every kind but a PDF that failed to open is back on the main thread
    // now; this one too, so that no comic keeps a thread that has ended.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        if (comic->thread() == QThread::currentThread())
            comic->moveToThread(application->thread());
    }
    std::unique_lock<std::mutex> lock(run->mutex);
    run->processEnded = true;
    const bool released = run->released;
    lock.unlock();
    if (released)
        deleteComic(comic);
}

} // namespace

std::shared_ptr<Comic> openComicOnOwnThread(const QString &filePath, int firstPage)
{
    auto run = std::make_shared<ComicRun>();
    std::future<Comic *> made = run->made.get_future();
    std::thread(runComic, run, filePath, firstPage).detach();
    Comic *comic = made.get();
    if (!comic)
        return nullptr;
    return std::shared_ptr<Comic>(comic, [run](Comic *released) {
        // Its pages leave the budget now, even while extraction winds down.
        OpenComicBudget::instance().forget(released);
        released->invalidate();
        std::unique_lock<std::mutex> lock(run->mutex);
        run->released = true;
        const bool ended = run->processEnded;
        lock.unlock();
        if (ended)
            deleteComic(released);
    });
}

int liveSessionComics()
{
    LiveComics &live = liveComics();
    const std::lock_guard<std::mutex> lock(live.mutex);
    return live.count;
}

bool waitForSessionComics(int timeoutMs)
{
    LiveComics &live = liveComics();
    std::unique_lock<std::mutex> lock(live.mutex);
    return live.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&live] { return live.count == 0; });
}
