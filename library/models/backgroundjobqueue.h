#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// First-in-first-out jobs on one standard thread of the queue's own. Jobs
// never run two at once; the mutex is never held while one runs. The
// destructor stops the worker after the running job and drops the rest.
class BackgroundJobQueue
{
public:
    using Job = std::function<void()>;

    BackgroundJobQueue();
    // Never called from the worker thread itself.
    ~BackgroundJobQueue();

    BackgroundJobQueue(const BackgroundJobQueue &) = delete;
    BackgroundJobQueue &operator=(const BackgroundJobQueue &) = delete;

    void enqueue(Job job);
    // Drops the jobs that have not started (their captures are freed outside
    // the lock) and returns how many; a running job is not affected.
    std::size_t cancelPending();
    // True once the destructor has begun; a long job may end early on it.
    bool stopRequested();

private:
    void workerLoop();

    std::vector<std::thread> workers;
    std::deque<Job> jobs;
    std::mutex mutex;
    std::condition_variable jobAvailable;
    bool stopping = false;
};
