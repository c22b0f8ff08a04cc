/*
 * Runs maintenance on one library from the command line and turns each outcome into an exit code.
 * Positional argument 0 is the command word itself, so the handlers take the library path from
 * index 1 and a backup file or destination from index 2. The XML rescan and the comic info repair
 * are worker threads: the code connects their signals, starts them and spins a local event loop
 * until they finish. Backup, restore and salvage are direct calls into DatabaseLifecycle whose
 * result decides the message and the code.
 */
#include "maintenancecommands.h"

#include "consoleuilibrarycreator.h"
#include "db/databasemanagement.h"
#include "library/comicinforepairer.h"
#include "library/xmlinfolibraryscanner.h"
#include "lifecycle/databaselifecycle.h"
#include "server/tessarylocalserver.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>

#include <iostream>

namespace {

// Lets std::cout print a QString; the bytes written are UTF-8, whatever encoding the console uses.
std::ostream &operator<<(std::ostream &stream, const QString &text)
{
    return stream << text.toStdString();
}

// Shared by the handlers that take the maintenance lock. The option has to be declared on the
// parser before this is asked.
bool removeStaleLockRequested(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("remove-stale-lock"));
}

// The clean absolute path of an existing folder, or empty after the message.
QString existingLibraryFolder(const QString &path)
{
    // A relative path is resolved against the working directory: from /srv, "a/../lib/" becomes
    // "/srv/lib", provided that folder exists. A path that names a file is refused like a missing
    // one.
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) {
        std::cout << "Directory not found." << std::endl;
        return {};
    }
    return QDir::cleanPath(folder.absoluteFilePath());
}

// Prints a dot per comic a worker reports and counts them.
struct Progress
{
    quint32 processed = 0;
    void comic()
    {
        ++processed;
        // The dots form one unfinished line, so without the flush they could sit in the buffer and
        // appear all at once at the end.
        std::cout << "." << std::flush;
    }
};

} // namespace

