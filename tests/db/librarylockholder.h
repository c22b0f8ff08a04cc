#pragma once

// Another program holding a library's database: a connection of its own that
// keeps it locked for reading and writing alike until released.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class LibraryLockHolder
{
public:
    explicit LibraryLockHolder(const QString &databaseFile)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        db.setDatabaseName(databaseFile);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~LibraryLockHolder() { release(); }
    LibraryLockHolder(const LibraryLockHolder &) = delete;
    LibraryLockHolder &operator=(const LibraryLockHolder &) = delete;

    bool isHeld() const { return m_held; }

    // Closing the connection ends its transaction.
    void release()
    {
        if (!QSqlDatabase::contains(connectionName()))
            return;
        QSqlDatabase::database(connectionName(), false).close();
        QSqlDatabase::removeDatabase(connectionName());
        m_held = false;
    }

private:
    static QString connectionName() { return QStringLiteral("library lock holder"); }

    bool m_held = false;
};
