/*
 * Borrows the raw SQLite handle of a Qt connection, prepares one statement on it and converts
 * cells to Qt values on demand. A caller checks isPrepared(), binds its values, calls next() until
 * it returns false, and then asks failed() whether that was the end or an error. The cell readers
 * go straight to the statement's current row without a check, so they need a next() that returned
 * true.
 */
#include "db/sqlitestatement.h"

#include <QSqlDriver>
#include <QSqlField>

#include <sqlite3.h>

namespace {

sqlite3 *connectionOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The driver wraps its handle in a QVariant; the type name is compared before the cast because
    // another driver would hold a different type there.
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
            ? *static_cast<sqlite3 *const *>(handle.constData())
            : nullptr;
}

} // namespace

SqliteStatement::SqliteStatement(const QSqlDatabase &db, const QString &statement)
    : m_connection(connectionOf(db))
{
    if (!m_connection)
        return;
    // SQLite takes the length in bytes, two for each QChar. Text without a statement, such as a
    // lone comment, returns SQLITE_OK with a null statement, so isPrepared() is false then too.
    if (sqlite3_prepare16_v2(m_connection, statement.constData(), int(statement.size() * sizeof(QChar)), &m_statement,
                             nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    // Finalizing a null statement does nothing, so a failed preparation needs no check here.
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::isPrepared() const
{
    return m_statement != nullptr;
}

void SqliteStatement::reset()
{
    if (m_statement)
        sqlite3_reset(m_statement);
    m_failed = false;
}

bool SqliteStatement::bindValue(const QString &name, qint64 value)
{
    if (!m_statement)
        return false;
    // Parameter indexes start at 1, and 0 means the name is unknown. Once the statement has been
    // stepped, SQLite refuses new values until reset().
    const int index = sqlite3_bind_parameter_index(m_statement, name.toUtf8().constData());
    return index > 0 && sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::next()
{
    if (!m_statement || m_failed)
        return false;
    // Callers stop at the first false: after SQLITE_DONE, a further step would start the statement
    // over.
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    m_failed = result != SQLITE_DONE;
    return false;
}

bool SqliteStatement::failed() const
{
    return m_failed;
}

QString SqliteStatement::errorText() const
{
    // SQLite keeps only the connection's latest error, so read this before anything else uses the
    // connection.
    return m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection)) : QStringLiteral("not an SQLite connection");
}

QSqlRecord SqliteStatement::record() const
{
    QSqlRecord record;
    const int columns = m_statement ? sqlite3_column_count(m_statement) : 0;
    for (int column = 0; column < columns; ++column)
        record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(m_statement, column))));
    return record;
}

bool SqliteStatement::holdsInteger(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // A text cell skips the QVariant; numbers, blobs and NULL go through value() so that their
    // text matches its conversion.
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT ? storedText(column) : value(column).toString();
}

QString SqliteStatement::storedText(int column) const
{
    // The library's text is UTF-8 as stored; decoding it here once is
    // cheaper than SQLite's conversion to UTF-16 followed by a copy.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                             sqlite3_column_bytes(m_statement, column));
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        // The null keeps the type QString: isNull() is true and toString() gives an empty text.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        // QByteArray copies the bytes, which is needed because SQLite's buffer does not outlive
        // the next step.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)));
    default:
        return QVariant(storedText(column));
    }
}
