/*
 * Finds the byte ranges of uncompressed ZIP entries in two stages. Reading locates the end record
 * in the file's tail, checks that the central directory ends exactly where that record starts, and
 * turns the directory into a hash keyed by decoded name. Asking for a range then reads that one
 * entry's local header from the same file and compares it with the stored facts before computing
 * where the data begins. A doubtful entry yields no range rather than an error.
 */
#include "comic/zipstoredentries.h"

#include "util/filedescriptor.h"

#include <utility>

namespace {

// Sizes of the fixed part of each record; names, extra fields and comments behind it vary in
// length.
constexpr qint64 endRecordSize = 22;
constexpr qint64 largestComment = 0xFFFF;
constexpr qsizetype centralHeaderSize = 46;
constexpr qsizetype localHeaderSize = 30;
constexpr qint64 largestDirectory = 64 * 1024 * 1024;
constexpr quint32 encryptedFlags = 0x0001 | 0x0040;
constexpr quint32 dataDescriptorFlag = 0x0008;
constexpr quint32 utf8NameFlag = 0x0800;

// Goes from the highest byte down, shifting as it goes: the bytes 50 4B 05 06 become 0x06054b50.
// The caller makes sure that at + size lies within bytes.
quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

bool readExactly(const FileDescriptor &file, qint64 offset, qsizetype length, QByteArray *bytes)
{
    // A short read counts as a failure, so callers may index up to length without further checks.
    std::optional<QByteArray> read = file.read(offset, length);
    if (!read || read->size() != length)
        return false;
    *bytes = std::move(*read);
    return true;
}

// The name as the archive reader reports it: UTF-8 when the entry says so,
// and plain ASCII either way. Other code pages are left to the usual path,
// whose conversion might differ.
std::optional<QString> decodedName(const QByteArray &raw, quint32 flags)
{
    if (flags & utf8NameFlag)
        return QString::fromUtf8(raw);
    for (char c : raw) {
        if (quint8(c) >= 0x80)
            return std::nullopt;
    }
    return QString::fromLatin1(raw);
}

} // namespace

