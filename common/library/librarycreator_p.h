#pragma once

// What the library creator's files share and nothing else includes: the
// windows of new files whose archives the worker threads read ahead of the
// walk, and the hash batches that start them.

#include "library/comichash.h"
#include "library/librarycreator.h"

#include <QFileInfo>
#include <QFuture>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace LibraryCreatorDetail {

inline QString errorText(const QSqlError &error)
{
    return error.databaseText() + QStringLiteral("-") + error.driverText();
}

// Ahead of the archive reads already queued: the next window's hashes must
// not wait for the reads of the windows before it.
constexpr int hashPriority = 1;

// The hashes of a window's files, computed by the pool's threads as they
// come free, ahead of the archive reads queued before them; the creator
// takes them when it comes to the window and, should they not all be done
// by then, takes its share of what is left. A thread that starts late finds
// nothing left and holds nothing but the batch.
class HashBatch
{
public:
    explicit HashBatch(QList<QFileInfo> files)
        : m_files(std::move(files))
        , m_hashes(m_files.size())
    {
    }

    static std::shared_ptr<HashBatch> start(QList<QFileInfo> files)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = int(std::min<qsizetype>(files.size(), pool->maxThreadCount()));
        auto batch = std::make_shared<HashBatch>(std::move(files));
        for (int i = 0; i < threads; ++i)
            pool->start([batch] { batch->work(); }, hashPriority);
        return batch;
    }

    bool isDone()
    {
        const QMutexLocker locker(&m_mutex);
        return m_done == m_files.size();
    }

    QList<QString> takeHashes()
    {
        work();
        QMutexLocker locker(&m_mutex);
        while (m_done < m_files.size())
            m_allDone.wait(&m_mutex);
        return m_hashes;
    }

private:
    void work()
    {
        for (qsizetype i = m_next++; i < m_files.size(); i = m_next++) {
            QString hash = comicHash(m_files.at(i));
            const QMutexLocker locker(&m_mutex);
            m_hashes[i] = std::move(hash);
            if (++m_done == m_files.size())
                m_allDone.wakeAll();
        }
    }

    const QList<QFileInfo> m_files;
    std::atomic<qsizetype> m_next { 0 };
    QMutex m_mutex;
    QWaitCondition m_allDone;
    QList<QString> m_hashes;
    qsizetype m_done = 0;
};

} // namespace LibraryCreatorDetail

// One window of new files: their hashes, computed as soon as the window is
// collected; the lookups, taken in window order once the hashes are there;
// and the archive reads the worker threads run meanwhile.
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
    // The jobs are the workers' until they are done.
    ~ComicWindow() { reading.waitForFinished(); }

    QList<QueuedComic> comics;
    std::shared_ptr<LibraryCreatorDetail::HashBatch> hashing;
    bool readingStarted = false;
    QList<Prefetched> prefetched;
    QSet<QString> hashes;
    QList<Job> jobs;
    QFuture<void> reading;
};
