#pragma once

// The process's resident size as the memory benchmarks read it, and a reply
// device that keeps nothing, so a reply's bytes do not count as the server's.

#include "benchsupport.h"

#include <QFile>
#include <QIODevice>

namespace Bench {

inline double residentMiB()
{
    return double(statusKiB("VmRSS:")) / 1024.0;
}

// Starts the peak resident size afresh (Linux: "5" to clear_refs).
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

inline double peakMiB()
{
    return double(statusKiB("VmHWM:")) / 1024.0;
}

// Takes the bytes of a reply and keeps none, as a socket does.
class Sink : public QIODevice
{
public:
    Sink() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        written += length;
        return length;
    }
};

} // namespace Bench
