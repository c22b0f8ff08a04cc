#pragma once

#include "db/databaselifecycletypes.h"

#include <QString>

class QSqlQuery;
class QSqlRecord;

// The life of a library database after its creation: backups, the recovery
// of an interrupted restore, version checks and the upgrade, restore,
// recreation and salvage, and the comics information export and import.
// Static functions only; they return a bool (with a message out where there
// is one to give) or a small result record, and never throw.
//
// Every function here touches the disk, runs on the caller's thread with
// connections of that thread (opened through DataBaseManagement), and removes
// the connections it opened. Error and message outputs are optional: a null
// pointer asks for no text.
class DatabaseLifecycle
{
public:
    // --- Backups (lifecycle/databasebackup.cpp) -----------------------------

    enum class BackupKind : int { AutoUpdate = 0, BeforeUpgrade = 1, BeforeRepair = 2, BeforeRestore = 3, Manual = 4 };

    // True when the file opens, has a db_info row and passes "PRAGMA
    // quick_check"; the version out receives that row's version.
    static bool validateDatabase(const QString &databaseFile, QString *error = nullptr, QString *version = nullptr);
    // "VACUUM main INTO" the destination (which must not exist yet).
    static bool copyDatabase(const QString &sourceFile, const QString &destinationFile, QString *error = nullptr);
    // A validated copy of the library's database: to the destination file
    // (replaced in one step) when one is given, else an automatic backup in
    // the "backups" folder, skipped when a recent automatic one exists (which
    // counts as success) and followed by pruning of that kind, keepPath kept.
    static bool backupDatabase(const QString &libraryPath, BackupKind kind, QString *error = nullptr,
                               const QString &destinationFile = QString(), const QString &keepPath = QString());
    static void pruneBackups(const QString &backupsFolder, BackupKind kind, const QString &newBackup,
                             const QString &keepPath = QString());

    // --- Interrupted restore recovery (lifecycle/restorerecovery.cpp) --------

    // Finishes or undoes a restore that was cut short; true when no
    // interrupted restore is left. Takes the maintenance lock unless lockHeld.
    static bool resumeInterruptedRestore(const QString &libraryPath, QString *message = nullptr, bool lockHeld = false,
                                         int *lockError = nullptr);
    static bool writeRestoreMarker(const QString &markerFile, bool originalExisted, const QString &stage,
                                   QString *message = nullptr);
    // Moves a database with its side files; all or nothing.
    static bool moveDatabaseFiles(const QString &sourceFile, const QString &destinationFile,
                                  QString *message = nullptr);
    static bool removeDatabaseFiles(const QString &databaseFile);

    // --- Version and upgrade (lifecycle/databaseupgrade.cpp) -----------------

    // The db_info version; empty when the file cannot be read.
    static QString checkValidDB(const QString &databaseFile);
    // -1, 0 or 1 for dotted versions ("10.5" is lower than "10.5.0").
    static int compareVersions(const QString &first, const QString &second);
    // Brings the library's database to currentDatabaseVersion in one
    // transaction, after a before-upgrade backup. The caller holds the lock.
    static bool updateToCurrentVersion(const QString &libraryPath);

    // --- Restore (lifecycle/databaserestore.cpp) -----------------------------

    static DatabaseRestoreResult restoreDatabase(const QString &libraryPath, const QString &backupFile,
                                                 bool allowInvalidCurrent = false, bool lockHeld = false);

    // --- Recreation and salvage (lifecycle/databasesalvage.cpp) --------------

    static DatabaseSalvageResult salvageDatabase(const QString &libraryPath);
    // Removes the database, the restore's and salvage's files, the covers and
    // the library id before a library is created again; the caller holds the lock.
    static bool prepareRecreation(const QString &libraryPath, QString *message = nullptr);
    static bool isLibraryDatabaseValid(const QString &libraryPath);
    static DatabaseAccess checkDatabaseAccess(const QString &libraryPath);
    // A new "recovery/library-<yyyyMMdd-HHmmss-zzz>-damaged.tdb" path.
    static QString damagedDatabaseCopyPath(const QString &libraryPath);
    static bool copyDatabaseFiles(const QString &sourceFile, const QString &destinationFile,
                                  QString *message = nullptr);

    // --- Comics information export and import (lifecycle/comicsinfotransfer.cpp)

    // Writes the edited and Comic Vine tagged comic_info rows to outputFile;
    // an earlier file there is replaced only by a complete export.
    static bool exportComicsInfo(const QString &libraryDatabaseFile, const QString &outputFile,
                                 QString *error = nullptr);
    // Merges an export into the library by identity hash in one transaction
    // (rolled back on any failure); extractCover, when given, rewrites the
    // covers whose cover page the import changed.
    static bool importComicsInfo(const QString &comicsInfoFile, const QString &libraryDatabaseFile,
                                 const ComicCoverExtractor &extractCover = {}, QString *error = nullptr);
    static void bindComicInfoFromRecord(const QSqlRecord &record, QSqlQuery &query);
    static void bindField(const QString &name, const QSqlRecord &record, QSqlQuery &query);
};
