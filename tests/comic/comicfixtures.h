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

#include "testarchives.h"

namespace Fixtures {

using Entry = TestArchives::Entry;
using Kind = TestArchives::Kind;
using TestArchives::writeArchive;
using TestArchives::writeRar4;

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

// A JPEG of one colour.
inline QByteArray jpegBytes(QSize size, int seed = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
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
