#pragma once

#include "db/databasemanagement.h"
#include "lifecycle/databaselifecycle.h"

#include <QFileInfoList>
#include <QString>
#include <QStringList>

// Names of the automatic backups in a library's "backups" folder:
// "library-<stamp>-db-<version>-<kind>.tdb", or, when that name is taken,
// "library-<stamp>-<counter>-db-<version>-<kind>.tdb". The stamp always fills
// the 15 characters after "library-", which is where the skip and prune rules
// read it back.
inline constexpr char backupTimestampFormat[] = "yyyyMMdd-HHmmss";

// The word that names a kind in file names; empty for an unknown value.
QString backupKindName(DatabaseLifecycle::BackupKind kind);

// The files of one kind in the backups folder ("library-*-*-<word>.tdb"),
// newest first (descending by name, since the stamp leads the name). Reads
// the folder.
QFileInfoList backupFilePattern(const QString &backupsFolder, const QString &kindWord);

// "-journal", "-wal", "-shm": the side files that travel with a database file
// whenever it is moved, copied or removed.
const QStringList &databaseSidecarSuffixes();
