#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// A library database that breaks under a running server (the file removed,
// truncated or damaged) makes every request read nothing. The requests still
// answer as before; the log says why, at error level, once per database file
// and cause rather than once per request. When the database reads again, a
// later failure is told again. Thread-safe.
namespace DatabaseFailureLog {

// databaseFile: the library's "library.tdb"; cause: the kind of failure
// (the driver's error code, or a word of ours); description: what went
// wrong, as the driver or the file system says it.
void reportFailure(const QString &databaseFile, const QString &cause, const QString &description);
// A database that gave no connection: missing, or not to be opened.
void reportNotOpened(const QString &databaseFile);
// A statement that failed on a connection to the database.
void reportQueryFailure(const QSqlDatabase &db, const QSqlError &error);
// The database answered a query: its earlier failures are over.
void reportWorking(const QString &databaseFile);

} // namespace DatabaseFailureLog
