#pragma once

// Comic files the benchmarks generate: stored zips of small JPEG pages.

#include "testarchives.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

#include <cstdio>

namespace BenchComics {

using TestArchives::Entry;

inline bool writeStoredZip(const QString &path, const QList<Entry> &entries)
{
    return TestArchives::writeArchive(path, entries, TestArchives::Kind::ZipStored);
}

// A page with enough detail that its JPEG is of a realistic size.
inline QByteArray pageJpeg(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(12));
            line[x] = qRgb((x * 255 / size.width() + noise + seed * 40) & 255, (y * 255 / size.height() + noise) & 255,
                           (noise * 3 + seed * 70) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// "<root>/Folder <n>/c<id>.cbz", perFolder to a folder, each of one tiny
// page and its id, so that no two are the same file.
inline bool generateSmall(const QString &root, int comics, int perFolder, int firstId = 0)
{
    std::fprintf(stderr, "generating %d small comics...\n", comics);
    const QByteArray page = pageJpeg(QSize(16, 24), 1);
    for (int c = 0; c < comics; ++c) {
        const int id = firstId + c;
        if (!writeStoredZip(
                    root + QStringLiteral("/Folder %1/c%2.cbz").arg(c / perFolder).arg(id),
                    { { QStringLiteral("id.txt"), QByteArray::number(id) }, { QStringLiteral("1.jpg"), page } }))
            return false;
    }
    return true;
}

} // namespace BenchComics
