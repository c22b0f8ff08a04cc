#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include <deque>
#include <functional>

class QThread;
class QTimer;

// The threads that run request handlers, apart from the threads that read
// and write connections. At most maxThreads jobs run at once; later ones wait
// in order for a free thread. Each thread runs an event loop between jobs, so
// what a handler leaves to it (deferred deletes, queued calls) is carried out
// as on any Qt thread. Up to minThreads threads are kept when idle; one idle
// for a whole cleanup interval beyond them ends.
//
// Made, cleaned up and destroyed on its owner's thread; run() may be called
// from any thread.
class HttpWorkerPool : public QObject
{
    Q_OBJECT

public:
    // threadStarted and threadFinished, when given, run on each thread of
    // the pool, before its first job and after its last.
    HttpWorkerPool(int minThreads, int maxThreads, int cleanupIntervalMs, QObject *parent = nullptr,
                   std::function<void()> threadStarted = {}, std::function<void()> threadFinished = {});
    // Runs no new job and waits up to stopWaitMs for every running one.
    ~HttpWorkerPool() override;

    void run(std::function<void()> job);

    int threadCount() const;
    int busyCount() const;

private:
    struct Worker;
    void startJob(Worker *worker, std::function<void()> job);
    void jobFinished(Worker *worker);
    void cleanup();

    const int m_minThreads;
    const int m_maxThreads;
    const int m_cleanupIntervalMs;
    const std::function<void()> m_threadStarted;
    const std::function<void()> m_threadFinished;
    mutable QMutex m_mutex;
    QList<Worker *> m_workers;
    std::deque<std::function<void()>> m_waiting;
    int m_busy = 0;
    bool m_stopping = false;
    QTimer *m_cleanupTimer;
};