namespace ConsoleLibraryMaintenance {

// The settings are not used. Success needs a run without a failed signal and a commit, so a scan
// that ends quietly without committing counts as a failure too.
bool rescanXMLInfoLibrary(QSettings *, const QString &path, bool removeStaleLock)
{
    const QString cleanPath = existingLibraryFolder(path);
    if (cleanPath.isEmpty())
        return false;

    QEventLoop loop;
    Tessary::XMLInfoLibraryScanner scanner;
    if (!recoverStaleLockIfRequested(cleanPath, removeStaleLock))
        return false;

    Progress progress;
    bool error = false;
    // Context object for the lambdas: signals emitted on the worker thread are queued to this
    // thread and run inside loop.exec(). It is declared after progress and error, so it is
    // destroyed first and no connection outlives the variables the lambdas refer to.
    QObject receiver;
    QObject::connect(&scanner, &QThread::finished, &receiver, [&progress, &error] {
        std::cout << (error ? "Failed." : "Done!") << std::endl;
        if (progress.processed != 0)
            std::cout << "Number of comics processed = " << progress.processed << std::endl;
    });
    QObject::connect(&scanner, &Tessary::XMLInfoLibraryScanner::comicScanned, &receiver,
                     [&progress](const QString &, const QString &) { progress.comic(); });
    QObject::connect(&scanner, &Tessary::XMLInfoLibraryScanner::failed, &receiver, [&error](const QString &text) {
        error = true;
        std::cout << std::endl << "XML rescan failed: " << text << std::endl;
    });
    // Connected after the summary lambda on the same signal. Queued calls keep the order of
    // connection, so the summary is printed before the loop quits.
    QObject::connect(&scanner, &QThread::finished, &loop, &QEventLoop::quit);

    scanner.scanLibrary(cleanPath, libraryDataFolderPath(cleanPath));
    std::cout << "Scanning comics" << std::flush;
    scanner.start();
    loop.exec();
    // finished is emitted while the thread is still winding down. Waiting here makes sure it has
    // ended before its results are read and the scanner is destroyed, as destroying a running
    // QThread aborts the program.
    scanner.wait();

    // LockFailedError means that another process holds the lock. Other lock errors, such as
    // missing permissions, do not get this help text.
    if (scanner.lockFailure().error == QLockFile::LockFailedError)
        printMaintenanceLockHelp();
    return !error && scanner.committed();
}

// Comics that could not be repaired do not change the exit code: a run with 10 repaired and 2
// failed lists the two paths and still returns 0. Only a busy lock, an error of the whole run or a
// failed precondition gives 1.
int repairLibrary(QSettings *settings, const QString &path, bool removeStaleLock)
{
    const QString cleanPath = existingLibraryFolder(path);
    if (cleanPath.isEmpty())
        return 1;

    QEventLoop loop;
    auto *repairer = new Tessary::ComicInfoRepairer(settings);
    // A failed recovery ends the command here, whereas the restore and salvage commands go on and
    // let the operation report the lock.
    if (!recoverStaleLockIfRequested(cleanPath, removeStaleLock)) {
        delete repairer;
        return 1;
    }

    Progress progress;
    QObject receiver;
    QObject::connect(repairer, &Tessary::ComicInfoRepairer::comicProcessed, &receiver,
                     [&progress](const QString &, const QString &) { progress.comic(); });
    QObject::connect(repairer, &QThread::finished, &loop, &QEventLoop::quit);

    std::cout << "Repairing comics" << std::flush;
    // The repairer gets no separate start() from here, unlike the scanner. The signals are
    // connected before this call, so even a very quick finish is seen: the queued quit waits until
    // loop.exec() runs.
    repairer->repairLibrary(cleanPath, libraryDataFolderPath(cleanPath));
    loop.exec();
    repairer->wait();

    // A copy taken after wait(), when the worker can no longer change the numbers; it stays valid
    // after the repairer is deleted.
    const Tessary::RepairStatistics stats = repairer->stats();
    int result = 0;
    // Tested before the general error because a busy lock fills in the error text as well and
    // would otherwise be reported without the help on the lock.
    if (stats.lockBusy) {
        std::cout << std::endl << stats.error << std::endl;
        printMaintenanceLockHelp();
        result = 1;
    } else if (!stats.error.isEmpty()) {
        std::cout << std::endl << "Repair failed: " << stats.error << std::endl;
        result = 1;
    } else {
        std::cout << std::endl
                  << "Repaired: " << stats.repaired << std::endl
                  << "Failed: " << stats.failed << std::endl
                  << "Missing files: " << stats.missing << std::endl;
        for (const QString &failedPath : stats.failedPaths)
            std::cout << "  " << failedPath << std::endl;
    }
    delete repairer;
    return result;
}

} // namespace ConsoleLibraryMaintenance

// The library path itself is not checked, so a mistyped one gives an empty list, and
// "list-backups" then prints nothing and still returns 0.
QFileInfoList listManagedBackups(const QString &libraryPath)
{
    const QDir backups(QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("backups")));
    if (!backups.exists())
        return {};
    return backups.entryInfoList({ QStringLiteral("library-*.tdb") }, QDir::Files, QDir::Name | QDir::Reversed);
}

int backupLibraryCommand(QCoreApplication &, QCommandLineParser &parser, QTextStream &out)
{
    // at() does not tolerate a missing index, so all three positional arguments must be present
    // when the handler runs.
    const QStringList arguments = parser.positionalArguments();
    const QString destination = arguments.at(2);
    QString error;
    if (DatabaseLifecycle::backupDatabase(arguments.at(1), DatabaseLifecycle::BackupKind::Manual, &error,
                                          destination)) {
        out << "Backup created: " << QDir::cleanPath(destination) << Qt::endl;
        return 0;
    }
    out << "Backup failed: " << error << Qt::endl;
    return 1;
}

int listBackupsCommand(QCoreApplication &, QCommandLineParser &parser, QTextStream &out)
{
    const QFileInfoList backups = listManagedBackups(parser.positionalArguments().at(1));
    for (const QFileInfo &backup : backups)
        out << backup.fileName() << '\t' << backup.absoluteFilePath() << Qt::endl;
    return 0;
}

