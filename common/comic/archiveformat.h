#pragma once

#include <QString>

// The archive kinds a comic may come in. The values are the handler indexes
// the archive reader picks by, so they must not change.
enum class ArchiveFormat : int {
    Unknown = -1,
    Rar = 0,
    Zip = 1,
    Tar = 2,
    SevenZip = 3,
    Arj = 4,
    Rar5 = 5,
};

// Recognises an archive by its first bytes, in this order: RAR family
// ("Rar!" 1A 07, RAR5 when the next byte is 01), "PK", 7z, ARJ, "ustar" at
// offset 257; only when no signature matches, a file whose suffix is exactly
// "zip" or "cbz" (case-sensitive) is taken as ZIP. Unknown when nothing
// matches or the file cannot be read. Reads the disk.
ArchiveFormat sniffArchiveFormat(const QString &filePath);
