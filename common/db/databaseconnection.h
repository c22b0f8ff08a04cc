#pragma once

#include <QString>

// The connection name of a database file for the calling thread: the cleaned
// path immediately followed by the thread id in lower-case hexadecimal. Shared
// by every function that registers a library connection, so that one thread
// never holds two connections to one file.
QString databaseConnectionName(const QString &cleanDatabasePath);
