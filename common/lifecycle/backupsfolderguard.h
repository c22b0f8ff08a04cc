#pragma once

#include <QString>

// Automatic backups are written under a temporary name in the "backups"
// folder and renamed once validated; a backup killed on the way leaves its
// full-size temporary copy behind. Every backup into the folder holds
// ".backups.lock" there shared for as long as it writes, so a temporary copy
// found while the lock can be had exclusively belongs to no running backup
// (of any process) and is a leftover.
inline constexpr char backupsFolderLockName[] = ".backups.lock";

class BackupsFolderGuard
{
public:
    // Opens (creates) the folder's lock file; holds nothing yet.
    explicit BackupsFolderGuard(const QString &backupsFolder);
    ~BackupsFolderGuard();

    BackupsFolderGuard(const BackupsFolderGuard &) = delete;
    BackupsFolderGuard &operator=(const BackupsFolderGuard &) = delete;

    // Removes the temporary copies of backups that no longer run, when no
    // backup is under way; otherwise leaves everything to a later call.
    void removeLeftovers();
    // Marks a backup under way until destruction. Waits for a removal of
    // leftovers by another process to finish.
    void holdShared();

private:
    QString m_folder;
    int m_fd = -1;
};
