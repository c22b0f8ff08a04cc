#pragma once

#include <QLockFile>
#include <QString>

// Serialises changes of the list of libraries between the programs that share
// the settings file: whoever changes the list takes this lock, loads the list
// afresh, changes it and saves it before letting go, so that a change another
// program made in the meantime is not written over. The lock file lies beside
// the settings file. Touches the disk.
class LibrariesListLock
{
public:
    static constexpr int defaultTimeoutMs = 10000;

    LibrariesListLock();

    // Waits up to the time-out for another holder; false when the lock could
    // not be taken (the list must not be changed then).
    bool lock(int timeoutMs = defaultTimeoutMs);

    static QString lockFilePath();

private:
    QLockFile m_lockFile;
};
