#pragma once

#include <QString>
#include <QStringList>

namespace Tessary {

// The previous and next comic of a file or folder in plain mode: the comic
// files beside it in natural order.
struct FolderNeighbours
{
    QString previous; // empty when there is none
    QString next;
};

// The comic file patterns of the open dialog and of the folder listing.
const QStringList &comicFilePatterns();

// The comic files of folder, in natural order. Reads the disk.
QStringList comicFilesInFolder(const QString &folder);

// The neighbours of fileName (matched exactly) among the comic files of
// folder. A name that is not among them (an image folder, a file the
// patterns do not match) has no previous comic, and the folder's first comic
// file as the next. Reads the disk.
FolderNeighbours findSiblingComicsInFolder(const QString &folder, const QString &fileName);

// The page of the image named atFileName among the images of folder in
// natural order: the first name that ends with it, else 0. Reads the disk.
int imagePageInFolder(const QString &folder, const QString &atFileName);

// Whether path names an image file by its suffix, in any letter case.
bool isImageFileName(const QString &path);

} // namespace Tessary
