#pragma once

// Archives, images and books the comic tests build for themselves.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace Fixtures {

struct Entry
{
    QString name;
    QByteArray data;
    bool directory = false;
};

enum class Kind { Zip, ZipStored, Tar, SevenZip };

// Writes an archive whose items come in exactly the given order.
inline bool writeArchive(const QString &path, const QList<Entry> &entries, Kind kind = Kind::Zip)
{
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

// A small PNG whose colour tells pages apart.
inline QByteArray pngBytes(int seed, QSize size = QSize(16, 24))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool run(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool haveProgram(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Writes the entries as files under a folder, then packs them with a program
// in the given order (7zz for 7z, arj for ARJ).
inline bool writeFiles(const QString &folder, const QList<Entry> &entries)
{
    for (const Entry &e : entries) {
        const QString path = folder + QLatin1Char('/') + e.name;
        if (e.directory) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(e.data) != e.data.size())
            return false;
    }
    return true;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Flips one byte inside the first occurrence of the marker.
inline bool damage(const QString &path, const QByteArray &marker)
{
    QByteArray bytes = readFile(path);
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return false;
    bytes[at + marker.size() / 2] = char(bytes.at(at + marker.size() / 2) ^ 0x5A);
    return writeFile(path, bytes);
}

// A ZIP of one deflated entry whose headers declare another uncompressed
// size than the data has (an archive that lies about its entry).
inline bool writeZipDeclaringSize(const QString &path, const QString &name, const QByteArray &data, quint32 declared)
{
    // The zip program writes the sizes into the local header too (no data
    // descriptor), so both places can be made to lie.
    const QString folder = QFileInfo(path).absolutePath() + QStringLiteral("/declared-size-files");
    if (!writeFiles(folder, { { name, data } }) || !run(QStringLiteral("zip"), { QStringLiteral("-q"), path, name }, folder))
        return false;
    QByteArray bytes = readFile(path);
    const auto put32 = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    if (central < 0 || !bytes.startsWith(QByteArray("PK\x03\x04", 4)))
        return false;
    put32(central + 24, declared);
    if (!(quint8(bytes.at(6)) & 0x08))
        put32(22, declared);
    return writeFile(path, bytes);
}

} // namespace Fixtures
