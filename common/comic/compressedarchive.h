#pragma once

#include "comic/archiveformat.h"
#include "util/sharebudget.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ExtractDelegate;
class ArchiveBackend;

// One comic archive (RAR, RAR5, ZIP and so CBZ and EPUB, 7z, TAR, ARJ),
// opened by the constructor, listed once and read entry by entry into memory.
//
// The format is chosen by sniffArchiveFormat() and only that format's reader
// is used. RAR5, ZIP, 7z and TAR (plain or compressed with gzip, bzip2, xz or
// zstd) are read in-process through libarchive; RAR 1.5 to 4, solid or not,
// and a ZIP holding Deflate64 entries, which libarchive cannot read, through
// libunarr; ARJ through the 7-Zip program "7zz" (an ARJ file is simply
// invalid when that program is not installed).
//
// Threading: an object and everything it does belong to the thread that
// created it (a comic's loading thread or a scanner worker). Several objects
// may be used on different threads at the same time. Every operation reads
// the disk.
class CompressedArchive : public QObject
{
    Q_OBJECT

public:
    // Pages larger than this are refused: the size an archive header declares
    // is outside input and never decides an allocation by itself.
    static constexpr qint64 maxEntrySize = qint64(512) * 1024 * 1024;

    explicit CompressedArchive(const QString &filePath);
    ~CompressedArchive() override;

    // The archive libraries behind every CompressedArchive and their
    // versions, for the system information.
    static QString backendVersion();

    CompressedArchive(const CompressedArchive &) = delete;
    CompressedArchive &operator=(const CompressedArchive &) = delete;

public slots:
    // The archive readers are there (libarchive is linked, so always true).
    bool toolsLoaded() const { return m_toolsLoaded; }
    // An archive is open and listed.
    bool isValid() const { return m_valid; }
    // File entries, directories left out.
    int getNumFiles() const { return int(m_entryNames.size()); }
    // Archive items, directories included; 0 when no archive is open.
    int getNumEntries() const { return m_numItems; }
    // The path of every file entry, in archive order.
    QStringList getFileNames() const { return m_entryNames; }

    // Extracts the entries at the given entry positions (every item when the
    // list is empty) in one pass over the archive; positions not below
    // getNumFiles() are dropped. With a delegate every finished entry goes to
    // it the moment it is complete and the result is empty; without one the
    // bytes of the extracted entries come back in archive order. A failed
    // entry (bad checksum, unsupported method, damaged data, larger than
    // maxEntrySize) is reported to the delegate once and never stops the
    // others; an encrypted entry is logged and delivers nothing.
    QByteArrayList getAllData(const QList<quint32> &indexes, ExtractDelegate *delegate);
    QByteArrayList getAllData(const QList<quint32> &indexes);

    // The bytes of one entry; empty when the position is out of range or the
    // entry cannot be read. With extracted, whether it was read (an entry
    // may hold no bytes and still be read).
    QByteArray getRawDataAtIndex(int index);
    QByteArray getRawDataAtIndex(int index, bool *extracted);

public:
    // How one entry is read, and how it went.
    struct EntryRead
    {
        // A larger entry is not read (tooLarge).
        qint64 limit = maxEntrySize;
        bool extracted = false;
        bool tooLarge = false;
        // The room the bytes take in the process's inflate budget, for a
        // caller that keeps them a while (decodes them) and so keeps the
        // room; empty when nothing was read.
        InflatedBytesBudget::Share share;
    };
    QByteArray readEntry(int index, EntryRead &read);

public slots:

    // Whether at least one of the entries at the given positions can be
    // extracted; one pass over the archive, the bytes are dropped.
    bool canExtractAnyOf(const QList<quint32> &indexes);

private:
    bool m_toolsLoaded = false;
    bool m_valid = false;
    int m_numItems = 0;
    QStringList m_entryNames;
    QList<quint32> m_entryItemIndexes;
    std::unique_ptr<ArchiveBackend> m_backend;
};
