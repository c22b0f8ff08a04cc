// The page view's GUI-thread work for one page: updatePage() of a decoded
// 4000 x 6000 page fitted into 1300 x 1950, beside one QImage::loadFromData
// of the same page's bytes in the same run. Target: at most 1.5 times the
// decode with SCALING_METHOD 2. Figures for methods 0 to 3, at device pixel
// ratio 1 and (in a child run on a screen of ratio 2) at ratio 2. Each
// figure is the best of the given number of runs.
//
// Usage: bench_page_view [runs 5]
// Build with optimisation (a Release build) for figures that mean anything.

#include "benchtiming.h"

#include "testarchives.h"

#include "configuration.h"
#include "imagescaling.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

using Bench::bestSeconds;

namespace {

QByteArray bigPage()
{
    QImage image(4000, 6000, QImage::Format_RGB32);
    quint32 state = 4711;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 27);
            line[x] = qRgb((x / 9 + noise) % 256, (y / 13 + noise) % 256, ((x + y) / 17) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

int measure(int runs, const char *ratioName)
{
    Tessary::prepareViewerApplication();
    QTemporaryDir dir;
    const QByteArray page = bigPage();
    const QString comic = dir.filePath(QStringLiteral("big.cbz"));
    if (!TestArchives::writeArchive(comic, { { QStringLiteral("p1.jpg"), page } }, TestArchives::Kind::ZipStored)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(comic));
        return 1;
    }

    QSettings settings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("FITMODE"), 4);
    Tessary::Configuration::instance().load(&settings);

    Viewer viewer;
    viewer.resize(1300, 1950);
    viewer.show();
    viewer.open(comic, 0);
    QDeadlineTimer deadline(60000);
    while (!viewer.isShowingPage() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!viewer.isShowingPage()) {
        std::fprintf(stderr, "the page was not shown\n");
        return 1;
    }

    const double decode = bestSeconds(runs, [&] {
        QImage image;
        image.loadFromData(page);
    });
    std::printf("device pixel ratio %s, page 4000 x 6000 into 1300 x 1950\n", ratioName);
    std::printf("  QImage::loadFromData               %8.1f ms\n", decode * 1000);
    for (int method : { 2, 0, 1, 3 }) {
        Tessary::Configuration::instance().setScalingMethod(method);
        const double update = bestSeconds(runs, [&] { viewer.updatePage(); });
        std::printf("  updatePage, SCALING_METHOD %d        %8.1f ms  (%.2f x the decode%s)\n", method,
                    update * 1000, update / decode, method == 2 ? ", target <= 1.5" : "");
    }
    // What the resamplers alone take of it, on the decoded page.
    QImage decoded;
    decoded.loadFromData(page);
    const QSize target = viewer.pageLabel()->pixmap().size();
    const double lanczos = bestSeconds(runs, [&] { scaleLanczos(decoded, target.width(), target.height()); });
    const double cubic =
            bestSeconds(runs, [&] { scaleBicubicLinearLight(decoded, target.width(), target.height()); });
    std::printf("  of which scaleLanczos alone          %8.1f ms\n", lanczos * 1000);
    std::printf("  of which scaleBicubicLinearLight     %8.1f ms\n", cubic * 1000);
    std::fflush(stdout);
    Tessary::Configuration::instance().load(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc > 2 && qstrcmp(argv[2], "--ratio-2") == 0;
    const QString screens = QDir::temp().filePath(QStringLiteral("bench_page_view_screens.json"));
    {
        QFile file(screens);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":2600,"height":4000,)"
                                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":%1}]})")
                           .arg(child ? 2 : 1)
                           .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;

    QApplication app(argc, argv);
    const int result = measure(runs, child ? "2" : "1");
    if (child || result != 0)
        return result;

    QProcess ratioTwo;
    ratioTwo.setProcessChannelMode(QProcess::ForwardedChannels);
    ratioTwo.start(QString::fromLocal8Bit(argv[0]), { QString::number(runs), QStringLiteral("--ratio-2") });
    ratioTwo.waitForFinished(-1);
    return ratioTwo.exitCode();
}
