#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Creates and opens library databases (their backups, restore, upgrade and
// salvage are DatabaseLifecycle's, lifecycle/databaselifecycle.h). Static
// functions only; they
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
    // The same under a connection name the caller chose (one a thread keeps
    // beside the usual one, LibraryConnectionCache).
    static QSqlDatabase loadDatabaseNamed(const QString &libraryDataFolder, const QString &connectionName);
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
};
