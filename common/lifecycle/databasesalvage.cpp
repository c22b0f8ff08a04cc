/*
 * Repairs a damaged library database, clears a library's stored state before it is made anew, and
 * probes what access a database allows. A salvage holds the maintenance lock and goes from the
 * mildest repair to the strongest: REINDEX in place, a copy of the whole database, then a copy row
 * by row. The damaged files are preserved before the first repair writes anything, and a repair
 * counts only once validateDatabase accepts its result. The two copying repairs build a separate
 * file beside the live one, which then replaces it through the restore routine.
 */
#include "lifecycle/backupnaming.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "lifecycle/lifecycleclock.h"
#include "lifecycle/lifecycledetail.h"
#include "lifecycle/rowsalvage.h"

#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {

void setMessage(QString *out, const QString &message)
{
    if (out)
        *out = message;
}

// "<library>/.tessarylibrary/id", the file with the library's UUID. Spelled
// out here rather than asked of the library list: that area builds on this one.
QString libraryIdFilePath(const QString &libraryPath)
{
    return QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("id"));
}

} // namespace

// Builds the name from the current time and moves it on by one millisecond while files with that
// name exist: if the copy ending in 678 is there, 679 is tried next. Nothing is created here, so a
// name counts as taken only once a copy has been written under it.
QString DatabaseLifecycle::damagedDatabaseCopyPath(const QString &libraryPath)
{
    const QDir recovery(QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("recovery")));
    QDateTime stamp = LifecycleClock::currentDateTime();
    // Each call names a new copy, even within the same millisecond.
    for (;;) {
        const QString path = recovery.filePath(
                QStringLiteral("library-%1-damaged.tdb").arg(stamp.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
        if (!LifecycleDetail::databaseFilesExist(path))
            return path;
        stamp = stamp.addMSecs(1);
    }
}

// The destination must be an unused name. QFile::copy does not overwrite, and the cleanup after a
// failure removes whatever database files stand at the destination.
bool DatabaseLifecycle::copyDatabaseFiles(const QString &sourceFile, const QString &destinationFile, QString *message)
{
    const QString folder = QFileInfo(destinationFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        setMessage(message, QStringLiteral("Unable to create recovery folder: %1").arg(folder));
        return false;
    }
    // The empty suffix stands for the database file itself, which is copied first; its side files
    // follow under the same base name, so that the copy can be opened as one database.
    const QStringList suffixes = QStringList { QString() } + databaseSidecarSuffixes();
    for (const QString &suffix : suffixes) {
        const QString from = sourceFile + suffix;
        // A missing file is skipped without an error, the database itself included, so the caller
        // has to check that the source exists.
        if (!QFileInfo::exists(from))
            continue;
        if (!QFile::copy(from, destinationFile + suffix)) {
            // Half a set of files is worse than none: a database without its side files could lack
            // recent changes.
            removeDatabaseFiles(destinationFile);
            setMessage(message, QStringLiteral("Unable to preserve damaged database: %1").arg(from));
            return false;
        }
    }
    return true;
}

// Returns that set no status leave the one a new DatabaseSalvageResult starts with. The caller
// tells the cases apart by status, message and damagedCopyPath.
DatabaseSalvageResult DatabaseLifecycle::salvageDatabase(const QString &libraryPath)
{
    DatabaseSalvageResult result;

    LibraryMaintenanceLock lock(libraryPath);
    if (!lock.tryLock(false)) {
        result.status = lock.error() == 1 ? DatabaseSalvageResult::Busy : DatabaseSalvageResult::Failed;
        result.message = lock.errorString();
        result.lockOwner = lock.ownerDescription();
        result.lockOwnerActive = lock.ownerActive();
        return result;
    }

    // An interrupted restore is settled first, because it can change which file is the live
    // database that gets judged below.
    if (!resumeInterruptedRestore(libraryPath, &result.message, true))
        return result;

    const QString live = libraryDbFilePath(libraryPath);
    if (!QFileInfo::exists(live)) {
        result.message = QStringLiteral("Library database not found: %1").arg(live);
        return result;
    }
    // A valid database returns before the copy is made, so damagedCopyPath stays empty.
    if (validateDatabase(live)) {
        result.status = DatabaseSalvageResult::AlreadyValid;
        return result;
    }

    // This has to come before REINDEX, which writes to the live file. If the copy fails, no repair
    // is tried and the path is cleared, since no files remain there.
    result.damagedCopyPath = damagedDatabaseCopyPath(libraryPath);
    if (!copyDatabaseFiles(live, result.damagedCopyPath, &result.message)) {
        result.damagedCopyPath.clear();
        return result;
    }

    {
        // The block closes the connection before the file is validated again and possibly
        // replaced. A failed REINDEX is only logged; the validation below decides.
        OwnedConnection connection = OwnedConnection::forFile(live);
        if (connection.db().isOpen()) {
            QSqlQuery reindex(connection.db());
            if (!reindex.exec(QStringLiteral("REINDEX"))) {
                QLOG_INFO().noquote() << "REINDEX did not complete during salvage:" << reindex.lastError().text();
            }
        }
        connection.db().close();
    }

    // REINDEX builds the indexes again from the table rows, so it is enough when only the indexes
    // were damaged.
    if (validateDatabase(live)) {
        QLOG_INFO().noquote() << "Library database salvaged with REINDEX" << live;
        result.status = DatabaseSalvageResult::Reindexed;
        return result;
    }

    const QString rebuilt = live + QStringLiteral(".salvage");
    // An earlier run may have left this file behind, and VACUUM INTO refuses a target that already
    // has content.
    removeDatabaseFiles(rebuilt);
    QString stepError;
    // Index and free-list damage: VACUUM INTO copies everything. It stops at
    // the first table page it cannot read; then the rows are copied one by
    // one, leaving out the ones that cannot be read.
    bool copied = copyDatabase(live, rebuilt, &stepError) && validateDatabase(rebuilt, &stepError);
    if (!copied) {
        QLOG_INFO().noquote() << "Copying the whole database failed during salvage:" << stepError;
        // The failed copy may have left a partial file, which must not mix with the rows copied
        // next.
        removeDatabaseFiles(rebuilt);
        const RowSalvage::Outcome rows = RowSalvage::copyReadableRows(live, rebuilt);
        stepError = rows.error;
        copied = rows.copied && validateDatabase(rebuilt, &stepError);
        result.lostRows = rows.lost;
    }
    if (!copied) {
        removeDatabaseFiles(rebuilt);
        // No rebuilt database is put in place, so no rows are reported as left out.
        result.lostRows.clear();
        result.message = QStringLiteral("The library database could not be repaired: %1").arg(stepError);
        QLOG_ERROR().noquote() << "Library database salvage failed" << live << result.message;
        return result;
    }

    const DatabaseRestoreResult restored = LifecycleDetail::restoreDatabase(libraryPath, rebuilt, true, true, false);
    // The rebuilt file is only an intermediate and goes whether or not the restore succeeded.
    // After a failed restore damagedCopyPath still names the preserved copy.
    removeDatabaseFiles(rebuilt);
    if (restored.status != DatabaseRestoreResult::Success) {
        result.message = restored.message;
        return result;
    }
    QLOG_INFO().noquote() << "Library database salvaged by rebuilding it" << live;
    // Lost rows do not make the salvage a failure: the status is still Rebuilt, and the message
    // then carries a warning instead of an error.
    if (!result.lostRows.isEmpty()) {
        result.message = QStringLiteral("Rows that could not be read were left out: %1")
                                 .arg(RowSalvage::describe(result.lostRows));
        QLOG_WARN().noquote() << result.message;
    }
    result.status = DatabaseSalvageResult::Rebuilt;
    return result;
}

// Removes the database, its working files, the restore marker, the covers and the id file. Files
// that are already gone do not count as failures, so the call can be repeated after a partial one.
// The damaged copies in the recovery folder stay.
bool DatabaseLifecycle::prepareRecreation(const QString &libraryPath, QString *message)
{
    if (!resumeInterruptedRestore(libraryPath, message, true))
        return false;

    const QString live = libraryDbFilePath(libraryPath);
    // A failure is remembered but does not stop the removal, so one stuck file does not keep the
    // others in place.
    bool removed = true;
    for (const QString &database : { live, live + QStringLiteral(".staged"), live + QStringLiteral(".rollback"),
                                     live + QStringLiteral(".salvage") }) {
        if (!removeDatabaseFiles(database))
            removed = false;
    }
    const QString marker = live + QStringLiteral(".restore");
    if (QFileInfo::exists(marker) && !QFile::remove(marker))
        removed = false;
    const QString covers = libraryCoversFolderPath(libraryPath);
    if (QFileInfo::exists(covers) && !QDir(covers).removeRecursively())
        removed = false;
    const QString idFile = libraryIdFilePath(libraryPath);
    if (QFileInfo::exists(idFile) && !QFile::remove(idFile))
        removed = false;

    if (!removed) {
        setMessage(message,
                   QStringLiteral("Unable to prepare library metadata for recreation: %1")
                           .arg(libraryDataFolderPath(libraryPath)));
        return false;
    }
    return true;
}

bool DatabaseLifecycle::isLibraryDatabaseValid(const QString &libraryPath)
{
    return validateDatabase(libraryDbFilePath(libraryPath));
}

// Finds each permission by trying it rather than by reading file attributes. Without a database
// file the other probes are skipped and their flags keep their initial values.
DatabaseAccess DatabaseLifecycle::checkDatabaseAccess(const QString &libraryPath)
{
    DatabaseAccess access;
    const QString live = libraryDbFilePath(libraryPath);
    if (!QFileInfo::exists(live))
        return access;
    access.exists = true;

    {
        // A unique name, so that the probe never truncates or deletes a file
        // that happens to be there.
        QTemporaryFile probe(QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("test.XXXXXX")));
        access.canWriteFolder = probe.open();
    }

    OwnedConnection connection = OwnedConnection::forFile(live);
    QSqlDatabase &db = connection.db();
    if (db.isOpen()) {
        {
            // The inner block ends the version query before the transaction below starts. An empty
            // version counts as unreadable.
            QSqlQuery version(db);
            access.canRead = version.exec(QStringLiteral("SELECT version FROM db_info")) && version.next()
                    && !version.value(0).toString().isEmpty();
        }
        // Creating a table and rolling it back proves that the file can be written without leaving
        // a change. The flag takes the result of the rollback, so a failed one also gives no write
        // access.
        if (db.transaction()) {
            QSqlQuery create(db);
            if (create.exec(QStringLiteral("CREATE TABLE test_write (id INTEGER);"))) {
                create.finish();
                access.canWrite = db.rollback();
            } else {
                db.rollback();
            }
        }
        db.close();
    }
    return access;
}
