#pragma once

#include "db/databaselifecycletypes.h"

#include <QString>

#include <functional>

class QSqlDatabase;

// Variants of the public lifecycle operations for their callers inside this
// area, which already did part of the work.
namespace LifecycleDetail {

// The upgrade of updateToCurrentVersion; a restore in progress passes false
// so that its own marker and rollback copy stay in place until it finishes.
bool upgradeLibraryDatabase(const QString &libraryPath, bool recoverInterruptedRestore);

// Runs the upgrade of upgradeLibraryDatabase on the database file inside a
// transaction it then rolls back, with no backup: whether the upgrade would
// succeed, the file left as it was. libraryPath gives the covers the steps
// read.
bool upgradeSucceedsOn(const QString &databaseFile, const QString &libraryPath);

// The schemas library databases of every older version had, as the upgrades
// know them, built one after the other on the empty database given: the
// first tables, then what each upgrade step left (with the indexes the
// programs of that version made beside it). visit sees each in turn, with
// the version of the step that left it (empty for the first tables); false
// from it, or a statement that fails, ends the walk with false.
bool walkUpgradeSchemas(const QSqlDatabase &db, const std::function<bool(const QString &version)> &visit);

// The restore of restoreDatabase. preserveInvalidCurrent copies an invalid
// live database to the "recovery" folder before it is replaced; the salvage,
// which preserved it already, passes false.
DatabaseRestoreResult restoreDatabase(const QString &libraryPath, const QString &backupFile, bool allowInvalidCurrent,
                                      bool lockHeld, bool preserveInvalidCurrent);

// The database file and its side files, any of them.
bool databaseFilesExist(const QString &databaseFile);

// The restore's files beside the live database of a library.
QString stagedDatabasePath(const QString &libraryPath);
QString rollbackDatabasePath(const QString &libraryPath);
QString restoreMarkerPath(const QString &libraryPath);

} // namespace LifecycleDetail
