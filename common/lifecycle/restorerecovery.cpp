/*
 * Moves, removes and marks the files of a database restore, and brings a library back to one
 * settled state after a restore was cut short. The marker records whether a database existed
 * before the restore, and the rollback files hold that database while it is out of place.
 * resumeInterruptedRestore reads these traces under the maintenance lock, puts the rollback
 * database back if there is one, and then clears the leftovers.
 */
#include "lifecycle/backupnaming.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/durablefiles.h"
#include "lifecycle/librarymaintenancelock.h"
#include "lifecycle/lifecycledetail.h"

#include "db/databasemanagement.h"
#include "util/librarypaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

void setMessage(QString *out, const QString &message)
{
    if (out)
        *out = message;
}

bool removeFileIfPresent(const QString &path)
{
    // A file that is already absent counts as removed, so a cleanup can be repeated.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

QStringList databaseFileSuffixes()
{
    // The empty suffix stands for the main file. It comes first, so a move takes the main file
    // before its side files.
    return QStringList { QString() } + databaseSidecarSuffixes();
}

} // namespace

QString LifecycleDetail::stagedDatabasePath(const QString &libraryPath)
{
    return libraryDbFilePath(libraryPath) + QStringLiteral(".staged");
}

QString LifecycleDetail::rollbackDatabasePath(const QString &libraryPath)
{
    return libraryDbFilePath(libraryPath) + QStringLiteral(".rollback");
}

QString LifecycleDetail::restoreMarkerPath(const QString &libraryPath)
{
    return libraryDbFilePath(libraryPath) + QStringLiteral(".restore");
}

bool LifecycleDetail::databaseFilesExist(const QString &databaseFile)
{
    // A side file alone is enough for true here, so that stray ones get cleaned up too.
    const QStringList suffixes = databaseFileSuffixes();
    for (const QString &suffix : suffixes) {
        if (QFileInfo::exists(databaseFile + suffix))
            return true;
    }
    return false;
}

bool DatabaseLifecycle::writeRestoreMarker(const QString &markerFile, bool originalExisted, const QString &stage,
                                           QString *message)
{
    QSaveFile marker(markerFile);
    // resumeInterruptedRestore searches for the exact text "original=1" with its line end, so the
    // two must change together.
    const QByteArray content
            = QByteArray("original=") + (originalExisted ? "1" : "0") + "\nstage=" + stage.toUtf8() + '\n';
    // The commit renames a finished temporary file over the marker: a reader finds the old marker
    // or the whole new one, not half of one.
    if (!marker.open(QIODevice::WriteOnly) || marker.write(content) != content.size() || !marker.commit()) {
        setMessage(message, marker.errorString());
        return false;
    }
    // QSaveFile syncs the content; the folder entry of the new marker must
    // reach the disk before the next stage moves a database.
    DurableFiles::syncParentFolder(markerFile);
    return true;
}

bool DatabaseLifecycle::moveDatabaseFiles(const QString &sourceFile, const QString &destinationFile, QString *message)
{
    QStringList moved;
    const QStringList suffixes = databaseFileSuffixes();
    for (const QString &suffix : suffixes) {
        const QString from = sourceFile + suffix;
        const QString to = destinationFile + suffix;
        if (!QFileInfo::exists(from))
            continue;
        // rename(2) would replace the destination: refuse an occupied name.
        if (QFileInfo::exists(to) || !DurableFiles::renameReplacing(from, to)) {
            // Undone in reverse, so the main file returns last. If the main file had moved and a
            // side file could not, the main file goes back to its old name.
            for (auto it = moved.crbegin(); it != moved.crend(); ++it)
                DurableFiles::renameReplacing(destinationFile + *it, sourceFile + *it);
            setMessage(message, QStringLiteral("Unable to move %1 to %2").arg(from, to));
            return false;
        }
        moved.append(suffix);
    }
    return true;
}

