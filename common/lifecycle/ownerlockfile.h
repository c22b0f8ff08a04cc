#pragma once

#include <QLockFile>
#include <QString>

// A lock file in the format and with the locks QLockFile uses (an exclusive
// flock and a POSIX write lock on the open file, the owner's process id,
// program name, host, machine and boot ids as text), so that it and a
// QLockFile on the same path exclude each other. Unlike QLockFile it writes
// the owner text into a file of its own first and only then gives that file
// its final name: a lock file that bears the name is never empty while its
// owner lives. An empty or unreadable lock file that no process holds is
// therefore the trace of a writer that died, and is taken over like one
// whose owner process is gone.
//
// Never waits for another holder. Touches the disk. One thread at a time
// uses an object.
class OwnerLockFile
{
public:
    explicit OwnerLockFile(const QString &path);
    ~OwnerLockFile();

    OwnerLockFile(const OwnerLockFile &) = delete;
    OwnerLockFile &operator=(const OwnerLockFile &) = delete;

    // One attempt; a stale lock of this host (its owner process gone, the
    // machine restarted since, or no owner text at all) is removed first.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QLockFile::LockError error() const { return m_error; }
    QString fileName() const { return m_path; }

    // The owner the file names; false when it names none.
    bool getLockInfo(qint64 *pid, QString *hostName, QString *appName) const;

private:
    QLockFile::LockError create();
    bool takeOverIfStale();

    QString m_path;
    int m_fd = -1;
    QLockFile::LockError m_error = QLockFile::NoError;
};
