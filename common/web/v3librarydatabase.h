#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

// The library a v3 request names, looked up afresh in the list of libraries,
// with a connection to its database for the handler's thread. close() (or
// the destructor) removes the connection; handlers close it before they
// write the reply. A library missing from the list, or a database that
// cannot be opened, leaves a connection that is not open: its queries fail.
// Reads the settings file and opens the database.
class V3LibraryDatabase
{
public:
    explicit V3LibraryDatabase(int libraryId);
    ~V3LibraryDatabase();
    V3LibraryDatabase(const V3LibraryDatabase &) = delete;
    V3LibraryDatabase &operator=(const V3LibraryDatabase &) = delete;

    int libraryId() const { return m_libraryId; }
    QUuid uuid() const { return m_uuid; }
    // The library's root folder; empty when the id is not in the list.
    QString path() const { return m_path; }
    const QSqlDatabase &db() const { return m_db; }
    void close();

private:
    int m_libraryId;
    QUuid m_uuid;
    QString m_path;
    QSqlDatabase m_db;
};
