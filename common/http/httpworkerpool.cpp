/*
 * Hands jobs to threads that each run an event loop, making threads on demand and ending idle ones
 * from a timer. run() gives a job to an idle worker, starts a new one below the limit, or puts the
 * job in the waiting queue. startJob() posts it to the worker's context object; when it returns,
 * jobFinished() on that same thread takes the next waiting job or marks the worker idle. One mutex
 * guards the worker list, the queue, the busy count and the workers' idle state, and is not held
 * while a job runs, so a job may itself call run().
 */
#include "http/httpworkerpool.h"

#include "log/logger.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <malloc.h>

namespace {

// How long closing the pool waits for the jobs in progress.
constexpr int stopWaitMs = 5000;

} // namespace

// A thread with the object that receives its jobs. busy and idleSince are read and written under
// the pool's mutex; idleSince is started when the worker first falls idle, and until then busy is
// true.
struct HttpWorkerPool::Worker
{
    QThread *thread = nullptr;
    QObject *context = nullptr; // lives on thread; jobs are queued to it
    bool busy = false;
    QElapsedTimer idleSince;
};

// The limits are clamped: with maxThreads 0 no worker could be made and every job would wait for
// ever, so at least one is allowed.
HttpWorkerPool::HttpWorkerPool(int minThreads, int maxThreads, int cleanupIntervalMs, QObject *parent,
                               std::function<void()> threadStarted, std::function<void()> threadFinished)
    : QObject(parent)
    , m_minThreads(qMax(0, minThreads))
    , m_maxThreads(qMax(1, maxThreads))
    , m_cleanupIntervalMs(qMax(1, cleanupIntervalMs))
    , m_threadStarted(std::move(threadStarted))
    , m_threadFinished(std::move(threadFinished))
    , m_cleanupTimer(new QTimer(this))
{
    connect(m_cleanupTimer, &QTimer::timeout, this, &HttpWorkerPool::cleanup);
    m_cleanupTimer->start(m_cleanupIntervalMs);
}

HttpWorkerPool::~HttpWorkerPool()
{
    m_cleanupTimer->stop();
    QList<Worker *> workers;
    {
        QMutexLocker locker(&m_mutex);
        // Set together with emptying the queue, under the lock: from here run() drops new jobs and
        // jobFinished() starts none.
        m_stopping = true;
        m_waiting.clear();
        workers.swap(m_workers);
    }
    // All are asked first, so the waits overlap.
    for (Worker *worker : std::as_const(workers))
        worker->thread->quit();
    // One deadline for all workers, not one each: if the first takes 3000 ms to end, the others
    // have 2000 ms left.
    QDeadlineTimer deadline(stopWaitMs);
    for (Worker *worker : std::as_const(workers)) {
        if (worker->thread->wait(deadline)) {
            // The context belongs to the worker's thread, so it is deleted from here only once
            // that thread has ended.
            delete worker->context;
            delete worker->thread;
            delete worker;
        } else {
            // Its job still runs (perhaps waiting for this very thread);
            // deleting it would pull the thread from under that job.
            QLOG_WARN() << "HttpWorkerPool: a request handler did not end in time and is left running";
        }
    }
}

void HttpWorkerPool::run(std::function<void()> job)
{
    Worker *chosen = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        if (m_stopping)
            return;
        // The search starts at the front and cleanup() ends workers from the back, so under light
        // load the later ones stay idle long enough to be ended.
        for (Worker *worker : std::as_const(m_workers)) {
            if (!worker->busy) {
                chosen = worker;
                break;
            }
        }
        if (!chosen && m_workers.size() < m_maxThreads) {
            chosen = new Worker;
            chosen->thread = new QThread;
            chosen->thread->setObjectName(QStringLiteral("HttpRequestHandler"));
            chosen->context = new QObject;
            chosen->context->moveToThread(chosen->thread);
            // Direct: both signals are sent from the pool's thread itself.
            if (m_threadStarted)
                connect(chosen->thread, &QThread::started, chosen->context, m_threadStarted, Qt::DirectConnection);
            if (m_threadFinished)
                connect(chosen->thread, &QThread::finished, chosen->context, m_threadFinished, Qt::DirectConnection);
            chosen->thread->start();
            m_workers.append(chosen);
        }
        if (!chosen) {
            m_waiting.push_back(std::move(job));
            return;
        }
        // Marked under the same lock as the choice, so two calls of run() cannot pick the same
        // worker.
        chosen->busy = true;
        ++m_busy;
    }
    startJob(chosen, std::move(job));
}

void HttpWorkerPool::startJob(Worker *worker, std::function<void()> job)
{
    QMetaObject::invokeMethod(
            worker->context,
            [this, worker, job = std::move(job)] {
                job();
                jobFinished(worker);
            },
            Qt::QueuedConnection);
}

void HttpWorkerPool::jobFinished(Worker *worker)
{
    std::function<void()> next;
    {
        QMutexLocker locker(&m_mutex);
        // A worker that goes on to a waiting job stays busy, so m_busy does not change and run()
        // cannot choose it in between.
        if (!m_waiting.empty() && !m_stopping) {
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
        } else {
            worker->busy = false;
            worker->idleSince.start();
            --m_busy;
            return;
        }
    }
    // Queued rather than run here, so the thread's event loop turns between
    // two jobs.
    startJob(worker, std::move(next));
}

int HttpWorkerPool::threadCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_workers.size());
}

int HttpWorkerPool::busyCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_busy;
}

void HttpWorkerPool::cleanup()
{
    QList<Worker *> ending;
    {
        QMutexLocker locker(&m_mutex);
        // With 10 workers and a minimum of 4, at most 6 end in one pass; at or below the minimum
        // the loop does not run.
        qsizetype spare = m_workers.size() - m_minThreads;
        for (qsizetype i = m_workers.size() - 1; i >= 0 && spare > 0; --i) {
            Worker *worker = m_workers.at(i);
            if (worker->busy || worker->idleSince.elapsed() < m_cleanupIntervalMs)
                continue;
            ending.append(worker);
            m_workers.removeAt(i);
            --spare;
        }
    }
    if (ending.isEmpty())
        return;
    // These workers are already out of the list, so no new job can reach them. Ending them outside
    // the lock keeps run() and jobFinished() from waiting for it.
    for (Worker *worker : std::as_const(ending))
        worker->thread->quit();
    for (Worker *worker : std::as_const(ending)) {
        worker->thread->wait();
        delete worker->context;
        delete worker->thread;
        delete worker;
    }
    // A burst leaves freed memory in the arenas of the threads that served
    // it; without this the process keeps it resident.
    malloc_trim(0);
}
