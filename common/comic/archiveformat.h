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
// offset 257, then the signature of a gzip, bzip2, xz or zstd stream, which
// in a comic folder is a compressed tar (TAR); only when no signature
// matches, a file whose suffix is exactly "zip" or "cbz" (case-sensitive) is
// taken as ZIP. Unknown when nothing matches or the file cannot be read.
// Reads the disk.
ArchiveFormat sniffArchiveFormat(const QString &filePath);

// True when the central directory of a ZIP file lists an entry packed with
// Deflate64 (method 9). False when it lists none, or when no central
// directory can be found in the file's last 64 KiB. Reads the disk.
bool zipUsesDeflate64(const QString &filePath);
