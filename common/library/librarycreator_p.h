#pragma once

// What the library creator's files share and nothing else includes: the
// windows of new files whose archives the worker threads read ahead of the
// walk, and the hash batches that start them.

#include "library/comichash.h"
#include "library/librarycreator.h"

#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace LibraryCreatorDetail {

inline QString errorText(const QSqlError &error)
{
    return error.databaseText() + QStringLiteral("-") + error.driverText();
}

// Ahead of the archive reads already queued: the next window's hashes must
// not wait for the reads of the windows before it.
constexpr int hashPriority = 1;
constexpr int readPriority = 0;

// Work on the items 0 .. count - 1 of a window, done by the pool's threads
// as they come free and, for hashes, by the creator when it needs the
// results before they are all done. Each thread of the batch is queued
// with start(), never tryStart(): a batch that finds the pool busy still
// gets every thread that frees up, where a QtConcurrent map on a busy pool
// would run on the one thread it started with. A thread that starts late
// finds nothing left and holds nothing but the batch.
class PoolBatch
{
public:
    using Work = std::function<void(qsizetype)>;

    PoolBatch(qsizetype count, Work work)
        : m_count(count)
        , m_work(std::move(work))
    {
    }

    static std::shared_ptr<PoolBatch> start(qsizetype count, int priority, Work work)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = int(std::min<qsizetype>(count, pool->maxThreadCount()));
        auto batch = std::make_shared<PoolBatch>(count, std::move(work));
        for (int i = 0; i < threads; ++i)
            pool->start([batch] { batch->work(); }, priority);
        return batch;
    }

    bool isDone() const { return m_done == m_count; }

    // Takes this thread's share of what is left, then waits for the rest.
    void finish()
    {
        work();
        waitForAll();
    }

    // Waits for the pool's threads to do it all. For work that decodes
    // images: on a thread outside Qt's pool, the toolkit splits a large
    // scale or conversion over that pool and waits behind every read queued
    // there, and the whole scan waits with it; on the pool's own threads it
    // runs at once, on the thread that asks.
    void waitForAll()
    {
        QMutexLocker locker(&m_mutex);
        while (m_done < m_count)
            m_allDone.wait(&m_mutex);
    }

    // Starts no further item and waits for those under way, so that what
    // the work refers to may go.
    void abandon()
    {
        m_abandoned = true;
        const qsizetype taken = std::min(m_next.exchange(m_count), m_count);
        QMutexLocker locker(&m_mutex);
        while (m_done < taken)
            m_allDone.wait(&m_mutex);
    }

private:
    void work()
    {
        for (qsizetype i = m_next++; i < m_count; i = m_next++) {
            m_work(i);
            // Counted outside the lock: fifteen threads finishing small
            // comics queued on it. A waiter checks the count under the lock,
            // so the wake below cannot come before it waits.
            if (++m_done == m_count || m_abandoned) {
                const QMutexLocker locker(&m_mutex);
                m_allDone.wakeAll();
            }
        }
    }

    const qsizetype m_count;
    const Work m_work;
    std::atomic<qsizetype> m_next { 0 };
    std::atomic_bool m_abandoned { false };
    QMutex m_mutex;
    QWaitCondition m_allDone;
    std::atomic<qsizetype> m_done { 0 };
};

} // namespace LibraryCreatorDetail

// One window of new files: their hashes, computed as soon as the window is
// collected; the lookups, taken in window order once the hashes are there;
// and the archive reads the worker threads run meanwhile. The batches write
// into the window, each item into its own element.
struct LibraryCreator::ComicWindow
{
    struct Job
    {
        qsizetype comic = 0;
        QString path;
        QString cover;
        int coverPage = 1;
        Extraction result;
    };

    ComicWindow() = default;
    ComicWindow(const ComicWindow &) = delete;
    ComicWindow &operator=(const ComicWindow &) = delete;
    // The hashes and the jobs are the workers' until they are done.
    ~ComicWindow()
    {
        if (hashing)
            hashing->abandon();
        if (reading)
            reading->abandon();
    }

    QList<QueuedComic> comics;
    std::vector<QString> fileHashes;
    std::shared_ptr<LibraryCreatorDetail::PoolBatch> hashing;
    bool readingStarted = false;
    QList<Prefetched> prefetched;
    QSet<QString> hashes;
    std::vector<Job> jobs;
    std::shared_ptr<LibraryCreatorDetail::PoolBatch> reading;
};
