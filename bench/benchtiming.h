#pragma once

// The timing the benchmarks share: a step's time, and the median of
// repeated runs.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

namespace Bench {

inline double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

inline double timedMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median time of `runs` runs of work, after one run that warms the
// caches; cleanup, when given, runs after each one, untimed.
inline double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &cleanup = {})
{
    QList<double> times;
    work();
    if (cleanup)
        cleanup();
    for (int i = 0; i < runs; ++i) {
        times.append(timedMs(work));
        if (cleanup)
            cleanup();
    }
    return median(times);
}

} // namespace Bench
