#pragma once

#include <QString>

// A backup is a file from outside: it may carry schema objects of its own. A
// trigger runs with every statement the programs make on its table (one that
// deletes all comics on the next edit passes every integrity check), and a
// view or an unknown table is nothing a library holds. A backup whose schema
// has a trigger, view or table that no library database of any version the
// upgrades accept has (or a trigger under a known name with other
// statements) is refused. Indexes are not checked: they change no row.
namespace BackupSchemaCheck {

// Empty when the database file's schema is a library's; else the message
// that names the first foreign object. Opens the file.
QString foreignObjects(const QString &databaseFile);

} // namespace BackupSchemaCheck
