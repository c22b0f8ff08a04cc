#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Holds a search processor's jobs at their start while closed: the test
// decides when a search that is already running may go on.
class SearchLatch
{
public:
    ~SearchLatch() { open(); }

    std::function<void()> gate()
    {
        return [this] {
            std::unique_lock lock(mutex);
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [this] { return !closed; });
        };
    }
    void close()
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    void open()
    {
        std::lock_guard lock(mutex);
        closed = false;
        changed.notify_all();
    }
    // Waits until `count` searches have reached the gate in all.
    bool waitForArrivals(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return arrived >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    int arrived = 0;
};
