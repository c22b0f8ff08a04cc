/*
 * Makes verified single-file copies of a library database and thins out older copies of the same
 * kind. A backup checks the live database, writes a compact copy under a temporary name, checks
 * that copy, syncs it and only then renames it, so an unfinished copy does not get the final name.
 * No index of backups is kept: the time, database version and kind are all in the file name, and
 * both the age check and the pruning read them from there. The naming, the search pattern and the
 * timestamp parsing therefore have to change together.
 */
#include "lifecycle/backupnaming.h"
#include "lifecycle/backupsfolderguard.h"
#include "lifecycle/backuptemporarycopy.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/durablefiles.h"
#include "lifecycle/lifecycleclock.h"

#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {

QString backupsFolderPath(const QString &libraryPath)
{
    return QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("backups"));
}

// The moment encoded in an automatic backup's name; invalid when it does not parse.
QDateTime backupTimestamp(const QFileInfo &backup)
{
    // Skips the 8 characters of "library-" and takes the 15 of the stamp. Whatever follows does
    // not matter, so a name with a collision counter after the stamp parses just the same.
    const QString stamp = backup.completeBaseName().mid(int(qstrlen("library-")), 15);
    return QDateTime::fromString(stamp, QLatin1String(backupTimestampFormat));
}

// The version comes from the database itself: in a file name it must stay a
// plain word, never a path.
QString versionForFileName(const QString &version)
{
    // The hyphen is replaced too, since it separates the parts of a backup name: "9.1-a/2" becomes
    // "9.1_a_2".
    static const QRegularExpression unsafe(QStringLiteral("[^0-9A-Za-z._+]"));
    return QString(version).replace(unsafe, QStringLiteral("_"));
}

void setMessage(QString *out, const QString &message)
{
    if (out)
        *out = message;
}

} // namespace

// These words are part of the names of backups already on disk and of the pattern that finds them.
// Changing one hides the existing backups of that kind from the age check and from pruning.
QString backupKindName(DatabaseLifecycle::BackupKind kind)
{
    switch (kind) {
    case DatabaseLifecycle::BackupKind::AutoUpdate:
        return QStringLiteral("auto-update");
    case DatabaseLifecycle::BackupKind::BeforeUpgrade:
        return QStringLiteral("before-upgrade");
    case DatabaseLifecycle::BackupKind::BeforeRepair:
        return QStringLiteral("before-repair");
    case DatabaseLifecycle::BackupKind::BeforeRestore:
        return QStringLiteral("before-restore");
    case DatabaseLifecycle::BackupKind::Manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn when a new kind is not handled.
    return QString();
}

// Lists the backups of one kind, newest first. Sorting by name gives that order only while the
// stamp has a fixed width and runs from the year down to the second; callers rely on it to take
// the first entries as the newest.
QFileInfoList backupFilePattern(const QString &backupsFolder, const QString &kindWord)
{
    QDir folder(backupsFolder);
    QFileInfoList files = folder.entryInfoList({ QStringLiteral("library-*-*-%1.tdb").arg(kindWord) },
                                               QDir::Files | QDir::Hidden, QDir::NoSort);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() > b.fileName(); });
    return files;
}

