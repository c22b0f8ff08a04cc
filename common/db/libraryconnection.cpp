/*
 * Finds or opens the connection to a library's database and settles on destruction what is owed to
 * it. The constructor tries three sources in turn and records the outcome: m_kept for a connection
 * of the thread's cache, m_owned for one opened here, neither for one that was already registered.
 * The destructor relies on that record, so a move has to hand it over whole. If nothing opens,
 * m_db stays invalid and isOpen() is false.
 */
#include "db/libraryconnection.h"

#include "db/databaseconnection.h"
#include "db/databasefailurelog.h"
#include "db/dbhelper.h"
#include "db/libraryconnectioncache.h"
#include "util/librarypaths.h"

#include "log/logger.h"

#include <QDir>
#include <QSqlDriver>

#include <sqlite3.h>

LibraryConnection::LibraryConnection(const QString &libraryPath)
    : m_libraryPath(libraryPath)
{
    if (libraryPath.isEmpty())
        return;
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    const QString databaseFile = QDir::cleanPath(dataFolderDbFilePath(dataFolder));
    const QString connectionName = databaseConnectionName(databaseFile);
    // Neither m_kept nor m_owned is set here, so the destructor leaves this connection and any
    // transaction on it to its owner.
    if (QSqlDatabase::contains(connectionName)) {
        m_db = QSqlDatabase::database(connectionName);
        return;
    }
    if (LibraryConnectionCache::isActiveOnThisThread()) {
        m_db = LibraryConnectionCache::connection(libraryPath);
        m_kept = m_db.isValid();
        // The cache gives an invalid handle for a path that is not in the library list, among
        // other cases; the code then goes on to open a connection of its own.
        if (m_kept)
            return;
    }
    m_owned.emplace(dataFolder);
    m_db = m_owned->db();
    if (!m_db.isValid()) {
        m_owned.reset();
        DatabaseFailureLog::reportNotOpened(databaseFile);
    }
}

LibraryConnection LibraryConnection::forLibraryId(int libraryId)
{
    const QList<LibraryLocation> libraries = DBHelper::loadLibraryList();
    for (const LibraryLocation &library : libraries) {
        // An empty path would resolve against the working directory.
        if (library.id == libraryId)
            return library.path.isEmpty() ? LibraryConnection() : LibraryConnection(library.path);
    }
    // A library just removed lets go of the connections kept to it.
    LibraryConnectionCache::followLibraryList();
    return LibraryConnection();
}

LibraryConnection::LibraryConnection(LibraryConnection &&other) noexcept
    : m_owned(std::move(other.m_owned))
    , m_db(std::move(other.m_db))
    , m_libraryPath(std::move(other.m_libraryPath))
    , m_kept(other.m_kept)
{
    // A moved-from optional still holds a value, so it is emptied explicitly. Clearing m_kept
    // passes the transaction check in the destructor to the new object alone.
    other.m_owned.reset();
    other.m_db = QSqlDatabase();
    other.m_kept = false;
}

LibraryConnection::~LibraryConnection()
{
    if (m_kept) {
        // A connection used once and removed ended any transaction left
        // open; a kept one would carry it, and its locks, into the next
        // request.
        const QVariant handle = m_db.driver()->handle();
        // The driver's handle is a variant holding a pointer of a driver-specific type. The type
        // name is compared first because the cast is valid only for sqlite3*, and constData()
        // points at the stored pointer, hence the extra dereference.
        sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                ? *static_cast<sqlite3 *const *>(handle.constData())
                : nullptr;
        // Autocommit is off, and the call returns 0, exactly while a transaction is open.
        if (connection && !sqlite3_get_autocommit(connection)) {
            QLOG_WARN() << "A request left a transaction open; it is rolled back";
            m_db.rollback();
        }
        return;
    }
    // Drops this copy of the handle before m_owned is destroyed, since Qt warns when a connection
    // is removed while handles to it remain.
    m_db = QSqlDatabase();
}
