#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfoList>
#include <QSettings>
#include <QString>
#include <QTextStream>

// The library maintenance commands of TessaryLibraryServer. Each handler runs
// after the command line was processed with the command's own positional
// arguments registered (the dispatch does that), reads them from the parser
// and returns the command's exit code. All of them touch the library on disk.

// "backup-library" <path> <destination>: 0 created, 1 failed.
int backupLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QTextStream &out);
// "list-backups" <path>: always 0.
int listBackupsCommand(QCoreApplication &app, QCommandLineParser &parser, QTextStream &out);
// "restore-library" <path> <backup>: 0 restored; 1 failed; 3 another library
// program runs or the maintenance lock is held; 4 the previous database could
// not be put back; 5 restored but the requested update failed.
int restoreLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out);
// "repair-library-db" <path>: 0 valid or repaired, 3 lock held, 1 failed.
int repairLibraryDbCommand(QCoreApplication &app, QCommandLineParser &parser, QTextStream &out);
// "repair-library" <path>: 0 the repair ran, 1 it could not run or failed.
int repairLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);
// "rescan-xml-info" <path>: 0 committed without error, else 1.
int rescanXmlInfoCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);

// The "library-*.tdb" files of the library's "backups" folder, by file name
// descending (newest first within a kind); empty when there is none. Reads
// the folder.
QFileInfoList listManagedBackups(const QString &libraryPath);

// Run the ComicInfo.xml rescan and the comic info repair synchronously with
// console progress on standard output (a dot per comic, error lines, a
// summary), as the console library creator does for creation and update.
namespace ConsoleLibraryMaintenance {
// True when the rescan committed its changes without error.
bool rescanXMLInfoLibrary(QSettings *settings, const QString &path, bool removeStaleLock);
// The exit code: 0 when the repair ran, 1 when it could not run or failed.
int repairLibrary(QSettings *settings, const QString &path, bool removeStaleLock);
} // namespace ConsoleLibraryMaintenance
