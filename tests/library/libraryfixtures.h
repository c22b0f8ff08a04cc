#pragma once

// Comic files the library tests build for themselves.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>

#include "testarchives.h"

namespace LibraryFixtures {

using Entry = TestArchives::Entry;

// A zip archive (deflated) with the entries in exactly this order.
inline bool writeZip(const QString &path, const QList<Entry> &entries)
{
    return TestArchives::writeArchive(path, entries, TestArchives::Kind::Zip);
}

inline QByteArray imageBytes(QSize size, int seed = 0, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 180, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray comicInfoXml(const QString &title, const QString &number, const QString &series = QString())
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ComicInfo>";
    xml += "<Title>" + title.toUtf8() + "</Title>";
    if (!number.isEmpty())
        xml += "<Number>" + number.toUtf8() + "</Number>";
    if (!series.isEmpty())
        xml += "<Series>" + series.toUtf8() + "</Series>";
    xml += "</ComicInfo>\n";
    return xml;
}

// A CBZ of `pages` JPEG pages of the given size (page names "page01.jpg" ...),
// with a ComicInfo.xml when one is given; the seed makes the content unique.
inline bool writeCbz(const QString &path, int pages, int seed, QSize pageSize = QSize(60, 90),
                     const QByteArray &xml = QByteArray())
{
    QList<Entry> entries;
    if (!xml.isEmpty())
        entries.append({ QStringLiteral("ComicInfo.xml"), xml });
    for (int i = 1; i <= pages; ++i)
        entries.append({ QStringLiteral("page%1.png").arg(i, 2, 10, QLatin1Char('0')), imageBytes(pageSize, seed * 100 + i) });
    return writeZip(path, entries);
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace LibraryFixtures
