#pragma once

#include <QString>

// A backup is a file from outside: it may carry schema objects of its own,
// written in through writable_schema under any name, SQLite's reserved
// "sqlite_" ones too. A trigger runs with every statement the programs make
// on its table (one that deletes all comics on the next edit passes every
// integrity check), a constraint a table gained refuses the programs' own
// writes, and a view or an unknown table is nothing a library holds. So every
// object of a backup's schema is compared with those of the library databases
// of every version the upgrades accept: its type, name, table and statement.
// Only SQLite's statistics tables and its automatic indexes, which it makes
// itself and no statement of ours refers to, are passed over.
//
// What a backup lacks is as dangerous: without a table every read and write
// of it fails, and a library update over it finds nothing to store its comics
// in; without the trigger a deleted comic leaves its list entries nameless.
// So a backup must also hold every table and trigger of the version its
// db_info row claims, the schema the upgrade steps after it start from.
namespace BackupSchemaCheck {

// Empty when the database file's schema is a library's; else the message
// that names the first foreign object, or the objects it lacks. Opens the file.
QString refusal(const QString &databaseFile);

struct LackingObjects
{
    QString version; // as the db_info row claims it; empty without one
    // "the table "comic"", "the tables "label" and "label_entry" and the
    // trigger "…""; empty when nothing lacks.
    QString description;
    bool noTables = false; // the file holds no table at all

    QString libraryOfVersion() const
    {
        return version.isEmpty() ? QStringLiteral("a library database")
                                 : QStringLiteral("a library database of version %1").arg(version);
    }
};

// What the database file lacks of the tables and triggers of the version it
// claims (indexes are not asked for); ok is false when its schema could not
// be read. Opens the file.
LackingObjects lackingObjects(const QString &databaseFile, bool *ok);

} // namespace BackupSchemaCheck
