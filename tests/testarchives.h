#pragma once

// Writes small archives for tests and benchmarks, through libarchive, with
// the entries in exactly the given order; and RAR 4 archives of stored
// entries, written by hand (no free program writes RAR).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace TestArchives {

struct Entry
{
    QString name;
    QByteArray data;
    bool directory = false;
};

enum class Kind { Zip, ZipStored, Tar, SevenZip, TarGzip, TarBzip2, TarXz, TarZstd };

inline bool writeArchive(const QString &path, const QList<Entry> &entries, Kind kind = Kind::Zip)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    archive *writer = archive_write_new();
    switch (kind) {
    case Kind::Zip:
        archive_write_set_format_zip(writer);
        break;
    case Kind::ZipStored:
        archive_write_set_format_zip(writer);
        archive_write_zip_set_compression_store(writer);
        break;
    case Kind::Tar:
        archive_write_set_format_ustar(writer);
        break;
    case Kind::SevenZip:
        archive_write_set_format_7zip(writer);
        break;
    case Kind::TarGzip:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_gzip(writer);
        break;
    case Kind::TarBzip2:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_bzip2(writer);
        break;
    case Kind::TarXz:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_xz(writer);
        break;
    case Kind::TarZstd:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_zstd(writer);
        break;
    }
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    bool ok = true;
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, e.directory ? 0755 : 0644);
        archive_entry_set_size(entry, e.directory ? 0 : e.data.size());
        archive_entry_set_mtime(entry, 1700000000, 0);
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (!e.directory && !e.data.isEmpty())
            ok = ok && archive_write_data(writer, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    ok = ok && archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    return ok;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A RAR 4 archive whose files are stored (method 0x30). With solid, the
// archive and every file after the first carry the solid flag, which is all
// that makes libarchive give up on such an archive.
inline bool writeRar4(const QString &path, const QList<Entry> &entries, bool solid)
{
    const auto put16 = [](QByteArray &to, quint16 value) {
        to.append(char(value & 0xFF));
        to.append(char(value >> 8));
    };
    const auto put32 = [&put16](QByteArray &to, quint32 value) {
        put16(to, quint16(value & 0xFFFF));
        put16(to, quint16(value >> 16));
    };
    // A block: CRC16 (the low half of the CRC32 of what follows), type,
    // flags, size, then the type's own fields.
    const auto block = [&](quint8 type, quint16 flags, const QByteArray &fields) {
        QByteArray rest;
        rest.append(char(type));
        put16(rest, flags);
        put16(rest, quint16(7 + fields.size()));
        rest.append(fields);
        QByteArray out;
        put16(out, quint16(crc32(rest) & 0xFFFF));
        return out + rest;
    };

    QByteArray bytes("Rar!\x1a\x07\x00", 7);
    bytes += block(0x73, solid ? 0x0008 : 0x0000, QByteArray(6, '\0'));
    bool first = true;
    for (const Entry &e : entries) {
        const QByteArray name = e.name.endsWith(QLatin1Char('/')) ? e.name.chopped(1).toUtf8() : e.name.toUtf8();
        const QByteArray data = e.directory ? QByteArray() : e.data;
        quint16 flags = 0x8000; // data follows the header
        if (solid && !first)
            flags |= 0x0010;
        if (e.directory)
            flags |= 0x00E0;
        first = false;
        QByteArray fields;
        put32(fields, quint32(data.size())); // packed
        put32(fields, quint32(data.size())); // unpacked
        fields.append(char(2)); // host: Windows attributes
        put32(fields, crc32(data));
        put32(fields, 0x5A210000u); // a DOS date in 2025
        fields.append(char(29)); // version needed: 2.9
        fields.append(char(0x30)); // stored
        put16(fields, quint16(name.size()));
        put32(fields, e.directory ? 0x10u : 0x20u);
        fields.append(name);
        bytes += block(0x74, flags, fields) + data;
    }
    bytes += QByteArray::fromHex("c43d7b00400700"); // end of archive
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace TestArchives
