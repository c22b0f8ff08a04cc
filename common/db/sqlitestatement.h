#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One statement run straight on the SQLite connection beneath a QSqlDatabase,
// for reads of many rows of many columns: each cell comes out as the Qt driver
// would give it (the same QVariant types, NULL as a null QString), without the
// driver first copying every row into a cache of values. Only for the QSQLITE
// driver; on the thread that owns the connection; lives no longer than it.
class SqliteStatement
{
public:
    // Prepares the statement; isPrepared() is false when the connection is
    // not an open SQLite one or the text does not prepare.
    SqliteStatement(const QSqlDatabase &db, const QString &statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isPrepared() const;
    // Back to before the first row, the bound values kept, so that the
    // statement runs again; ends the read of the last run.
    void reset();
    // Binds a named parameter (":name"); false when there is none of that name.
    bool bindValue(const QString &name, qint64 value);
    // Steps to the next row; false at the end or on an error (failed()).
    bool next();
    bool failed() const;
    QString errorText() const;

    // The result's column names, for resolveColumnPositions().
    QSqlRecord record() const;
    // The cell of the row next() stepped to.
    QVariant value(int column) const;
    // The same cell for the readers that convert it at once: whether it holds
    // an integer and that integer, and its text as value().toString() gives
    // it. Most cells of a comic row are one or the other; taking them without
    // a QVariant between saves building and converting one per cell.
    bool holdsInteger(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    QString storedText(int column) const;

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_failed = false;
};
