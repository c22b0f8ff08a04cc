#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// A connection to a library database that this object opened and removes
// again: for one operation on one thread. It opens through DataBaseManagement,
// the one place that opens connections, and on destruction lets go of its own
// handle before removing the connection by name, so that Qt never finds the
// name still in use. Queries made on it must be gone before then: callers
// keep them in an inner scope or a member destroyed first.
class OwnedConnection
{
public:
    // <libraryDataFolder>/library.tdb; not open when the file is missing.
    explicit OwnedConnection(const QString &libraryDataFolder);
    // An explicit database file (a backup, an export, a copy).
    static OwnedConnection forFile(const QString &databaseFile);
    // Takes over a connection DataBaseManagement returned (one made with a
    // schema, say), to remove it in the same way.
    static OwnedConnection adopt(QSqlDatabase db);
    ~OwnedConnection();

    OwnedConnection(OwnedConnection &&other) noexcept;
    OwnedConnection(const OwnedConnection &) = delete;
    OwnedConnection &operator=(const OwnedConnection &) = delete;
    OwnedConnection &operator=(OwnedConnection &&) = delete;

    bool isOpen() const { return m_db.isValid() && m_db.isOpen(); }
    QSqlDatabase &db() { return m_db; }
    const QString &connectionName() const { return m_connectionName; }

private:
    OwnedConnection() = default;

    QSqlDatabase m_db;
    QString m_connectionName;
};

// Runs the writes in one transaction on an owned connection to the library
// and commits them; a failed write or commit rolls everything back and is
// logged under what. Touches the database.
bool writeInTransaction(const QString &libraryDataFolder, const QString &what,
                        const std::function<bool(QSqlDatabase &)> &writes);
