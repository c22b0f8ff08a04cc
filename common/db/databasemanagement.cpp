#include "db/databasemanagement.h"

#include "db/databasebusytimeout.h"
#include "db/databaseconnection.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

QString databaseConnectionName(const QString &cleanDatabasePath)
{
    const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
    return cleanDatabasePath + QString::number(threadId, 16);
}

namespace {

// SQLite counts every allocation of every connection under one global mutex
// unless told not to. Nothing here reads those counts, and with them a
// search's two worker threads (or the server's request threads) each take
// about as long as both searches run one after the other. It must be set
// before SQLite initialises, that is before the first connection opens.
[[maybe_unused]] const bool sqliteMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

QSqlDatabase openDatabaseFile(const QString &path, const char *caller, const QString &connectionName)
{
    // Opening would create an empty database in place of a missing one.
    if (!QFileInfo::exists(path))
        return QSqlDatabase();

    QString errorText;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DatabaseBusyTimeout::currentMs()));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery pragma(db);
            if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
                QLOG_ERROR().noquote()
                        << QStringLiteral("%1: failed to enable foreign keys for").arg(QLatin1String(caller)) << path
                        << pragma.lastError().text();
            }
            return db;
        }
        errorText = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(connectionName);
    QLOG_ERROR().noquote() << QStringLiteral("%1: failed to open").arg(QLatin1String(caller)) << path << errorText;
    return QSqlDatabase();
}

} // namespace

QSqlDatabase DataBaseManagement::loadDatabase(const QString &libraryDataFolder)
{
    return loadDatabaseNamed(libraryDataFolder,
                             databaseConnectionName(QDir::cleanPath(dataFolderDbFilePath(libraryDataFolder))));
}

QSqlDatabase DataBaseManagement::loadDatabaseNamed(const QString &libraryDataFolder, const QString &connectionName)
{
    QSqlDatabase db = openDatabaseFile(QDir::cleanPath(dataFolderDbFilePath(libraryDataFolder)), "loadDatabase",
                                       connectionName);
    // The connection is usable without them, only slower on large libraries.
    if (db.isOpen() && !ensureParentIndexes(db))
        QLOG_DEBUG().noquote() << QStringLiteral("loadDatabase: the parent indexes could not be added to")
                               << db.databaseName();
    return db;
}

QSqlDatabase DataBaseManagement::loadDatabaseFromFile(const QString &databaseFile)
{
    const QString path = QDir::cleanPath(databaseFile);
    return openDatabaseFile(path, "loadDatabaseFromFile", databaseConnectionName(path));
}
