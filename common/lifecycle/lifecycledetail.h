#pragma once

#include "db/databaselifecycletypes.h"

#include <QString>

// Variants of the public lifecycle operations for their callers inside this
// area, which already did part of the work.
namespace LifecycleDetail {

// The upgrade of updateToCurrentVersion; a restore in progress passes false
// so that its own marker and rollback copy stay in place until it finishes.
bool upgradeLibraryDatabase(const QString &libraryPath, bool recoverInterruptedRestore);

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
