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
namespace BackupSchemaCheck {

// Empty when the database file's schema is a library's; else the message
// that names the first foreign object. Opens the file.
QString foreignObjects(const QString &databaseFile);

} // namespace BackupSchemaCheck
