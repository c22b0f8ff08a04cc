#include "archiveformat.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace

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
    if (file.seek(257) && startsWith(file.read(8), { 0x75, 0x73, 0x74, 0x61, 0x72 }))
        return ArchiveFormat::Tar;

    const QString suffix = QFileInfo(filePath).suffix();
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("cbz"))
        return ArchiveFormat::Zip;
    return ArchiveFormat::Unknown;
}
