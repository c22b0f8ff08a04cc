#pragma once

#include <QString>

// Where a library keeps its files. These build text only and touch no file.
//
// Two folders are starting points, and each has one name here:
// - the library folder (parameter libraryFolder): the folder the user added,
//   the one that holds the data folder;
// - the data folder (parameter dataFolder): "<library folder>/.tessarylibrary",
//   where the database and the covers live.
// Every path below is built from one of them, and the paths from the library
// folder go through the data folder, so both spell the layout alike.

// ".tessarylibrary", the data folder's name inside the library folder.
QString libraryDataFolderName();

// From the library folder.
// "<library>/.tessarylibrary"
QString libraryDataFolderPath(const QString &libraryFolder);
// "<library>/.tessarylibrary/library.tdb"
QString libraryDbFilePath(const QString &libraryFolder);
// "<library>/.tessarylibrary/covers"
QString libraryCoversFolderPath(const QString &libraryFolder);
// "<library>/.tessarylibrary/covers/<hash>.jpg"
QString comicCoverPath(const QString &libraryFolder, const QString &hash);
// The library folder of a data folder: the path without its trailing
// "/.tessarylibrary" (cleaned); a path that does not end so comes back cleaned.
QString libraryFolderOfDataFolder(const QString &dataFolder);

// From the data folder.
// "<data folder>/library.tdb"
QString dataFolderDbFilePath(const QString &dataFolder);
// "<data folder>/covers"
QString coversFolderPath(const QString &dataFolder);
// "<data folder>/covers/<hash>.jpg"
QString coverPathForComicHash(const QString &dataFolder, const QString &hash);
// "<data folder>/covers/folders/<folder id>.jpg", a folder's custom cover.
QString folderCoverPath(const QString &dataFolder, quint64 folderId);
// "<data folder>/covers/placeholders"
QString placeholderCoversFolderPath(const QString &dataFolder);
// "<data folder>/covers/placeholders/<key>.jpg"
QString placeholderCoverPath(const QString &dataFolder, const QString &coverKey);

// Whether a comic hash or a placeholder cover key may name a cover file: not
// empty and holding no "/", "\\" or "..", so that the path built from it stays
// inside the covers folder. Hashes and keys come from databases that imports
// and other programs wrote, so they are checked before any file is touched.
bool isSafeCoverName(const QString &hashOrKey);