ZipStoredEntries ZipStoredEntries::read(const FileDescriptor &file, qint64 fileSize)
{
    ZipStoredEntries result;
    if (!file.isOpen() || fileSize < endRecordSize)
        return result;
    // The comment length is a 16-bit field, so the record starts within the last 22 + 65535 =
    // 65557 bytes.
    const qint64 tailSize = qMin(fileSize, endRecordSize + largestComment);
    QByteArray tail;
    if (!readExactly(file, fileSize - tailSize, qsizetype(tailSize), &tail))
        return result;
    qsizetype end = -1;
    // Backwards from the last place where a whole record fits: in a 100-byte file without a
    // comment the first try, at 78, matches, since 78 + 22 + 0 = 100.
    for (qsizetype at = tail.size() - endRecordSize; at >= 0; --at) {
        // The record whose comment runs exactly to the end of the file.
        if (littleEndian(tail, at, 4) == 0x06054b50
            && at + endRecordSize + littleEndian(tail, at + 20, 2) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return result;
    const qint64 endInFile = fileSize - tailSize + end;
    const quint32 disk = littleEndian(tail, end + 4, 2);
    const quint32 directoryDisk = littleEndian(tail, end + 6, 2);
    const quint32 count = littleEndian(tail, end + 10, 2);
    const qint64 size = littleEndian(tail, end + 12, 4);
    const qint64 offset = littleEndian(tail, end + 16, 4);
    // The sum ties the offsets to this file: a directory of 100 bytes at 500 needs the end record
    // at 600; with 10 bytes put in front, the record lies at 610 and the file is refused. The size
    // limit comes before the directory is read into memory.
    if (disk != 0 || directoryDisk != 0 || count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF
        || size > largestDirectory || offset + size != endInFile)
        return result;
    QByteArray directory;
    if (!readExactly(file, offset, qsizetype(size), &directory))
        return result;

    for (qsizetype at = 0; at + centralHeaderSize <= directory.size();) {
        // Without a valid record here the positions after it mean nothing, so the entries gathered
        // so far are dropped too.
        if (littleEndian(directory, at, 4) != 0x02014b50)
            return ZipStoredEntries();
        const quint32 flags = littleEndian(directory, at + 8, 2);
        const quint32 method = littleEndian(directory, at + 10, 2);
        const quint32 crc = littleEndian(directory, at + 16, 4);
        const qint64 packed = littleEndian(directory, at + 20, 4);
        const qint64 unpacked = littleEndian(directory, at + 24, 4);
        const qsizetype nameLength = littleEndian(directory, at + 28, 2);
        const qsizetype next = at + centralHeaderSize + nameLength + littleEndian(directory, at + 30, 2)
                + littleEndian(directory, at + 32, 2);
        const quint32 entryDisk = littleEndian(directory, at + 34, 2);
        const qint64 localHeader = littleEndian(directory, at + 42, 4);
        if (next > directory.size())
            return ZipStoredEntries();
        const QByteArray rawName = directory.mid(at + centralHeaderSize, nameLength);
        // Advanced before the continue statements below, which would otherwise loop on the same
        // record.
        at = next;
        const std::optional<QString> name = decodedName(rawName, flags);
        if (!name)
            continue;
        // Unusable entries stay in the hash as empty values, so a later entry of the same name is
        // still noticed as a duplicate.
        const auto known = result.m_entries.find(*name);
        if (known != result.m_entries.end()) {
            known->reset();
            continue;
        }
        const bool usable = method == 0 && (flags & encryptedFlags) == 0 && packed == unpacked && packed != 0xFFFFFFFF
                && localHeader != 0xFFFFFFFF && entryDisk == 0;
        if (usable)
            result.m_entries.insert(*name, Central { rawName, crc, packed, localHeader });
        else
            result.m_entries.insert(*name, std::nullopt);
    }
    // The earlier returns leave no entries, so dataRange() gives up at its lookup before it would
    // use a null m_file.
    result.m_file = &file;
    result.m_directoryStart = offset;
    return result;
}

std::optional<ZipStoredEntries::Range> ZipStoredEntries::dataRange(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend() || !it->has_value())
        return std::nullopt;
    const Central &central = **it;
    QByteArray header;
    if (!readExactly(*m_file, central.localHeader, localHeaderSize + central.rawName.size(), &header)
        || littleEndian(header, 0, 4) != 0x04034b50)
        return std::nullopt;
    const quint32 flags = littleEndian(header, 6, 2);
    const quint32 method = littleEndian(header, 8, 2);
    const quint32 crc = littleEndian(header, 14, 4);
    const qint64 packed = littleEndian(header, 18, 4);
    const qint64 unpacked = littleEndian(header, 22, 4);
    const qsizetype nameLength = littleEndian(header, 26, 2);
    const qint64 extraLength = littleEndian(header, 28, 2);
    if (method != 0 || (flags & encryptedFlags) != 0 || nameLength != central.rawName.size()
        || header.mid(localHeaderSize) != central.rawName)
        return std::nullopt;
    const bool described = crc == central.crc && packed == central.size && unpacked == central.size;
    // Zero stands for a value left to the descriptor, but a value that is given must match: with a
    // central size of 500, a local size of 0 or 500 passes and 7 does not.
    const bool leftToDescriptor = (flags & dataDescriptorFlag) != 0 && (crc == 0 || crc == central.crc)
            && (packed == 0 || packed == central.size) && (unpacked == 0 || unpacked == central.size);
    if (!described && !leftToDescriptor)
        return std::nullopt;
    // The extra field's length comes from the local header, as it may differ from the central one.
    // A header at 1000 with an 8-byte name and 4 extra bytes puts the data at 1042.
    const qint64 data = central.localHeader + localHeaderSize + nameLength + extraLength;
    if (data + central.size > m_directoryStart)
        return std::nullopt;
    return Range { data, central.size };
}
