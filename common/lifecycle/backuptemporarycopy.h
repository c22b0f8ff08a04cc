#pragma once

#include <QString>

// The copy a backup writes before it is renamed to its final name:
// "<final name>.XXXXXX.tmp" beside it. The process writing it holds a lock
// on it (flock) from the moment it exists until it is renamed or removed, so
// a copy that can be locked is one whose backup was killed: the next backup
// to the same name removes it. The lock goes with the process, whatever
// ended it; a name alone would not tell a running backup from a dead one.
class BackupTemporaryCopy
{
public:
    // Creates the empty file, locked.
    explicit BackupTemporaryCopy(const QString &finalName);
    // Removes the file and its side files unless taken.
    ~BackupTemporaryCopy();
    BackupTemporaryCopy(const BackupTemporaryCopy &) = delete;
    BackupTemporaryCopy &operator=(const BackupTemporaryCopy &) = delete;

    bool isReady() const { return m_fd >= 0; }
    const QString &fileName() const { return m_fileName; }
    const QString &errorString() const { return m_error; }
    // After the file was renamed to its final name: lets go of it.
    void take();

    // Removes the copies of earlier backups to finalName that no process
    // holds any more, and their side files. Returns how many.
    static int removeLeftovers(const QString &finalName);

private:
    QString m_fileName;
    QString m_error;
    int m_fd = -1;
};
