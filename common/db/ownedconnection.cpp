/*
 * Ties a named database connection to the lifetime of one object, and runs a group of writes on
 * such a connection as one transaction. The name is kept beside the handle because removal goes by
 * name, after the handle has been let go.
 */
#include "db/ownedconnection.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "log/logger.h"

#include <QSqlError>

OwnedConnection::OwnedConnection(const QString &libraryDataFolder)
    : m_db(DataBaseManagement::loadDatabase(libraryDataFolder))
    , m_connectionName(m_db.connectionName())
{
}

OwnedConnection OwnedConnection::forFile(const QString &databaseFile)
{
    return adopt(DataBaseManagement::loadDatabaseFromFile(databaseFile));
}

OwnedConnection OwnedConnection::adopt(QSqlDatabase db)
{
    OwnedConnection connection;
    // Read before the move, which may leave db without its name.
    connection.m_connectionName = db.connectionName();
    connection.m_db = std::move(db);
    return connection;
}

OwnedConnection::OwnedConnection(OwnedConnection &&other) noexcept
    : m_db(std::move(other.m_db))
    , m_connectionName(std::move(other.m_connectionName))
{
    other.m_db = QSqlDatabase();
    // An empty name tells the destructor of the moved-from object to remove nothing, leaving the
    // connection to its new owner.
    other.m_connectionName.clear();
}

OwnedConnection::~OwnedConnection()
{
    // Dropped first, since Qt warns about a connection removed while a handle still uses it.
    m_db = QSqlDatabase();
    if (!m_connectionName.isEmpty())
        QSqlDatabase::removeDatabase(m_connectionName);
}

bool writeInTransaction(const QString &libraryDataFolder, const QString &what,
                        const std::function<bool(QSqlDatabase &)> &writes)
{
    OwnedConnection connection(libraryDataFolder);
    if (!connection.isOpen()) {
        QLOG_ERROR().noquote() << what << QStringLiteral("the library database could not be opened.");
        return false;
    }
    QSqlDatabase &db = connection.db();
    if (!DBHelper::beginTransaction(db))
        return false;
    // The callback reports failure by returning false; its queries should be gone when it returns,
    // as the connection is removed on leaving this function.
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
