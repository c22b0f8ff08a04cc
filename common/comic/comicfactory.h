#pragma once

#include <QString>

class Comic;

// A new comic of the right kind for the path, owned by the caller: a
// PDFComic for a file whose suffix is "pdf" (any case), a FileComic for any
// other file, a FolderComic for a folder; null when the path names neither.
// Reads the disk.
Comic *createComic(const QString &path);
