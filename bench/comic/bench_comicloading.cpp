// Prints how long a comic takes to deliver its first page and all its pages,
// and the same entries read by bsdtar -xOf in the same run; the first page
// also cold, with the file dropped from the page cache before each run.
//
//   bench_comicloading [pages] [CBR file]
//
// No RAR writer ships with Debian, so CBR figures need an existing file; by
// default the shared sample CBR is used when it is there.

#include "processio.h"

#include "comic/compressedarchive.h"
#include "comic/filecomic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray pageImage(int page)
{
    // Noise compresses like a scanned page: neither archive format gains much.
    QImage image(700, 1050, QImage::Format_RGB32);
    QRandomGenerator random(quint32(page) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(int(random.bounded(256)), (x + page) % 256, (y * 3) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

bool writeArchive(const QString &path, bool sevenZip, const QList<QByteArray> &pages)
{
    archive *writer = archive_write_new();
    if (sevenZip)
        archive_write_set_format_7zip(writer);
    else
        archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        archive_entry *entry = archive_entry_new();
        const QByteArray name = QStringLiteral("Comic/page%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')).toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, pages.at(i).size());
        archive_write_header(writer, entry);
        archive_write_data(writer, pages.at(i).constData(), size_t(pages.at(i).size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return true;
}

struct Figures
{
    double firstPageMs = -1;
    double allPagesMs = -1;
    int pages = 0;
};

// Opens the comic on a thread of its own, as the viewer and the HTTP server
// do, at the given page.
Figures timeComic(const QString &path, int atPage)
{
    Figures figures;
    FileComic comic;
    QThread thread;
    comic.moveToThread(&thread);
    QElapsedTimer clock;
    QObject::connect(&thread, &QThread::started, &comic, &Comic::process);
    QObject::connect(&comic, qOverload<int>(&Comic::imageLoaded), &comic, [&] {
        if (figures.firstPageMs < 0)
            figures.firstPageMs = double(clock.nsecsElapsed()) / 1e6;
    }, Qt::DirectConnection);
    QObject::connect(&comic, &Comic::imagesLoaded, &thread, &QThread::quit);
    QObject::connect(&comic, qOverload<>(&Comic::errorOpening), &thread, &QThread::quit);
    QObject::connect(&comic, qOverload<const QString &>(&Comic::errorOpening), &thread, &QThread::quit);
    comic.load(path, atPage);
    clock.start();
    thread.start();
    thread.wait();
    figures.allPagesMs = double(clock.nsecsElapsed()) / 1e6;
    figures.pages = comic.pageCount();
    return figures;
}

double timeBsdtar(const QString &path, const QStringList &entries)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("bsdtar"), QStringList { QStringLiteral("-xOf"), path } + entries);
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Drops the file's pages from the page cache, so that the next read comes
// from the disk: "cold" without dropping every other program's cache.
void evict(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

double timeSingleEntry(const QString &path, int index)
{
    QElapsedTimer clock;
    clock.start();
    CompressedArchive archive(path);
    const QByteArray bytes = archive.getRawDataAtIndex(index);
    Q_UNUSED(bytes);
    return double(clock.nsecsElapsed()) / 1e6;
}

void report(QTextStream &out, const QString &label, const QString &path)
{
    CompressedArchive archive(path);
    if (!archive.isValid()) {
        out << label << ": cannot be opened\n";
        return;
    }
    QStringList images = FileComic::filterImageEntries(archive.getFileNames());
    std::sort(images.begin(), images.end());
    const Figures start = timeComic(path, 0);
    const Figures last = timeComic(path, start.pages - 1);
    const double tarFirst = timeBsdtar(path, { images.value(0) });
    const double tarLast = timeBsdtar(path, { images.value(images.size() - 1) });
    const double tarAll = timeBsdtar(path, images);
    out << QStringLiteral("%1 (%2 pages, %3 MB)\n").arg(label).arg(start.pages).arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1);
    out << QStringLiteral("  first page, opened at page 1      %1 ms   bsdtar first entry %2 ms\n")
               .arg(start.firstPageMs, 8, 'f', 1)
               .arg(tarFirst, 8, 'f', 1);
    out << QStringLiteral("  first page, opened at the last    %1 ms   bsdtar last entry  %2 ms\n")
               .arg(last.firstPageMs, 8, 'f', 1)
               .arg(tarLast, 8, 'f', 1);
    out << QStringLiteral("  all pages                         %1 ms   bsdtar all entries %2 ms\n")
               .arg(start.allPagesMs, 8, 'f', 1)
               .arg(tarAll, 8, 'f', 1);
    out << QStringLiteral("  one entry (scanner's cover read)  %1 ms\n").arg(timeSingleEntry(path, 0), 8, 'f', 1);

    // Cold: the file evicted from the page cache before every run, ours and
    // bsdtar's alike; the median of five.
    QList<double> ours;
    QList<double> theirs;
    for (int run = 0; run < 5; ++run) {
        evict(path);
        ours.append(timeComic(path, 0).firstPageMs);
        evict(path);
        theirs.append(timeBsdtar(path, { images.value(0) }));
    }
    const double coldOurs = median(ours);
    const double coldTheirs = median(theirs);
    out << QStringLiteral("  cold first page (evicted)         %1 ms   bsdtar first entry %2 ms   %3 x (target 2)\n")
               .arg(coldOurs, 8, 'f', 1)
               .arg(coldTheirs, 8, 'f', 1)
               .arg(coldTheirs > 0 ? coldOurs / coldTheirs : 0.0, 0, 'f', 2);
    // What the listing and the first entry read, alone (the comic object goes
    // on reading the other pages).
    qint64 read = bytesReadSoFar();
    {
        CompressedArchive first(path);
        const QByteArray bytes = first.getRawDataAtIndex(int(first.getFileNames().indexOf(images.value(0))));
        Q_UNUSED(bytes);
    }
    read = bytesReadSoFar() - read;
    out << QStringLiteral("  listing and first entry read      %1 KB of %2 KB\n")
               .arg(double(read) / 1024.0, 0, 'f', 0)
               .arg(double(QFileInfo(path).size()) / 1024.0, 0, 'f', 0);
    out.flush();
}

} // namespace

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebug);
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const int pageCount = arguments.size() > 1 ? arguments.at(1).toInt() : 200;
    QString cbr = arguments.size() > 2 ? arguments.at(2) : QString();
    if (cbr.isEmpty()) {
        const QString sample = QStringLiteral(TESSARY_BENCH_SHARED_DATA_DIR) + QStringLiteral("/comics/Captain Science #001-cbi.cbr");
        if (QFile::exists(sample))
            cbr = sample;
    }

    QTemporaryDir dir;
    out << "Building " << pageCount << " pages...\n"
        << "(bsdtar -xOf reads on to the end of the archive looking for more matches, so its single-entry\n"
        << " figures of a solid archive include decompressing everything.)\n";
    out.flush();
    QList<QByteArray> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append(pageImage(i));

    const QString cbz = dir.filePath(QStringLiteral("comic.cbz"));
    const QString cb7 = dir.filePath(QStringLiteral("comic.cb7"));
    writeArchive(cbz, false, pages);
    writeArchive(cb7, true, pages);
    report(out, QStringLiteral("CBZ"), cbz);
    report(out, QStringLiteral("CB7 (solid)"), cb7);
    if (!cbr.isEmpty())
        report(out, QStringLiteral("CBR ") + QFileInfo(cbr).fileName(), cbr);
    else
        out << "CBR: no file given and no shared sample found\n";
    return 0;
}
