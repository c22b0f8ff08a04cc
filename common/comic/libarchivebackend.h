#pragma once

#include "comic/archivebackend.h"
#include "comic/archiveformat.h"

// RAR5, ZIP, 7z and TAR (plain, or compressed with gzip, bzip2, xz or zstd)
// through libarchive, with only the chosen format's reader enabled. libarchive reads forward only, so every listing
// and every batch is one sequential pass over a reader of its own; in a
// solid archive the items before a wanted one are decompressed once per
// batch. A ZIP is read through its central directory, so items that are not
// wanted cost a seek, not a decompression. The file comes through
// openArchiveFile: small blocks while a listing jumps between headers, large
// ones while an item's data is read.
class LibArchiveBackend : public ArchiveBackend
{
public:
    LibArchiveBackend(const QString &filePath, ArchiveFormat format);

    // "libarchive 3.6.2".
    static QString versionText();

    bool list(QList<ArchiveItem> *items) override;
    bool extract(const QList<quint32> &items, const ItemSink &sink) override;

private:
    QByteArray m_encodedPath;
    ArchiveFormat m_format;
};
