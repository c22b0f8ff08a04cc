/*
 * Runs queued jobs one after another on a single worker thread. Callers push under the mutex and
 * wake the worker, which takes a job out under the same lock and runs it after unlocking. Shutdown
 * sets a flag, wakes the worker and joins it.
 */
#include "models/backgroundjobqueue.h"

#include <utility>

BackgroundJobQueue::BackgroundJobQueue()
{
    // Started in the constructor body, when the mutex, condition variable and flag the thread uses
    // are already built.
    workers.emplace_back([this] { workerLoop(); });
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    jobAvailable.notify_all();
    for (std::thread &worker : workers)
        worker.join();
    // The worker is gone: nothing else touches the deque now.
    jobs.clear();
}

void BackgroundJobQueue::enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
    }
    jobAvailable.notify_one();
}

std::size_t BackgroundJobQueue::cancelPending()
{
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropped.swap(jobs);
    }
    return dropped.size();
}

bool BackgroundJobQueue::stopRequested()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
}

void BackgroundJobQueue::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            jobAvailable.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Checked before taking a job, so jobs still waiting at shutdown are not started.
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}
