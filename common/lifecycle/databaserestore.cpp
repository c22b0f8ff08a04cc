/*
 * Replaces a library's database with a backup while keeping a way back to the previous one. The
 * backup is first copied to a staging path, and that copy is checked and given a trial upgrade
 * before the live database is touched. Then the live database moves to a rollback path, the staged
 * copy takes its place and is upgraded if it is older. A marker file records the stage around each
 * move, so that resumeInterruptedRestore can settle a restore that was cut short. Failures before
 * the first move only need the staged copy dropped; those after it go through rollBack.
 */
#include "lifecycle/backupnaming.h"
#include "lifecycle/backupschemacheck.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/durablefiles.h"
#include "lifecycle/librarymaintenancelock.h"
#include "lifecycle/lifecycledetail.h"

#include "db/databasemanagement.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The backup with its side files, each synced before the restore moves it.
bool stageBackup(const QString &backupFile, const QString &staged)
{
    // The empty suffix comes first and stands for the database itself. Side files keep their
    // suffix under the staged name, as SQLite looks for them there; a write-ahead log left behind
    // would lose the transactions it holds.
    const QStringList suffixes = QStringList { QString() } + databaseSidecarSuffixes();
    for (const QString &suffix : suffixes) {
        if (!QFileInfo::exists(backupFile + suffix))
            continue;
        // QFile::copy does not overwrite, so the staging path has to be cleared beforehand. One
        // failed copy discards the whole set, as a database without its side files may be
        // incomplete.
        if (!QFile::copy(backupFile + suffix, staged + suffix)) {
            DatabaseLifecycle::removeDatabaseFiles(staged);
            return false;
        }
        DurableFiles::syncFileToDisk(staged + suffix);
    }
    return true;
}

} // namespace

// The public entry always asks for an invalid current database to be copied aside; only the
// LifecycleDetail version lets the caller choose.
DatabaseRestoreResult DatabaseLifecycle::restoreDatabase(const QString &libraryPath, const QString &backupFile,
                                                         bool allowInvalidCurrent, bool lockHeld)
{
    return LifecycleDetail::restoreDatabase(libraryPath, backupFile, allowInvalidCurrent, lockHeld, true);
}

