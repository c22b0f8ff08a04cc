#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Result records of the lifecycle functions below (header only).
#include "lifecycle/databaselifecycletypes.h"

// Creates, opens and maintains library databases. Static functions only; they
// return a bool (with a message out where there is one to give) or a small
// result record, and never throw.
//
// Connections: every connection to a library database is opened here, one per
// database file and thread, named by the cleaned file path followed by the
// thread id in lower-case hexadecimal, with the "QSQLITE" driver, a 2000 ms
// busy time-out and foreign keys on. The caller uses a returned handle only on
// the thread that opened it, checks isOpen() before use, and when the handle
// and every query on it are gone calls QSqlDatabase::removeDatabase with the
// connectionName() it took beforehand. Nothing here removes a connection it
// returned.
class DataBaseManagement
{
public:
    // The schema version of a database that this program creates and works on.
    static constexpr const char currentDatabaseVersion[] = "10.5.0";

    // --- Connections (databasemanagement.cpp) -------------------------------

    // The open connection to <libraryDataFolder>/library.tdb on this thread, or
    // an invalid handle when the file does not exist (nothing is registered,
    // and no empty database is ever created) or cannot be opened. Adds the
    // parent indexes when they are missing (see createParentIndexes).
    static QSqlDatabase loadDatabase(const QString &libraryDataFolder);
    // The same for an explicit database file (a backup, an export, a copy).
    static QSqlDatabase loadDatabaseFromFile(const QString &databaseFile);

    // --- Schema of a new database (databaseschema.cpp) ----------------------

    // Creates the database file and its complete schema, with the root folder
    // (id 1, its own parent) and the "Favorites" list, in one transaction. The
    // returned connection (no busy time-out) is open when everything was
    // created; on any failure nothing is committed, a file this call created is
    // removed again, and the handle is closed but registered: the caller
    // removes it by its name either way.
    static QSqlDatabase createDatabase(const QString &databaseFile);

    // The table functions below run their statements in order on the given
    // connection and stop at the first one that fails; they open no
    // transaction of their own (the caller holds one when it needs
    // all-or-nothing). The upgrade chain calls them for the versions that
    // introduced their tables.
    static bool createTables(const QSqlDatabase &db);
    // The indexes on comic.parentId and folder.parentId that every walk of
    // the folder tree looks rows up by ("CREATE INDEX IF NOT EXISTS"): part of
    // a new database, added by the upgrade and, when missing, when a library
    // database is opened (ensureParentIndexes, which changes nothing in a file
    // without the comic and folder tables). The version text stays as it is.
    static bool createParentIndexes(const QSqlDatabase &db);
    static bool ensureParentIndexes(const QSqlDatabase &db);
    static bool createV8Tables(const QSqlDatabase &db);
    // Creates the entry, placeholder, smart-list and list-folder tables and
    // turns the memberships of comic_reading_list and comic_label into entries.
    static bool migrateToEntryTables(const QSqlDatabase &db);
    static bool createPlaceholderTable(const QSqlDatabase &db);
    static bool createReadingListEntryTable(const QSqlDatabase &db);
    static bool createLabelEntryTable(const QSqlDatabase &db);
    static bool createListFolderTables(const QSqlDatabase &db);
    // "ALTER TABLE <table> ADD COLUMN <definition>" for every definition, in
    // order; a failure is logged and does not stop the others. True when every
    // column was added.
    static bool addColumns(const QString &tableName, const QStringList &columnDefinitions, const QSqlDatabase &db);

    // ========================================================================
    // Database lifecycle: implemented in common/lifecycle/ (tessary_lifecycle).
    // Every function here touches the disk, runs on the caller's thread with
    // connections of that thread, and removes the connections it opened. Error
    // and message outputs are optional: a null pointer asks for no text.
    // ========================================================================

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
    static bool moveDatabaseFiles(const QString &sourceFile, const QString &destinationFile, QString *message = nullptr);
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
    static bool copyDatabaseFiles(const QString &sourceFile, const QString &destinationFile, QString *message = nullptr);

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
