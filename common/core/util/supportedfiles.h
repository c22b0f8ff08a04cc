#pragma once

#include <QStringList>

// The file kinds that count as comics and as page images. Built once on first
// use and read-only afterwards, so any thread may read them.
namespace Tessary {
const QStringList &imageFileNameFilters();
const QStringList &imageFileSuffixes();
const QStringList &comicArchiveNameFilters();
const QStringList &comicArchiveSuffixes();
// The archive lists followed by PDF: what the scanner and the folder search read.
const QStringList &comicFileNameFilters();
const QStringList &comicFileSuffixes();
} // namespace Tessary

// Absolute paths of the comic files in a folder and all its sub-folders, in
// the listing's order with each sub-folder's files where the sub-folder is
// listed. A folder reached twice through symbolic links is searched once.
// Empty when the path is not a folder. Reads the disk.
QStringList findValidComicFilesInFolder(const QString &path);
