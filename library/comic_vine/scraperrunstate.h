#pragma once

#include <atomic>

// What one wizard run shares with its tagging jobs on the pool threads. The
// wizard and every job it started hold it through a shared pointer, so a job
// never reaches into the dialog for it.
struct ScraperRunState
{
    // Changed by every new run and by closing the wizard: a volume job that
    // sees another value than it started with stops without writing.
    std::atomic<int> runGeneration { 0 };
    std::atomic<int> notAnsweredCount { 0 };
    std::atomic<int> basicDataOnlyCount { 0 };
    std::atomic<int> missingCoverCount { 0 };
    std::atomic<bool> rateLimitReached { false };
    std::atomic<bool> writeFailed { false };

    // A new run starts with nothing counted.
    void resetCounters()
    {
        notAnsweredCount = 0;
        basicDataOnlyCount = 0;
        missingCoverCount = 0;
        rateLimitReached = false;
        writeFailed = false;
    }
};
