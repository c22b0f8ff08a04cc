#pragma once

#include <QFileInfo>
#include <QString>

// The identity of a comic file: the lower-case hexadecimal SHA-1 of its first
// 524288 bytes followed by its size in decimal, with no separator. Comics that
// share it share one comic_info row and one cover file.
//
// Reads the disk. Empty when the file cannot be opened or read: an unreadable
// file has no identity, and hashing it as empty would make every unreadable
// file of a size the same comic.
QString comicHash(const QFileInfo &file);

// How many leading bytes of a file the identity covers.
inline constexpr qint64 comicHashPrefixBytes = 524288;
