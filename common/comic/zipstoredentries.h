#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class FileDescriptor;

// Where the entries of a ZIP file that are stored without compression lie in
// the file, so their bytes can be sent from the file itself. Only entries
// whose every description agrees are offered: stored and not encrypted in
// the central directory and in the local header, one name used once, the
// same name, method, checksum and sizes in both (sizes and checksum may be
// left out of a local header followed by a data descriptor), and the data
// inside the file before the central directory. Archives with a prefix,
// parts on several disks or 64-bit fields offer none: their pages are read
// the usual way.
class ZipStoredEntries
{
public:
    struct Range
    {
        qint64 offset = 0;
        qint64 length = 0;
    };

    // Reads the central directory of the open file, fileSize bytes long;
    // empty when it is no ZIP this can read. The file must outlive the
    // result, which reads local headers from it.
    static ZipStoredEntries read(const FileDescriptor &file, qint64 fileSize);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The data of the entry of that name, after checking its local header;
    // none when it is not stored, its descriptions disagree or it cannot be
    // read.
    std::optional<Range> dataRange(const QString &name) const;

private:
    struct Central
    {
        QByteArray rawName;
        quint32 crc = 0;
        qint64 size = 0;
        qint64 localHeader = 0;
    };

    const FileDescriptor *m_file = nullptr;
    qint64 m_directoryStart = 0;
    // Names that occur more than once map to nothing.
    QHash<QString, std::optional<Central>> m_entries;
};