int restoreLibraryCommand(QCoreApplication &, QCommandLineParser &parser, QSettings *settings, QTextStream &out)
{
    const QStringList arguments = parser.positionalArguments();
    const QString libraryPath = arguments.at(1);
    const bool removeStaleLock = removeStaleLockRequested(parser);

    if (TessaryLocalServer::isRunning()) {
        out << "Restore failed: stop TessaryLibraryServer and other Tessary applications first." << Qt::endl;
        return 3;
    }

    // The restore takes the maintenance lock itself and never recovers a
    // stale one, so the recovery the user asked for comes first; when it
    // fails the restore reports the lock as held.
    if (removeStaleLock) {
        // out and std::cout buffer separately although both write to standard output. Flushing
        // first keeps earlier text ahead of whatever the recovery prints.
        out.flush();
        recoverStaleLockIfRequested(libraryPath, true);
    }

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(
            libraryPath, arguments.at(2), parser.isSet(QStringLiteral("allow-invalid-current")), false);
    if (result.status == DatabaseRestoreResult::Success) {
        out << "Database restored (version " << result.restoredVersion << ")" << Qt::endl;
        if (parser.isSet(QStringLiteral("update-library"))) {
            ConsoleUILibraryCreator creator(settings);
            // A failed update does not undo the restore, which is why it has a code of its own
            // instead of 1.
            if (!creator.updateLibrary(libraryPath, false)) {
                out << "Restore succeeded, but the library update failed." << Qt::endl;
                return 5;
            }
        }
        return 0;
    }

    out << "Restore failed: " << result.message << Qt::endl;
    if (result.status == DatabaseRestoreResult::Busy)
        return 3;
    if (result.status == DatabaseRestoreResult::RollbackFailed)
        return 4;
    return 1;
}

int repairLibraryDbCommand(QCoreApplication &, QCommandLineParser &parser, QTextStream &out)
{
    const QString libraryPath = parser.positionalArguments().at(1);
    // As with the restore: the salvage takes the lock without recovering it.
    if (removeStaleLockRequested(parser)) {
        out.flush();
        recoverStaleLockIfRequested(libraryPath, true);
    }

    const DatabaseSalvageResult result = DatabaseLifecycle::salvageDatabase(libraryPath);
    // Used on the successful outcomes as well as the failed one, so the user learns of a preserved
    // copy whenever there is one.
    const auto printDamagedCopy = [&out, &result] {
        if (!result.damagedCopyPath.isEmpty())
            out << "The damaged original was preserved at: " << result.damagedCopyPath << Qt::endl;
    };
    switch (result.status) {
    case DatabaseSalvageResult::AlreadyValid:
        out << "Library database is already valid." << Qt::endl;
        printDamagedCopy();
        return 0;
    case DatabaseSalvageResult::Reindexed:
        out << "Library database repaired by rebuilding its indexes." << Qt::endl;
        printDamagedCopy();
        return 0;
    case DatabaseSalvageResult::Rebuilt:
        out << "Library database repaired by rebuilding it." << Qt::endl;
        if (!result.message.isEmpty())
            out << result.message << Qt::endl;
        printDamagedCopy();
        return 0;
    // Busy also lands here and is separated again at the final return. A status added to the enum
    // later would be reported as a failure with code 1, without a compiler warning about an
    // unhandled case.
    default:
        break;
    }
    out << "Repair failed: " << result.message << Qt::endl;
    printDamagedCopy();
    out << "You can restore a backup with restore-library or recreate the library." << Qt::endl;
    return result.status == DatabaseSalvageResult::Busy ? 3 : 1;
}

int repairLibraryCommand(QCoreApplication &, QCommandLineParser &parser, QSettings *settings)
{
    return ConsoleLibraryMaintenance::repairLibrary(settings, parser.positionalArguments().at(1),
                                                    removeStaleLockRequested(parser));
}

int rescanXmlInfoCommand(QCoreApplication &, QCommandLineParser &parser, QSettings *settings)
{
    return ConsoleLibraryMaintenance::rescanXMLInfoLibrary(settings, parser.positionalArguments().at(1),
                                                           removeStaleLockRequested(parser))
            ? 0
            : 1;
}
