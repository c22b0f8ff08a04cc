#pragma once

#include <QString>

// Why a library worker could not take the library's maintenance lock, as the
// lock reported it; all zero or empty when the lock was taken.
struct MaintenanceLockFailure
{
    // The QLockFile::LockError value; 1 means another owner holds the lock.
    int error = 0;
    bool ownerActive = false;
    QString ownerDescription;
    QString recoveryToken;
};
