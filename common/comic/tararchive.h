#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

struct archive;
struct archive_entry;

// Plain tar archives written and unpacked entry by entry, for the cover
// packages of a library: beside the comic archive readers, the one other
// place that speaks to the archive library. Each object is used by one
// thread; every call reads or writes the disk. Error texts are the archive
// library's own.

// Writes a restricted pax tar to a file descriptor the caller keeps open
// until close().
class TarWriter
{
public:
    explicit TarWriter(int fileDescriptor);
    ~TarWriter();

    TarWriter(const TarWriter &) = delete;
    TarWriter &operator=(const TarWriter &) = delete;

    // False when the archive could not be started; errorString() says why.
    bool isOpen() const { return m_open; }
    // A folder entry (mode 0755); times are seconds since the epoch, as tar
    // keeps them.
    bool addDirectory(const QString &name, qint64 modified);
    // A file entry of size bytes (mode 0644), whose data follows through
    // writeData() before the next entry.
    bool beginFile(const QString &name, qint64 size, qint64 modified);
    bool writeData(const char *data, qint64 size);
    // Writes the end of the archive.
    bool close();
    QString errorString() const;

private:
    bool writeHeader(const QString &name, unsigned int fileType, int permissions, qint64 size, qint64 modified);

    ::archive *m_writer;
    ::archive_entry *m_entry;
    bool m_open = false;
};

// Reads a tar (compressed with any filter the archive library has) entry by
// entry and writes the entries the caller lets through under a folder.
class TarReader
{
public:
    enum class EntryType { File, Directory, SymbolicLink, Other };

    struct Entry
    {
        QString name;
        EntryType type = EntryType::Other;
        QString hardlink; // empty when the entry is no hard link
        QString symlinkTarget; // of a symbolic link
    };

    enum class Next { Entry, End, Error };
    enum class Extracted { Done, Canceled, ReadError, WriteError };

    // Where the entries go. A NewFolder root is one made for this reader
    // alone (a fresh private folder): until an entry has made a symbolic link
    // in it, no path inside can pass through one, so the walk that checks
    // every component of every path for a link is left out until then.
    enum class Root { MayHoldLinks, NewFolder };

    // Writing restores modification times and refuses to overwrite, to
    // follow a symbolic link, or to write a name with "..".
    explicit TarReader(const QString &archiveFile, Root root = Root::MayHoldLinks);
    ~TarReader();

    TarReader(const TarReader &) = delete;
    TarReader &operator=(const TarReader &) = delete;

    // False when the file cannot be read as an archive (readError()).
    bool isOpen() const { return m_open; }
    // The next entry's header; Error leaves readError().
    Next next(Entry *entry);
    // Writes the current entry to root + "/" + its name (a hard link to
    // root + "/" + its link), stopping between blocks when canceled is true.
    Extracted extractCurrentTo(const QString &root, const std::atomic_bool &canceled);
    // Ends the writing to disk; false when that failed (writeError()).
    bool finish();
    QString readError() const;
    QString writeError() const;

private:
    ::archive *m_reader;
    ::archive *m_disk;
    ::archive_entry *m_entry = nullptr;
    bool m_open = false;
    bool m_checksLinks = true;
    bool m_finished = false;
};
