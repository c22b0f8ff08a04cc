#pragma once

#include "organize_files/filemove.h"

#include <QList>
#include <QString>
#include <QStringList>

// The file primitives of the organizer's runs and undos. All of them touch
// the disk; none of them ever replaces an existing file.
namespace OrganizeFiles {

// One step of a run: a move, or the first half of a move that waits under a
// temporary name while the files of a cycle change places.
struct OrderedMove
{
    FileMove move;
    bool viaTemporaryName = false;
};

// Moves one file. Never over an existing file; a change of case only goes
// through a temporary name; across file systems the file is copied, checked
// for size, synced and the original removed. False with the reason in error.
bool moveFile(const QString &source, const QString &target, QString *error);

// "<path>.tessary-organize", or with "-1", "-2" ... while that name is taken.
QString temporaryName(const QString &path);

// The moves in an order in which no file is moved onto a place that another
// file of the run has not left yet; one move of each cycle goes through a
// temporary name.
QList<OrderedMove> orderMoves(const QList<FileMove> &moves);

// Removes each folder that is empty (hidden and system entries count), then
// its parents while they became empty, never the base or above it. The
// folders removed, deepest first.
QStringList removeEmptySourceFolders(const QStringList &folders, const QString &base);

// Removes each of the folders that exists and is empty, deepest first.
QStringList removeEmptyFolders(const QStringList &folders);

// Whether the folder holds no entry at all, hidden and system ones included.
bool isEmptyFolder(const QString &folder);

} // namespace OrganizeFiles
