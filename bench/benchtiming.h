#pragma once

// The timing the benchmarks share: a step's time, the median of repeated
// runs and the best of them.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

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

// The median times of a reference and of ours, run in turns (each once to
// warm up first), so that both see the machine as it is at that moment: its
// speed drifts over seconds and from core to core.
inline std::pair<double, double> alternatingMediansMs(int runs, const std::function<void()> &reference,
                                                       const std::function<void()> &ours)
{
    QList<double> referenceTimes;
    QList<double> ourTimes;
    reference();
    ours();
    for (int i = 0; i < runs; ++i) {
        referenceTimes.append(timedMs(reference));
        ourTimes.append(timedMs(ours));
    }
    return { median(referenceTimes), median(ourTimes) };
}

// The shortest of `runs` runs of work, in seconds.
inline double bestSeconds(int runs, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timedMs(work) / 1e3);
    return best;
}

} // namespace Bench
