#pragma once

#include "db/databasemanagement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A fresh library database in a temporary folder, with its connection for the
// test's thread; removes the connection when the test is done with it.
class LibraryDatabaseFixture
{
public:
    LibraryDatabaseFixture()
    {
        m_path = m_dir.filePath(QStringLiteral("library.tdb"));
        QSqlDatabase created = DataBaseManagement::createDatabase(m_path);
        m_connectionName = created.connectionName();
        m_db = created;
    }
    ~LibraryDatabaseFixture() { release(); }

    // Drops the fixture's connection, so that the test can open the file again
    // on this thread under the same connection name.
    void release()
    {
        if (m_connectionName.isEmpty())
            return;
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    LibraryDatabaseFixture(const LibraryDatabaseFixture &) = delete;
    LibraryDatabaseFixture &operator=(const LibraryDatabaseFixture &) = delete;

    QSqlDatabase &db() { return m_db; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Runs a statement the test needs to succeed; the error text tells why not.
    bool exec(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (query.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return false;
    }
    // Runs a statement the test expects the database to refuse.
    bool refuses(const QString &statement)
    {
        QSqlQuery query(m_db);
        return !query.exec(statement);
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
};