// The files SQLite may keep beside a database, named by appending the suffix to the full file
// name. They belong to the database and have to be copied with it, since a journal or write-ahead
// log can hold state the main file lacks.
const QStringList &databaseSidecarSuffixes()
{
    static const QStringList suffixes { QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") };
    return suffixes;
}

// Needs both a readable db_info row and a passed check, so an intact SQLite file that is not a
// library database fails too. The version output is written only on success; on failure the
// caller's string is left as it was.
bool DatabaseLifecycle::validateDatabase(const QString &databaseFile, QString *error, QString *version)
{
    bool valid = false;
    QString foundVersion;
    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    if (!connection.db().isOpen()) {
        setMessage(error, QStringLiteral("Unable to open database: %1").arg(databaseFile));
    } else {
        // The queries live in this inner block so that they are gone before the connection is: Qt
        // wants no query left on a connection that is being removed.
        QSqlQuery versionQuery(connection.db());
        QSqlQuery checkQuery(connection.db());
        const bool versionRead
                = versionQuery.exec(QStringLiteral("SELECT version FROM db_info")) && versionQuery.next();
        // quick_check answers with the single row "ok" when it finds nothing, and with rows
        // describing problems otherwise, so the first row decides.
        const bool checked = checkQuery.exec(QStringLiteral("PRAGMA quick_check")) && checkQuery.next();
        valid = versionRead && checked && checkQuery.value(0).toString() == QLatin1String("ok");
        if (valid)
            foundVersion = versionQuery.value(0).toString();
        else
            setMessage(error, QStringLiteral("Database validation failed: %1").arg(databaseFile));
    }
    if (valid && version)
        *version = foundVersion;
    return valid;
}

// VACUUM INTO reads the source in one transaction, so the copy is consistent even if the library
// is in use, includes what is committed in the write-ahead log, and comes out as one compact file.
bool DatabaseLifecycle::copyDatabase(const QString &sourceFile, const QString &destinationFile, QString *error)
{
    bool copied = false;
    OwnedConnection connection = OwnedConnection::forFile(sourceFile);
    if (!connection.db().isOpen()) {
        setMessage(error, QStringLiteral("Unable to open database: %1").arg(sourceFile));
    } else {
        QString target = QDir::toNativeSeparators(destinationFile);
        // The path is placed inside a quoted SQL string, where a quote is written twice:
        // "it's.tdb" has to appear as 'it''s.tdb'.
        target.replace(QLatin1Char('\''), QStringLiteral("''"));
        QSqlQuery vacuum(connection.db());
        copied = vacuum.exec(QStringLiteral("VACUUM main INTO '%1'").arg(target));
        if (!copied)
            setMessage(error, vacuum.lastError().text());
    }
    return copied;
}

// Returns true without making a file when a recent automatic backup is enough, so success does not
// prove that a new backup exists. Age check, folder guard and pruning apply only without a
// destination file.
bool DatabaseLifecycle::backupDatabase(const QString &libraryPath, BackupKind kind, QString *error,
                                       const QString &destinationFile, const QString &keepPath)
{
    const QString liveDatabase = libraryDbFilePath(libraryPath);
    const QString backupsFolder = backupsFolderPath(libraryPath);
    const bool toDestination = !destinationFile.isEmpty();
    // Read once, so that the age check and the stamp in the file name refer to the same moment.
    const QDateTime now = LifecycleClock::currentDateTime();

    if (!toDestination && !QDir().mkpath(backupsFolder)) {
        setMessage(error, QStringLiteral("Unable to create backup directory: %1").arg(backupsFolder));
        return false;
    }
    std::optional<BackupsFolderGuard> folderGuard;
    if (!toDestination) {
        folderGuard.emplace(backupsFolder);
        folderGuard->removeLeftovers();
        folderGuard->holdShared();
    }

    if (!toDestination && (kind == BackupKind::AutoUpdate || kind == BackupKind::BeforeRepair)) {
        // In seconds: a day before another automatic backup, an hour before a repair. With an
        // automatic backup from 10:00, a repair at 10:30 makes none (1800 < 3600), while one at
        // 12:00 does. The other kinds are not subject to this check.
        const qint64 minimumAge = kind == BackupKind::AutoUpdate ? 86400 : 3600;
        const QFileInfoList autoBackups = backupFilePattern(backupsFolder, backupKindName(BackupKind::AutoUpdate));
        // The list is newest first, so the first name with a readable stamp decides and the loop
        // ends there.
        for (const QFileInfo &backup : autoBackups) {
            const QDateTime stamp = backupTimestamp(backup);
            if (!stamp.isValid())
                continue;
            if (stamp.secsTo(now) < minimumAge) {
                QLOG_INFO().noquote() << "Skipping database backup: a recent automatic backup exists"
                                      << backup.absoluteFilePath();
                return true;
            }
            break;
        }
    }

    QString databaseVersion;
    // A damaged database must stop here: its backup would enter the rotation, and pruning could
    // then drop a good older one for it.
    if (!validateDatabase(liveDatabase, error, &databaseVersion)) {
        QLOG_ERROR().noquote() << "Database backup blocked: source database is invalid" << liveDatabase;
        return false;
    }

    const QString version = versionForFileName(databaseVersion);
    const QString kindWord = backupKindName(kind);
    const QString stamp = now.toString(QLatin1String(backupTimestampFormat));
    const QString finalName = toDestination
            ? QDir::cleanPath(destinationFile)
            : QDir(backupsFolder).filePath(QStringLiteral("library-%1-db-%2-%3.tdb").arg(stamp, version, kindWord));

    // Without this check the rename at the end could put the copy in place of the live database.
    if (DurableFiles::sameFile(finalName, liveDatabase)) {
        setMessage(error, QStringLiteral("The backup destination cannot be the live library database"));
        return false;
    }

    // Beside a destination of the user's choice no folder guard runs: what
    // killed backups to the same destination left is removed here.
    if (toDestination)
        BackupTemporaryCopy::removeLeftovers(finalName);
    // VACUUM INTO writes into the empty file it is given.
    BackupTemporaryCopy temporary(finalName);
    if (!temporary.isReady()) {
        setMessage(error, temporary.errorString());
        return false;
    }
    const QString temporaryName = temporary.fileName();

    QString stepError;
    // The copy is checked as well as the source, because a write may fail in ways the copying
    // statement does not report.
    if (!copyDatabase(liveDatabase, temporaryName, &stepError) || !validateDatabase(temporaryName, &stepError)) {
        removeDatabaseFiles(temporaryName);
        QLOG_ERROR().noquote() << "Database backup failed" << temporaryName << stepError;
        setMessage(error, stepError);
        return false;
    }
    // Synced before the rename, so that after a power cut the final name does not stand for data
    // that never reached the disk.
    DurableFiles::syncFileToDisk(temporaryName);

    QString installedName = finalName;
    if (toDestination) {
        if (!DurableFiles::renameReplacing(temporaryName, finalName)) {
            const QString message = QStringLiteral("Unable to replace destination file: %1").arg(finalName);
            removeDatabaseFiles(temporaryName);
            QLOG_ERROR().noquote() << "Database backup replacement failed" << finalName << message;
            setMessage(error, message);
            return false;
        }
        temporary.take();
    } else {
        int counter = 0;
        // QFile::rename never replaces an existing file, so a backup taken in
        // the same second by anyone else is kept and the next name is tried.
        while (!QFile::rename(temporaryName, installedName)) {
            // A failed rename with no file of that name is a real error, such as a missing
            // permission. Trying further names would then loop forever.
            if (!QFileInfo::exists(installedName)) {
                setMessage(error, QStringLiteral("Unable to install database backup: %1").arg(installedName));
                removeDatabaseFiles(temporaryName);
                return false;
            }
            ++counter;
            // The counter goes after the stamp, giving
            // "library-<stamp>-000001-db-<version>-<kind>.tdb", which the search pattern and the
            // stamp parsing still accept.
            installedName = QDir(backupsFolder)
                                    .filePath(QStringLiteral("library-%1-%2-db-%3-%4.tdb")
                                                      .arg(stamp)
                                                      .arg(counter, 6, 10, QLatin1Char('0'))
                                                      .arg(version, kindWord));
        }
        temporary.take();
        DurableFiles::syncParentFolder(installedName);
    }

    QLOG_INFO().noquote() << "Database backup created" << installedName;

    if (!toDestination)
        pruneBackups(backupsFolder, kind, installedName, keepPath);
    return true;
}

// Collects the paths to keep first and then deletes the other backups of this kind; other kinds
// are not touched. A file that cannot be deleted is left for a later run.
void DatabaseLifecycle::pruneBackups(const QString &backupsFolder, BackupKind kind, const QString &newBackup,
                                     const QString &keepPath)
{
    BackupsFolderGuard(backupsFolder).removeLeftovers();
    const QFileInfoList backups = backupFilePattern(backupsFolder, backupKindName(kind));

    QSet<QString> kept;
    // The new backup and keepPath are kept whatever the limits below say. Paths are made absolute
    // so that they compare equal to those of the folder listing.
    kept.insert(QFileInfo(newBackup).absoluteFilePath());
    if (!keepPath.isEmpty())
        kept.insert(QFileInfo(keepPath).absoluteFilePath());

    if (kind != BackupKind::AutoUpdate) {
        const qsizetype keepNewest = kind == BackupKind::Manual ? 10 : 3;
        for (qsizetype i = 0; i < std::min(keepNewest, backups.size()); ++i)
            kept.insert(backups.at(i).absoluteFilePath());
    } else {
        const QDate today = LifecycleClock::currentDateTime().date();
        QSet<QString> monthsSeen;
        // Keeps everything under 14 days old, then one backup per calendar month up to 380 days.
        // On the 20th, one from the 10th stays as recent; of those from the 5th and the 2nd, 15
        // and 18 days old, only the 5th stays.
        for (const QFileInfo &backup : backups) {
            const QDateTime stamp = backupTimestamp(backup);
            if (!stamp.isValid())
                continue;
            const qint64 days = stamp.date().daysTo(today);
            if (days < 14) {
                kept.insert(backup.absoluteFilePath());
            } else if (days < 380) {
                const QString month = stamp.date().toString(QStringLiteral("yyyy-MM"));
                // Newest first means that the first backup met in a month is that month's latest.
                if (!monthsSeen.contains(month)) {
                    monthsSeen.insert(month);
                    kept.insert(backup.absoluteFilePath());
                }
            }
        }
    }

    for (const QFileInfo &backup : backups) {
        const QString path = backup.absoluteFilePath();
        if (kept.contains(path))
            continue;
        QLOG_INFO().noquote() << "Removing old database backup" << path;
        QFile::remove(path);
    }
}
