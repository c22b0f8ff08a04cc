// Exports the web page of a reading list of 500 entries whose 500 distinct
// covers are 1600 x 2400 JPEGs: the covers encoded on the global thread pool
// as the export does it, the page built and written. The reference, in the
// same run and on the same files: ImageMagick's
//   convert FILE -resize x168 -quality 82 OUT
// over every file with xargs -P<cores>. Target: at most 1x. Also prints the
// page's bytes per entry.
//
//   bench_list_page [entries]     (default 500)

#include "benchtiming.h"
#include "reading_lists/readinglistpage.h"
#include "reading_lists/readinglistpagecovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A cover-like picture: a gradient, blocks of colour and some noise, so the
// JPEG is as costly to decode as a scanned cover.
bool writeCover(const QString &path, int seed)
{
    QImage image(1600, 2400, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed + 1));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 2400);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect(int(random.bounded(1400)), int(random.bounded(2200)), int(random.bounded(400)),
                               int(random.bounded(400))),
                         QColor::fromHsv(int(random.bounded(360)), 200, 200, 160));
    }
    painter.end();
    for (int y = 0; y < image.height(); y += 3) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            line[x] ^= random.generate() & 0x0f0f0f;
    }
    return image.save(path, "JPG", 90);
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        out() << "ImageMagick's convert is missing (scripts/deps.txt installs imagemagick)\n";
        return 1;
    }

    QTemporaryDir dir;
    const QString coversDir = dir.filePath(QStringLiteral("covers"));
    const QString referenceDir = dir.filePath(QStringLiteral("reference"));
    QDir().mkpath(coversDir);
    QDir().mkpath(referenceDir);
    QStringList paths;
    for (int i = 0; i < entries; ++i)
        paths << coversDir + QStringLiteral("/cover%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    QList<int> seeds;
    for (int i = 0; i < entries; ++i)
        seeds << i;
    const QList<bool> written
            = QtConcurrent::blockingMapped(seeds, [&paths](int i) { return writeCover(paths.at(i), i); });
    if (written.contains(false)) {
        out() << "could not write the covers\n";
        return 1;
    }

    QList<ReadingListPageEntry> pageEntries;
    for (int i = 0; i < entries; ++i) {
        pageEntries.append({ QStringLiteral("Civil War Chronicles #%1").arg(i + 1),
                             pageEntryDetails(QStringLiteral("Civil War Chronicles"), QString::number(i + 1),
                                              QStringLiteral("2006"), QStringLiteral("1/%1/2007").arg(i % 12 + 1)),
                             QByteArray(), i % 7 == 3 });
    }
    const QString pagePath = dir.filePath(QStringLiteral("list.html"));
    qint64 pageBytes = 0;

    const int cores = QThread::idealThreadCount();
    const QString referenceCommand
            = QStringLiteral("cd '%1' && ls | xargs -P%2 -I{} '%3' {} -resize x168 -quality 82 '%4'/{}")
                      .arg(coversDir)
                      .arg(cores)
                      .arg(convert, referenceDir);
    auto reference = [&] {
        QProcess shell;
        shell.start(QStringLiteral("bash"), { QStringLiteral("-c"), referenceCommand });
        shell.waitForFinished(-1);
    };
    auto ours = [&] {
        ReadingListPageCovers covers(paths);
        QFuture<QByteArray> future = covers.start();
        future.waitForFinished();
        QList<ReadingListPageEntry> withCovers = pageEntries;
        for (int i = 0; i < entries; ++i)
            withCovers[i].cover = covers.coverFor(paths.at(i));
        const QByteArray page
                = buildReadingListPage(QStringLiteral("Civil War Chronicles"), withCovers, QDate::currentDate());
        QSaveFile file(pagePath);
        file.open(QIODevice::WriteOnly);
        file.write(page);
        file.commit();
        pageBytes = page.size();
    };

    const auto [referenceMs, oursMs] = Bench::alternatingMediansMs(3, reference, ours);
    out() << "reading-list page of " << entries << " entries, " << entries << " distinct 1600x2400 JPEG covers, "
          << cores << " threads\n";
    out() << "  reference, convert -resize x168 -quality 82 with xargs -P" << cores << ": "
          << QString::number(referenceMs, 'f', 0) << " ms\n";
    out() << "  ours, covers encoded, page built and written: " << QString::number(oursMs, 'f', 0)
          << " ms = " << QString::number(oursMs / referenceMs, 'f', 2) << "x (target 1x)\n";
    out() << "  page: " << pageBytes << " bytes, " << QString::number(double(pageBytes) / entries, 'f', 0)
          << " bytes per entry\n";
    return 0;
}
