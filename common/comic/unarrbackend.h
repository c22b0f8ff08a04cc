#pragma once

#include "comic/archivebackend.h"

// RAR 1.5 to 4 (solid or not) and ZIP files with Deflate64 entries through
// libunarr, which libarchive cannot read. libunarr reads forward: every
// listing and every batch is one sequential pass over an archive of its own.
// In a solid RAR the library decompresses the items before a wanted one
// itself; the items between two wanted ones of a RAR are decompressed and
// dropped, since skipping them would start the library over. Folder items are skipped by the library, so every listed
// item is a file. A failed item cannot tell why it failed (checksum, method, password), so every failure is a
// DataError.
class UnarrBackend : public ArchiveBackend
{
public:
    enum class Container { Rar, Zip };

    UnarrBackend(const QString &filePath, Container container);

    // "libunarr (API 100)": the library tells no release of its own.
    static QString versionText();

    bool list(QList<ArchiveItem> *items) override;
    bool extract(const QList<quint32> &items, const ItemSink &sink) override;

private:
    QByteArray m_encodedPath;
    Container m_container;
};