// With lockHeld the caller must already own the maintenance lock, and it stays with the caller.
// Returns that set no status leave the result record's default, with the reason in the message.
DatabaseRestoreResult LifecycleDetail::restoreDatabase(const QString &libraryPath, const QString &backupFile,
                                                       bool allowInvalidCurrent, bool lockHeld,
                                                       bool preserveInvalidCurrent)
{
    using DBM = DatabaseLifecycle;
    DatabaseRestoreResult result;
    const QString currentVersion = QLatin1String(DataBaseManagement::currentDatabaseVersion);

    QString backupVersion;
    if (!DBM::validateDatabase(backupFile, &result.message, &backupVersion)) {
        result.status = DatabaseRestoreResult::InvalidBackup;
        return result;
    }
    // An empty text means the schema is accepted, so the message doubles as the flag.
    result.message = BackupSchemaCheck::refusal(backupFile);
    if (!result.message.isEmpty()) {
        QLOG_ERROR().noquote() << "Restore refused:" << backupFile << result.message;
        result.status = DatabaseRestoreResult::InvalidBackup;
        return result;
    }
    // Only a newer backup is refused here; an older one is upgraded once installed. By
    // compareVersions "10.5" is lower than "10.5.0", so a program supporting 10.5 refuses a 10.5.0
    // backup.
    if (DBM::compareVersions(backupVersion, currentVersion) > 0) {
        result.status = DatabaseRestoreResult::NewerVersion;
        result.message = QStringLiteral("The backup database version %1 is newer than supported version %2")
                                 .arg(backupVersion, currentVersion);
        return result;
    }
    if (!QFileInfo(libraryPath).isDir()) {
        result.message = QStringLiteral("Library folder does not exist: %1").arg(libraryPath);
        return result;
    }
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    if (!QDir().mkpath(dataFolder)) {
        result.message = QStringLiteral("Unable to create library metadata folder: %1").arg(dataFolder);
        return result;
    }

    // Declared at function level so that a lock taken here lasts until the function returns,
    // rollback included.
    std::optional<LibraryMaintenanceLock> lock;
    if (!lockHeld) {
        lock.emplace(libraryPath);
        if (!lock->tryLock(false)) {
            // Error code 1 is reported as Busy and any other as Failed; the owner's details are
            // passed on in both cases.
            result.status = lock->error() == 1 ? DatabaseRestoreResult::Busy : DatabaseRestoreResult::Failed;
            result.message = lock->errorString();
            result.lockOwner = lock->ownerDescription();
            result.lockOwnerActive = lock->ownerActive();
            return result;
        }
    }

    // Has to run before the leftovers are cleared below: after an interrupted restore the rollback
    // path may hold the only copy of the library's previous database. The last argument says that
    // the lock is already held.
    if (!DBM::resumeInterruptedRestore(libraryPath, &result.message, true))
        return result;

    const QString live = libraryDbFilePath(libraryPath);
    const QString staged = stagedDatabasePath(libraryPath);
    const QString rollback = rollbackDatabasePath(libraryPath);
    const QString marker = restoreMarkerPath(libraryPath);

    // A missing database is neither valid nor in need of confirmation: the restore then goes ahead
    // with nothing to back up or move aside.
    const bool previousExists = QFileInfo::exists(live);
    const bool previousValid = previousExists && DBM::validateDatabase(live);
    if (previousExists && !previousValid && !allowInvalidCurrent) {
        result.status = DatabaseRestoreResult::ConfirmationRequired;
        result.message = QStringLiteral(
                "The current library database is invalid; confirmation is required before replacing it");
        return result;
    }

    // No restore is pending any more, so whatever is left at these paths is stale. It would make
    // the staging copy fail, or mix old side files with the new database.
    DBM::removeDatabaseFiles(staged);
    DBM::removeDatabaseFiles(rollback);
    if (QFileInfo::exists(marker))
        QFile::remove(marker);

    if (!stageBackup(backupFile, staged)) {
        result.message = QStringLiteral("Unable to stage backup: %1").arg(backupFile);
        return result;
    }
    QString stagedVersion;
    if (!DBM::validateDatabase(staged, &result.message, &stagedVersion)) {
        DBM::removeDatabaseFiles(staged);
        result.status = DatabaseRestoreResult::InvalidBackup;
        return result;
    }
    // What is installed is the copy: the file named may have changed since.
    result.message = BackupSchemaCheck::refusal(staged);
    if (!result.message.isEmpty()) {
        DBM::removeDatabaseFiles(staged);
        result.status = DatabaseRestoreResult::InvalidBackup;
        return result;
    }
    if (DBM::compareVersions(stagedVersion, currentVersion) > 0) {
        DBM::removeDatabaseFiles(staged);
        result.status = DatabaseRestoreResult::NewerVersion;
        result.message = QStringLiteral("The staged database version %1 is newer than supported version %2")
                                 .arg(stagedVersion, currentVersion);
        return result;
    }
    // A backup refused after the library's backups were written would still
    // have written them: a before-restore copy that prunes older ones, a
    // before-upgrade copy of the refused file. So the upgrade is tried on the
    // staged copy first, and nothing is written for a backup that fails it.
    if (DBM::compareVersions(stagedVersion, currentVersion) != 0 && !upgradeSucceedsOn(staged, libraryPath)) {
        DBM::removeDatabaseFiles(staged);
        result.status = DatabaseRestoreResult::InvalidBackup;
        result.message = QStringLiteral("The backup of version %1 cannot be upgraded to version %2: it is not restored")
                                 .arg(stagedVersion, currentVersion);
        QLOG_ERROR().noquote() << "Restore refused:" << backupFile << result.message;
        return result;
    }

    // The backup being restored is passed as keepPath, since it may be a before-restore backup
    // itself. When it is the oldest of three, the new one makes four and pruning to three would
    // delete it. If no backup can be made the restore stops, with the live database still
    // untouched.
    if (previousValid) {
        if (!DBM::backupDatabase(libraryPath, DBM::BackupKind::BeforeRestore, &result.message, QString(), backupFile)) {
            DBM::removeDatabaseFiles(staged);
            return result;
        }
    } else if (previousExists && preserveInvalidCurrent) {
        // An invalid database cannot be backed up by copy, but what it still
        // holds may matter to its owner: keep it aside as it is.
        if (!DBM::copyDatabaseFiles(live, DBM::damagedDatabaseCopyPath(libraryPath), &result.message)) {
            DBM::removeDatabaseFiles(staged);
            return result;
        }
    }

    // Written before the first move, so that from then on a crash leaves a trace for the recovery.
    // It also records whether there was a database to put back.
    if (!DBM::writeRestoreMarker(marker, previousExists, QStringLiteral("prepared"), &result.message)) {
        DBM::removeDatabaseFiles(staged);
        return result;
    }
    // The move is all or nothing, so after a failure the live database is still in place and the
    // marker has nothing left to report.
    if (previousExists && !DBM::moveDatabaseFiles(live, rollback, &result.message)) {
        DBM::removeDatabaseFiles(staged);
        QFile::remove(marker);
        return result;
    }

    // Clears the live path and moves the previous database back; if there was none, the library
    // ends up without one again. The message of the step that failed is kept unless a step here
    // replaces it.
    const auto rollBack = [&]() {
        bool back = DBM::removeDatabaseFiles(live);
        if (back && previousExists)
            back = DBM::moveDatabaseFiles(rollback, live, &result.message);
        if (!back) {
            // The marker and the rollback copy stay: the next recovery puts
            // the previous database back.
            result.status = DatabaseRestoreResult::RollbackFailed;
            return result;
        }
        // Failed is reported only when the cleanup worked too. RollbackFailed can thus also mean
        // that the previous database is back but some restore files remain; the message tells the
        // cases apart.
        const bool stagedRemoved = DBM::removeDatabaseFiles(staged);
        const bool rollbackRemoved = DBM::removeDatabaseFiles(rollback);
        const bool markerRemoved = !QFileInfo::exists(marker) || QFile::remove(marker);
        if (!stagedRemoved || !rollbackRemoved) {
            result.status = DatabaseRestoreResult::RollbackFailed;
            result.message = QStringLiteral("The original database was restored, but restore cleanup failed");
        } else if (!markerRemoved) {
            result.status = DatabaseRestoreResult::RollbackFailed;
            result.message = QStringLiteral("The original database was restored, but the restore marker could not be "
                                            "removed");
        } else {
            result.status = DatabaseRestoreResult::Failed;
        }
        return result;
    };

    // The stage is written after each move has succeeded. A marker that cannot be updated undoes
    // the restore, because a later recovery would otherwise go by a stage that is out of date.
    if (!DBM::writeRestoreMarker(marker, previousExists, QStringLiteral("original-moved"), &result.message))
        return rollBack();
    if (!DBM::moveDatabaseFiles(staged, live, &result.message))
        return rollBack();
    if (!DBM::writeRestoreMarker(marker, previousExists, QStringLiteral("installed"), &result.message))
        return rollBack();

    // Runs while the rollback copy and the marker still exist, so a failed upgrade can be undone
    // like a failed move. Newer versions were refused above, so a difference here means an older
    // one.
    if (DBM::compareVersions(stagedVersion, currentVersion) != 0) {
        if (!upgradeLibraryDatabase(libraryPath, false)) {
            result.message = QStringLiteral("Unable to upgrade the restored database");
            return rollBack();
        }
        result.upgraded = true;
        stagedVersion = currentVersion;
    }

    result.restoredVersion = stagedVersion;
    // The marker goes before the rollback copy: once it is gone the restore counts as finished,
    // and files left by a crash after that are cleared by the next restore.
    QFile::remove(marker);
    DBM::removeDatabaseFiles(rollback);
    DBM::removeDatabaseFiles(staged);
    result.status = DatabaseRestoreResult::Success;
    // Earlier steps share this message as their output, so it is emptied to keep stray text out of
    // a successful result.
    result.message.clear();
    return result;
}
