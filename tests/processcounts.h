#pragma once

// What this process holds now, as the kernel lists it (Linux): its threads
// and its open descriptors.

#include <QDir>
#include <QString>

namespace ProcessCounts {

inline int threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

inline int descriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                       .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                       .size());
}

} // namespace ProcessCounts
