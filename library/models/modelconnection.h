#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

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

// Runs the writes in one transaction on the library and commits them; a
// failed write or commit rolls everything back and is logged under what.
bool writeInTransaction(const QString &libraryDataPath, const QString &what,
                        const std::function<bool(QSqlDatabase &)> &writes);
