/*
 * Ties a database connection to an object's lifetime and builds an all-or-nothing write helper on
 * it. The helper opens the library, begins a transaction, runs the caller's writes and commits
 * only if they report success.
 */
#include "models/modelconnection.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "log/logger.h"

#include <QSqlError>

ModelConnection::ModelConnection(const QString &libraryDataPath)
    : m_db(DataBaseManagement::loadDatabase(libraryDataPath))
    , m_connectionName(m_db.connectionName())
{
}

ModelConnection::~ModelConnection()
{
    // The handle is dropped first because Qt expects no QSqlDatabase copy to remain when a
    // connection is removed; the name was saved at construction for this.
    m_db = QSqlDatabase();
    if (!m_connectionName.isEmpty())
        QSqlDatabase::removeDatabase(m_connectionName);
}

bool writeInTransaction(const QString &libraryDataPath, const QString &what,
                        const std::function<bool(QSqlDatabase &)> &writes)
{
    ModelConnection connection(libraryDataPath);
    if (!connection.isOpen()) {
        QLOG_ERROR().noquote() << what << QStringLiteral("the library database could not be opened.");
        return false;
    }
    QSqlDatabase &db = connection.db();
    if (!DBHelper::beginTransaction(db))
        return false;
    // The callback reports failure by returning false, which discards its earlier writes as well.
    if (!writes(db)) {
        QLOG_ERROR().noquote() << what << QStringLiteral("a write failed; nothing was changed.");
        if (!db.rollback())
            QLOG_ERROR().noquote() << QStringLiteral("Unable to roll back:") << db.lastError().text();
        return false;
    }
    if (!DBHelper::commitTransaction(db)) {
        QLOG_ERROR().noquote() << what << QStringLiteral("the changes could not be committed.");
        return false;
    }
    return true;
}
