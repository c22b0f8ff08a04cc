#pragma once

#include "organize_files/filemove.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace OrganizeFiles {

// A run record read back from its file: what the undo replays. The paths of
// the moves and folders are the library paths as stored ("/" first),
// untouched; whoever uses them checks where they lead.
struct RunRecord
{
    QString path; // the record file
    QString basePath; // absolute base folder of the run
    qint64 startedAt = 0;
    bool complete = false; // from the last footer; false without one
    QList<FileMove> moves;
    QStringList removedDirs;
    QStringList createdDirs;
    QList<QVariantMap> removedFolders;
    QList<qint64> createdFolders;
};

// "<library>/.tessarylibrary/organize": where the records of a library live.
QString organizeFolderPath(const QString &libraryPath);

// Reads the record file; false, with the record untouched, when it cannot be
// opened. Lines that do not parse or name no known type are skipped, and
// CRLF line ends read as well as LF ones. Touches the disk.
bool readRunRecord(const QString &libraryPath, const QString &recordFile, RunRecord *record);

// Keeps the ten newest record files of the library. Touches the disk.
void pruneRunRecords(const QString &libraryPath);

} // namespace OrganizeFiles
