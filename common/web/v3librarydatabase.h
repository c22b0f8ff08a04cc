#pragma once

#include "db/libraryconnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <optional>

// The library a v3 request names, looked up in the list of libraries, with a
// connection to its database for the handler's thread (LibraryConnection: the
// one the request thread keeps, or one opened for the request). close() (or
// the destructor) lets it go; handlers close it before they write the reply.
// A library missing from the list, or a database that cannot be opened,
// leaves a connection that is not open: its queries fail. Opens the database.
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
    const QSqlDatabase &db() const { return m_connection ? m_connection->db() : m_none; }
    void close();

private:
    int m_libraryId;
    QUuid m_uuid;
    QString m_path;
    std::optional<LibraryConnection> m_connection;
    QSqlDatabase m_none;
};
