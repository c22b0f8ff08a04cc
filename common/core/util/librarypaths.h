#pragma once

#include <QString>

// Where a library keeps its files. These build text only and touch no file.

// "<library>/.tessarylibrary"
QString libraryDataFolderPath(const QString &libraryPath);
// "<library>/.tessarylibrary/library.tdb"
QString libraryDbFilePath(const QString &libraryPath);
// "<library>/.tessarylibrary/covers"
QString libraryCoversFolderPath(const QString &libraryPath);
// "<library>/.tessarylibrary/covers/<hash>.jpg"
QString comicCoverPath(const QString &libraryPath, const QString &hash);
// "<data folder>/covers/<hash>.jpg", from the data folder rather than the library.
QString coverPathForComicHash(const QString &libraryDataFolder, const QString &hash);
// "<data folder>/covers/placeholders/<key>.jpg"
QString placeholderCoverPath(const QString &libraryDataFolder, const QString &coverKey);

// Whether a comic hash or a placeholder cover key may name a cover file: not
// empty and holding no "/", "\\" or "..", so that the path built from it stays
// inside the covers folder. Hashes and keys come from databases that imports
// and other programs wrote, so they are checked before any file is touched.
bool isSafeCoverName(const QString &hashOrKey);
