#include "api/sessioncomic.h"

#include "api/opencomicbudget.h"
#include "comic/comic.h"
#include "comic/comicfactory.h"
#include "comic/filecomic.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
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

// What the comic's run and the shares agree on; whoever comes second of
// "process() returned" and "the last share went" deletes the comic.
struct ComicRun
{
    std::mutex mutex;
    bool processEnded = false; // guarded by mutex
    bool released = false; // guarded by mutex
    // Only on the thread running the comic.
    bool gaveUpThread = false;
};

void deleteComic(Comic *comic)
{
    OpenComicBudget::instance().forget(comic);
    delete comic;
    countComic(-1);
}

// The threads that extract session comics, at most a few at a time: each
// extraction holds an archive reader or a PDF document, its open file and a
// thread while it runs, so a client inventing sessions by the thousand must
// not start them all at once. The others wait in order and hold nothing but
// their comic. A thread ends once nothing waits. Never destroyed: comics may
// end while the program's statics are torn down.
class ComicRunQueue
{
public:
    static ComicRunQueue &instance()
    {
        static ComicRunQueue *queue = new ComicRunQueue;
        return *queue;
    }

    // A run returns whether it gave up its thread for one that waits.
    void post(std::function<bool()> run)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_runs.push_back(std::move(run));
            if (m_workers < sessionComicThreadLimit()) {
                ++m_workers;
                ++m_starting;
                std::thread([this] { work(); }).detach();
                return;
            }
        }
        // Every thread is taken: those waiting for room look again.
        OpenComicBudget::instance().wakeWaiters();
    }

    // A run waiting for room may give its thread up while more runs wait
    // than threads are being given up for them; true claims one.
    bool claimThread()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Runs a thread just started for are not waiting.
        if (qsizetype(m_runs.size()) - m_starting <= m_givingUp)
            return false;
        ++m_givingUp;
        return true;
    }
    void keepThread()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_givingUp;
    }

private:
    void work()
    {
        bool started = false;
        bool gaveUp = false;
        for (;;) {
            std::function<bool()> run;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!started) {
                    started = true;
                    --m_starting;
                }
                // The thread given up goes to the run that waited for it.
                if (gaveUp)
                    --m_givingUp;
                if (m_runs.empty()) {
                    --m_workers;
                    return;
                }
                run = std::move(m_runs.front());
                m_runs.pop_front();
            }
            gaveUp = run();
        }
    }

    std::mutex m_mutex;
    std::deque<std::function<bool()>> m_runs; // guarded by m_mutex
    int m_workers = 0; // guarded by m_mutex
    // Threads started that have not looked for a run yet, and runs waiting
    // for a thread that one waiting for room is giving up.
    qsizetype m_starting = 0; // guarded by m_mutex
    qsizetype m_givingUp = 0; // guarded by m_mutex
};

// An extraction waiting for room holds its thread, its reader and its open
// file; one whose comic no request uses lets the comic go (its slot opens it
// again on the next page request) so that a comic queued behind it runs.
bool giveUpThread(ComicRun &run, const Comic *comic)
{
    ComicRunQueue &queue = ComicRunQueue::instance();
    if (!queue.claimThread())
        return false;
    if (OpenComicBudget::instance().letGoIfIdle(comic)) {
        run.gaveUpThread = true;
        return true;
    }
    queue.keepThread();
    return false;
}

bool runComic(const std::shared_ptr<ComicRun> &run, Comic *comic)
{
    // Made on the opener's thread and left without a thread there: pulled
    // in here, it lives on the thread that runs it, as a comic made there.
    comic->moveToThread(QThread::currentThread());
    // One let go before its turn came has nothing to extract for.
    if (!comic->isInvalidated())
        comic->process();

    // Every kind but a PDF that failed to open is back on the main thread
    // now; this one too, so that no comic stays on a thread that goes on to
    // run other comics or ends.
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
    return run->gaveUpThread;
}

} // namespace

int sessionComicThreadLimit()
{
    static const int limit = std::clamp(2 * QThread::idealThreadCount(), 4, 32);
    return limit;
}

std::shared_ptr<Comic> openSessionComic(const QString &filePath, int firstPage)
{
    Comic *comic = createComic(filePath);
    if (!comic)
        return nullptr;
    countComic(1);
    comic->setMakesBookmarkImages(false);
    // Stored pages then go out from the archive's pages in the page cache.
    if (auto *fileComic = qobject_cast<FileComic *>(comic))
        fileComic->setNotesPageFileRanges(true);
    // Pages take room in the budget before they are kept; a comic let go
    // stops waiting for room.
    auto run = std::make_shared<ComicRun>();
    comic->setPageAdmission([comic, run = run.get()](int, qint64 bytes) {
        return OpenComicBudget::instance().admitPage(comic, bytes, [comic, run] { return giveUpThread(*run, comic); });
    });
    QObject::connect(
            comic, &Comic::invalidated, comic, [] { OpenComicBudget::instance().wakeWaiters(); }, Qt::DirectConnection);
    QObject::connect(
            comic, qOverload<int>(&Comic::imageLoaded), comic,
            [comic](int page) { OpenComicBudget::instance().pageStored(comic, page); }, Qt::DirectConnection);
    if (!comic->load(filePath, firstPage)) {
        deleteComic(comic);
        return nullptr;
    }
    // No thread until its run takes it: nothing of the opener's thread (its
    // events, its end) reaches the comic meanwhile.
    comic->moveToThread(nullptr);

    ComicRunQueue::instance().post([run, comic] { return runComic(run, comic); });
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
