#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <functional>

// The result records of the database lifecycle functions of
// DataBaseManagement (restore, salvage, access probe).

struct DatabaseRestoreResult
{
    enum Status : int {
        Success = 0,
        // The backup or its staged copy did not validate.
        InvalidBackup = 1,
        // The backup was written by a newer program.
        NewerVersion = 2,
        // The live database is invalid and replacing it was not allowed.
        ConfirmationRequired = 3,
        // Another owner holds the library's maintenance lock.
        Busy = 4,
        // Nothing changed, or the previous database was put back.
        Failed = 5,
        // The previous database was not put back completely; the next
        // recovery of the interrupted restore finishes the job.
        RollbackFailed = 6,
    };

    int status = Failed;
    QString message;
    QString restoredVersion;
    QString lockOwner;
    bool lockOwnerActive = false;
    bool upgraded = false;
};

// The rows of one table that a salvage could not read and left out.
struct SalvageLostRows
{
    QString table;
    qint64 count = 0;
    // False when the table had unreadable rows and no readable index that
    // lists all of them: count is then the least that was lost.
    bool exact = true;
};

struct DatabaseSalvageResult
{
    enum Status : int {
        AlreadyValid = 0,
        Reindexed = 1,
        Rebuilt = 2,
        Busy = 3,
        Failed = 4,
    };

    int status = Failed;
    QString message;
    // The preserved copy of the damaged database, when one was written.
    QString damagedCopyPath;
    QString lockOwner;
    bool lockOwnerActive = false;
    // Rebuilt row by row: the tables that lost rows, in schema order.
    QList<SalvageLostRows> lostRows;
};

struct DatabaseAccess
{
    bool exists = false;
    bool canRead = false;
    bool canWrite = false;
    bool canWriteFolder = false;
};

// Writes the cover of page coverPage (counted from 1) of the comic file to
// coverPath, without reading its metadata. The comics information import asks
// for it for every comic whose cover page it changed; the library scanning
// area, which sits above the lifecycle area, provides it.
using ComicCoverExtractor = std::function<void(const QString &comicFilePath, const QString &coverPath, int coverPage)>;