bool DatabaseLifecycle::removeDatabaseFiles(const QString &databaseFile)
{
    // Goes on after a failure to remove as much as it can; false means at least one file is still
    // there.
    bool removed = removeFileIfPresent(databaseFile);
    for (const QString &suffix : databaseSidecarSuffixes()) {
        if (!removeFileIfPresent(databaseFile + suffix))
            removed = false;
    }
    return removed;
}

bool DatabaseLifecycle::resumeInterruptedRestore(const QString &libraryPath, QString *message, bool lockHeld,
                                                 int *lockError)
{
    using namespace LifecycleDetail;

    if (lockError)
        *lockError = 0;

    const QString live = libraryDbFilePath(libraryPath);
    const QString staged = stagedDatabasePath(libraryPath);
    const QString rollback = rollbackDatabasePath(libraryPath);
    const QString marker = restoreMarkerPath(libraryPath);

    const bool markerExists = QFileInfo::exists(marker);
    // With no trace of a restore the call ends here, without creating a lock file.
    if (!markerExists && !databaseFilesExist(staged) && !databaseFilesExist(rollback))
        return true;

    // Lives until the function returns, so the whole recovery runs under the lock. A caller that
    // holds the lock must say so with lockHeld: a second lock object would be refused by the
    // caller's own lock.
    std::optional<LibraryMaintenanceLock> lock;
    if (!lockHeld) {
        lock.emplace(libraryPath);
        if (!lock->tryLock(false)) {
            if (lockError)
                *lockError = lock->error();
            setMessage(message, lock->errorString());
            return false;
        }
    }

    // Leftovers that stay after a failed removal are handled again by the
    // next recovery, which then finds the same outcome.
    const auto cleanUp = [&] {
        // The marker goes last, so a cut during the cleanup leaves it for the next recovery to
        // read.
        removeDatabaseFiles(staged);
        removeDatabaseFiles(rollback);
        removeFileIfPresent(marker);
    };

    if (markerExists) {
        QByteArray content;
        QFile markerFile(marker);
        if (markerFile.open(QIODevice::ReadOnly))
            content = markerFile.readAll();
        // A marker that cannot be read gives empty content and is taken as "no original".
        const bool originalExisted = content.contains("original=1\n");

        // Decisions look at main files only: a side file left alone is no database.
        if (QFileInfo::exists(rollback)) {
            // Whatever stage was reached, the previous database goes back.
            if (!removeDatabaseFiles(live)) {
                setMessage(message, QStringLiteral("Unable to remove %1").arg(live));
                return false;
            }
            if (!moveDatabaseFiles(rollback, live, message))
                return false;
            cleanUp();
            return true;
        }
        if (originalExisted) {
            // With no rollback main file to put back, the live database is kept as it is.
            if (QFileInfo::exists(live)) {
                cleanUp();
                return true;
            }
            removeDatabaseFiles(staged);
            removeFileIfPresent(marker);
            setMessage(message, QString());
            return true;
        }
        if (QFileInfo::exists(live)) {
            if (validateDatabase(live)) {
                cleanUp();
                return true;
            }
            cleanUp();
            setMessage(message, QString());
            return true;
        }
        // Neither a previous nor a new database exists, so the caller must restore again. Once
        // these files are gone, a later call finds no marker and does not repeat this error.
        removeDatabaseFiles(staged);
        removeFileIfPresent(marker);
        setMessage(message, QStringLiteral("Interrupted restore did not install a database; retry the restore"));
        return false;
    }

    // Without a marker a staged copy is not used for anything, whatever else is found.
    removeDatabaseFiles(staged);
    // A live main file wins over a rollback copy; the copy is moved back only when the live one is
    // missing.
    if (QFileInfo::exists(live)) {
        removeDatabaseFiles(rollback);
        return true;
    }
    if (QFileInfo::exists(rollback))
        return moveDatabaseFiles(rollback, live, message);
    // Reached only when the rollback has no main file: side files alone cannot be opened as a
    // database.
    removeDatabaseFiles(rollback);
    return true;
}
