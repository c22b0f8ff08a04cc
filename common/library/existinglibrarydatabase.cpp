/*
 * Checks whether a library database already on disk can be used, and copies aside one that is
 * damaged. inspect() tests the file's presence, the right to read it, the opening and a query on
 * "db_info", in that order, and stops at the first that fails, so the state names the earliest
 * obstacle.
 */
#include "library/existinglibrarydatabase.h"

#include "db/ownedconnection.h"
#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SQLite's own result codes for a database another connection holds.
bool isBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

} // namespace

ExistingLibraryDatabase ExistingLibraryDatabase::inspect(const QString &databaseFile)
{
    ExistingLibraryDatabase result;
    // Comes before any opening, because SQLite by default creates a file that does not exist.
    if (!QFileInfo::exists(databaseFile))
        return result;

    // SQLite would quietly open a file it may read but not write read-only,
    // and one it may not read at all reads as "not a database": the rights
    // are asked of the system first.
    {
        const QByteArray nativePath = QFile::encodeName(databaseFile);
        const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Saved at once, as later calls may overwrite errno.
            const int openError = errno;
            result.detail = QString::fromLocal8Bit(std::strerror(openError));
            result.state = (openError == EACCES || openError == EPERM) ? State::NoAccess : State::Damaged;
            return result;
        }
        ::close(fd);
    }

    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    QSqlDatabase &db = connection.db();
    if (!connection.isOpen()) {
        result.state = State::Damaged;
        result.detail = db.lastError().text();
        return result;
    }
    QSqlQuery query(db);
    // SQLite can open a file without reading its content, so this query is the first real test of
    // it. A missing table, no row, or a missing or empty "version" counts as damaged.
    if (query.exec(QStringLiteral("SELECT * FROM db_info")) && query.next()) {
        result.version = query.value(query.record().indexOf(QStringLiteral("version"))).toString();
        result.state = result.version.isEmpty() ? State::Damaged : State::Readable;
    } else if (isBusy(query.lastError())) {
        // A lock is told apart from damage, so that a library in use elsewhere is not treated as
        // broken.
        result.state = State::Busy;
        result.detail = query.lastError().text();
    } else {
        result.state = State::Damaged;
        result.detail = query.lastError().text();
    }
    return result;
}

QString ExistingLibraryDatabase::keepDamagedCopy(const QString &libraryPath, QString *error)
{
    const QString copy = DatabaseLifecycle::damagedDatabaseCopyPath(libraryPath);
    // The path is returned only once the copy has succeeded; an empty string means failure.
    if (!DatabaseLifecycle::copyDatabaseFiles(libraryDbFilePath(libraryPath), copy, error))
        return {};
    return copy;
}
