#include "models/modelconnection.h"

#include "db/databasemanagement.h"

ModelConnection::ModelConnection(const QString &libraryDataPath)
    : m_db(DataBaseManagement::loadDatabase(libraryDataPath))
    , m_connectionName(m_db.connectionName())
{
}

ModelConnection::~ModelConnection()
{
    m_db = QSqlDatabase();
    if (!m_connectionName.isEmpty())
        QSqlDatabase::removeDatabase(m_connectionName);
}
