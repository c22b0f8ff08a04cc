// Usage: bench_scan [--comics N] [--pages P] [--width W] [--height H]
//                   [--large-update M] [--keep DIR]
// Defaults: 500 comics of 20 pages of 1600x2400 JPEG (half of them with a
// ComicInfo.xml), and a no-change update of 10000 small comics.

#include "comic/compressedarchive.h"
#include "db/coverimage.h"
#include "library/librarycreator.h"
#include "util/librarypaths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include "testarchives.h"

#include <cstdio>

namespace {

using TestArchives::Entry;

bool writeStoredZip(const QString &path, const QList<Entry> &entries)
{
    return TestArchives::writeArchive(path, entries, TestArchives::Kind::ZipStored);
}

// A page with enough detail that its JPEG is of a realistic size.
QByteArray pageJpeg(QSize size, int seed)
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

QByteArray comicInfo(int index)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ComicInfo><Title>Comic %1</Title><Number>%1</Number>"
                          "<Series>Bench</Series><Writer>A, B</Writer></ComicInfo>\n")
            .arg(index)
            .toUtf8();
}

QStringList generateLibrary(const QString &root, int comics, int pages, QSize size)
{
    std::fprintf(stderr, "generating %d comics of %d pages of %dx%d...\n", comics, pages, size.width(), size.height());
    QList<QByteArray> variants;
    for (int i = 0; i < 4; ++i)
        variants.append(pageJpeg(size, i));
    QStringList files;
    for (int c = 0; c < comics; ++c) {
        QList<Entry> entries;
        // First, so that every comic's leading bytes, and so its identity, differ.
        entries.append({ QStringLiteral("id.txt"), QByteArray::number(c) });
        if (c % 2 == 0)
            entries.append({ QStringLiteral("ComicInfo.xml"), comicInfo(c) });
        for (int p = 1; p <= pages; ++p)
            entries.append({ QStringLiteral("page%1.jpg").arg(p, 3, 10, QLatin1Char('0')), variants.at((c + p) % 4) });
        const QString path = root + QStringLiteral("/Series %1/Comic %2.cbz").arg(c / 50).arg(c);
        if (!writeStoredZip(path, entries)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return {};
        }
        files.append(path);
    }
    return files;
}

// The work a scan cannot avoid for one comic, done directly.
void floorOfOneComic(const QString &path, const QString &coverTarget)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray head = file.read(524288);
    (void)QCryptographicHash::hash(head, QCryptographicHash::Sha1);
    file.close();

    CompressedArchive archive(path);
    const QStringList names = archive.getFileNames();
    const int cover = int(names.indexOf(QStringLiteral("page001.jpg")));
    const QByteArray data = archive.getRawDataAtIndex(cover);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    reader.setScaledSize(original.scaled(480, 100000, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    QImageWriter writer(coverTarget, "jpg");
    writer.setQuality(75);
    writer.write(image);
}

bool runCreator(LibraryCreator &creator)
{
    bool ok = false;
    QObject::connect(&creator, &LibraryCreator::created, [&ok] { ok = true; });
    QObject::connect(&creator, &LibraryCreator::updated, [&ok] { ok = true; });
    QObject::connect(&creator, &LibraryCreator::failedCreatingDB,
                     [](const QString &m) { std::fprintf(stderr, "failed: %s\n", qPrintable(m)); });
    QObject::connect(&creator, &LibraryCreator::failedOpeningDB,
                     [](const QString &m) { std::fprintf(stderr, "failed: %s\n", qPrintable(m)); });
    creator.start();
    creator.wait();
    QCoreApplication::processEvents();
    return ok;
}

double perSecond(int count, qint64 ms)
{
    return ms > 0 ? count * 1000.0 / double(ms) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QImageReader::setAllocationLimit(0);

    int comics = 500;
    int pages = 20;
    int width = 1600;
    int height = 2400;
    int largeUpdate = 10000;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &option = args.at(i);
        const QString &value = args.at(i + 1);
        if (option == QLatin1String("--comics"))
            comics = value.toInt();
        else if (option == QLatin1String("--pages"))
            pages = value.toInt();
        else if (option == QLatin1String("--width"))
            width = value.toInt();
        else if (option == QLatin1String("--height"))
            height = value.toInt();
        else if (option == QLatin1String("--large-update"))
            largeUpdate = value.toInt();
        else if (option == QLatin1String("--keep"))
            keep = value;
    }

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    const QString library = root + QStringLiteral("/library");
    const QStringList files = generateLibrary(library, comics, pages, QSize(width, height));
    if (files.isEmpty() && comics > 0)
        return 1;

    QSettings settings(root + QStringLiteral("/bench.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), true);

    // The floor, in the same run and on the same files.
    const QString floorCovers = root + QStringLiteral("/floor-covers");
    QDir().mkpath(floorCovers);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < files.size(); ++i)
        floorOfOneComic(files.at(i), floorCovers + QStringLiteral("/%1.jpg").arg(i));
    const qint64 floorMs = timer.elapsed();

    LibraryCreator creator(&settings);
    creator.createLibrary(library, libraryDataFolderPath(library));
    timer.restart();
    if (!runCreator(creator))
        return 1;
    const qint64 createMs = timer.elapsed();

    creator.updateLibrary(library, libraryDataFolderPath(library));
    timer.restart();
    if (!runCreator(creator))
        return 1;
    const qint64 updateMs = timer.elapsed();

    std::printf("comics: %d of %d pages of %dx%d\n", comics, pages, width, height);
    std::printf("floor (hash prefix, cover entry, scaled decode, encode): %lld ms, %.1f comics/s\n",
                static_cast<long long>(floorMs), perSecond(comics, floorMs));
    std::printf("create-library: %lld ms, %.1f comics/s, %.2f x floor (target 1.2)\n", static_cast<long long>(createMs),
                perSecond(comics, createMs), floorMs > 0 ? double(createMs) / double(floorMs) : 0.0);
    std::printf("update-library, nothing changed: %lld ms, %.1f comics/s\n", static_cast<long long>(updateMs),
                perSecond(comics, updateMs));

    if (largeUpdate > 0) {
        const QString large = root + QStringLiteral("/large");
        std::fprintf(stderr, "generating %d small comics...\n", largeUpdate);
        const QByteArray page = pageJpeg(QSize(60, 90), 1);
        for (int c = 0; c < largeUpdate; ++c) {
            writeStoredZip(large + QStringLiteral("/Folder %1/c%2.cbz").arg(c / 100).arg(c),
                           { { QStringLiteral("id.txt"), QByteArray::number(c) }, { QStringLiteral("1.jpg"), page } });
        }
        LibraryCreator largeCreator(&settings);
        largeCreator.createLibrary(large, libraryDataFolderPath(large));
        timer.restart();
        if (!runCreator(largeCreator))
            return 1;
        const qint64 largeCreateMs = timer.elapsed();
        largeCreator.updateLibrary(large, libraryDataFolderPath(large));
        timer.restart();
        if (!runCreator(largeCreator))
            return 1;
        const qint64 largeUpdateMs = timer.elapsed();
        std::printf("large library: %d small comics, create %lld ms; update with nothing changed %lld ms "
                    "(target below 2000 ms)\n",
                    largeUpdate, static_cast<long long>(largeCreateMs), static_cast<long long>(largeUpdateMs));
    }
    return 0;
}
