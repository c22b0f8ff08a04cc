#pragma once

#include "db/ownedconnection.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The connection to a library's database for the length of one call on this
// thread. In this order it takes: the connection this thread already holds
// by the usual name (opening again would replace it under its owner), left
// in place; the one the thread keeps (LibraryConnectionCache, on the
// server's request threads), left open; else one of its own (OwnedConnection),
// removed on destruction. Queries made on it must be gone before this object is
// destroyed. Opens the database.
class LibraryConnection
{
public:
    explicit LibraryConnection(const QString &libraryPath);
    // Opens nothing for an id that names no library (reads the list).
    static LibraryConnection forLibraryId(int libraryId);
    ~LibraryConnection();

    LibraryConnection(LibraryConnection &&other) noexcept;
    LibraryConnection(const LibraryConnection &) = delete;
    LibraryConnection &operator=(const LibraryConnection &) = delete;
    LibraryConnection &operator=(LibraryConnection &&) = delete;

    bool isOpen() const { return m_db.isValid() && m_db.isOpen(); }
    QSqlDatabase &db() { return m_db; }
    const QSqlDatabase &db() const { return m_db; }
    const QString &libraryPath() const { return m_libraryPath; }

private:
    LibraryConnection() = default;

    // Declared before the handle, so that the handle is let go of first.
    std::optional<OwnedConnection> m_owned;
    QSqlDatabase m_db;
    QString m_libraryPath;
    bool m_kept = false;
};
