/*
 * Tells archive formats apart by their leading bytes, and looks into a ZIP's central directory for
 * entries that use Deflate64. The two public functions are independent, and each opens the file
 * itself. Content goes before the name: the suffix counts only when no signature matches. The ZIP
 * check works back from the end of the file, from end record to directory to its entries, and
 * treats a directory it cannot find as one without entries.
 */
#include "archiveformat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> signature)
{
    if (bytes.size() < qsizetype(signature.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : signature) {
        if (static_cast<unsigned char>(bytes.at(i++)) != c)
            return false;
    }
    return true;
}

// The compressions a tar comic comes in; libarchive's filters undo them.
bool isCompressedStream(const QByteArray &head)
{
    if (startsWith(head, { 0x1F, 0x8B, 0x08 })) // gzip, deflate
        return true;
    if (startsWith(head, { 0x42, 0x5A, 0x68 }) && head.size() > 3 && head.at(3) >= '1' && head.at(3) <= '9')
        return true; // bzip2: "BZh" and the block size
    if (startsWith(head, { 0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00 })) // xz
        return true;
    return startsWith(head, { 0x28, 0xB5, 0x2F, 0xFD }); // zstd
}

// The last byte is the highest, so the loop starts there: 34 12 gives 0x1234. The caller makes
// sure that at + size lies within the bytes.
quint64 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Only four bytes are cut out, so a signature may have at most four. A negative position answers
// false, which lets callers step back from a find without checking first.
bool hasSignature(const QByteArray &bytes, qsizetype at, std::initializer_list<unsigned char> signature)
{
    return at >= 0 && at + qsizetype(signature.size()) <= bytes.size() && startsWith(bytes.mid(at, 4), signature);
}

// A directory this large is not a comic's: it is not read.
constexpr quint64 maxCentralDirectorySize = quint64(64) * 1024 * 1024;

// The central directory's bytes, found through the end record (and its
// ZIP64 form); empty when there is none.
QByteArray readCentralDirectory(QFile &file)
{
    const qint64 fileSize = file.size();
    // The end record has 22 bytes and may be followed by a comment of up to 65535, so the last
    // 65557 bytes are enough to find it.
    const qint64 tailSize = std::min<qint64>(fileSize, 0xFFFF + 22);
    if (tailSize < 22 || !file.seek(fileSize - tailSize))
        return {};
    const QByteArray tail = file.read(tailSize);
    qsizetype end = -1;
    // Searches backwards, so the match nearest the end of the file wins over the same bytes
    // occurring earlier in the archive's data.
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (hasSignature(tail, at, { 0x50, 0x4B, 0x05, 0x06 })) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return {};
    const qint64 endInFile = fileSize - tailSize + end;
    quint64 size = littleEndian(tail, end + 12, 4);
    quint64 offset = littleEndian(tail, end + 16, 4);
    // All bits set in a 32-bit field means the real value is in the ZIP64 record. The locator that
    // points to it is 20 bytes long and sits right before the end record.
    if ((size == 0xFFFFFFFF || offset == 0xFFFFFFFF) && hasSignature(tail, end - 20, { 0x50, 0x4B, 0x06, 0x07 })) {
        const quint64 recordOffset = littleEndian(tail, end - 20 + 8, 8);
        if (recordOffset > quint64(fileSize) || !file.seek(qint64(recordOffset)))
            return {};
        const QByteArray record = file.read(56);
        if (record.size() < 56 || !hasSignature(record, 0, { 0x50, 0x4B, 0x06, 0x06 }))
            return {};
        size = littleEndian(record, 40, 8);
        offset = littleEndian(record, 48, 8);
    }
    // The directory lies before the end record, so a larger size is wrong. This also bounds the
    // read below, as the size comes from the file itself.
    if (size == 0 || size > maxCentralDirectorySize || size > quint64(endInFile))
        return {};
    // Bytes before the archive (a self-extractor, a prefix) move the whole
    // directory; it then ends right where the end record begins.
    const qint64 candidates[] = { offset <= quint64(fileSize) ? qint64(offset) : -1, endInFile - qint64(size) };
    // The declared offset is tried first. With 1000 bytes put before the archive, a declared
    // 48000, a size of 2000 and the end record at 51000, the signature is missing at 48000 and the
    // second candidate, 49000, finds it.
    for (qint64 start : candidates) {
        if (start < 0 || !file.seek(start))
            continue;
        const QByteArray directory = file.read(qint64(size));
        if (qint64(directory.size()) == qint64(size) && hasSignature(directory, 0, { 0x50, 0x4B, 0x01, 0x02 }))
            return directory;
    }
    return {};
}

} // namespace

// A RAR file named .cbz is reported as RAR, since its signature is tested before the suffix is
// looked at.
ArchiveFormat sniffArchiveFormat(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveFormat::Unknown;

    const QByteArray head = file.read(8);
    if (startsWith(head, { 0x52, 0x61, 0x72, 0x21, 0x1A, 0x07 })) {
        // A RAR signature of only six bytes is still RAR 4: the version byte
        // decides only when it is there.
        return head.size() > 6 && head.at(6) == 0x01 ? ArchiveFormat::Rar5 : ArchiveFormat::Rar;
    }
    if (startsWith(head, { 0x50, 0x4B }))
        return ArchiveFormat::Zip;
    if (startsWith(head, { 0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C }))
        return ArchiveFormat::SevenZip;
    if (startsWith(head, { 0x60, 0xEA }))
        return ArchiveFormat::Arj;
    // A tar has no signature at its start; "ustar" stands at byte 257 of its first header. In a
    // shorter file the read gives too few bytes and the test fails.
    if (file.seek(257) && startsWith(file.read(8), { 0x75, 0x73, 0x74, 0x61, 0x72 }))
        return ArchiveFormat::Tar;
    // Only the compression is recognised here; whether a tar is inside is not checked.
    if (isCompressedStream(head))
        return ArchiveFormat::Tar;

    const QString suffix = QFileInfo(filePath).suffix();
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("cbz"))
        return ArchiveFormat::Zip;
    return ArchiveFormat::Unknown;
}

// Also false when the file cannot be opened or has no readable central directory.
bool zipUsesDeflate64(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray directory = readCentralDirectory(file);
    constexpr qsizetype headerSize = 46;
    for (qsizetype at = 0; at + headerSize <= directory.size();) {
        if (!hasSignature(directory, at, { 0x50, 0x4B, 0x01, 0x02 }))
            break;
        // Bytes 10 and 11 of an entry hold its compression method, and 9 is Deflate64. One such
        // entry settles the answer.
        if (littleEndian(directory, at + 10, 2) == 9)
            return true;
        // Name, extra field and comment follow the fixed 46 bytes, each with its own length: a
        // name of 12 and an extra field of 28 put the next entry 86 bytes on.
        at += headerSize + qsizetype(littleEndian(directory, at + 28, 2))
                + qsizetype(littleEndian(directory, at + 30, 2)) + qsizetype(littleEndian(directory, at + 32, 2));
    }
    return false;
}
