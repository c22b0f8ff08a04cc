#pragma once

#include <QSqlDatabase>
#include <QString>

// The library database for the length of one model operation on the GUI
// thread: opened through DataBaseManagement::loadDatabase and removed by its
// connection name when this object goes. Queries made on it must be gone
// before then, so callers keep them in an inner scope.
class ModelConnection
{
public:
    explicit ModelConnection(const QString &libraryDataPath);
    ~ModelConnection();

    ModelConnection(const ModelConnection &) = delete;
    ModelConnection &operator=(const ModelConnection &) = delete;

    bool isOpen() const { return m_db.isValid() && m_db.isOpen(); }
    QSqlDatabase &db() { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_connectionName;
};
