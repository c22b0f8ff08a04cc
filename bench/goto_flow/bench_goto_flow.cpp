// The go-to flow on a 300-page comic of 2400 x 3600 JPEG pages: the software
// flow's longest GUI-thread stall while the visible thumbnails load, beside
// one QImageReader decode of one page scaled to the thumbnail size in the
// same run (target: at most 1.5 times), and the time until the visible range
// is filled in both modes. The 3D flow needs a display (xvfb-run -a); on the
// offscreen platform it runs on the Null backend and says so.
//
// Usage: bench_goto_flow [runs 3]
// Build with optimisation (a Release build) for figures that mean anything.

#include "gui_flow/flowinspector.h"

#include "configuration.h"
#include "gotoflow/gotoflowwidget.h"
#include "gotoflow/imageloaderbytearray3d.h"
#include "gotoflow/tessarypageflow3d.h"
#include "viewerstartup.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int pageCount = 300;
constexpr int centre = 150;

QByteArray bigPage()
{
    QImage image(2400, 3600, QImage::Format_RGB32);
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

double decodeMs(const QByteArray &page, QSize thumbnail)
{
    QByteArray bytes = page;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setScaledSize(reader.size().scaled(thumbnail, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return image.isNull() ? -1 : ms;
}

struct SoftwareRun
{
    double longestStallMs = 0;
    double fillMs = 0;
};

SoftwareRun softwareRun(QSettings &settings, const QByteArray &page)
{
    settings.setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), true);
    GoToFlowWidget flow;
    flow.show();
    flow.setNumSlides(pageCount);
    for (int k = 0; k < pageCount; ++k)
        flow.setImageReady(k, page);
    QCoreApplication::processEvents();

    SoftwareRun run;
    QElapsedTimer fill;
    fill.start();
    flow.centerSlide(centre);
    const int wanted = flow.lastVisiblePage() - flow.firstVisiblePage() + 1;
    while (flow.decodedPageSet().size() < wanted && fill.elapsed() < 60000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        run.longestStallMs = std::max(run.longestStallMs, double(turn.nsecsElapsed()) / 1e6);
    }
    run.fillMs = double(fill.nsecsElapsed()) / 1e6;
    return run;
}

struct Flow3DRun
{
    double fillMs = -1;
    int level = 0;
    int window = 0;
    QString renderer;
};

Flow3DRun flow3DRun(QSettings &settings, const QByteArray &page)
{
    settings.setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), false);
    GoToFlowWidget flow;
    // The performance level comes from the settings, as the window's options
    // hand it over; the flow alone starts at level 0.
    flow.updateConfig(&settings);
    flow.resize(630, 390);
    flow.show();
    TessaryPageFlow3D *pages = flow.pageFlow();
    QElapsedTimer wait;
    wait.start();
    while (!pages->isRhiInitialized() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    flow.setNumSlides(pageCount);
    flow.centerSlide(centre);
    QElapsedTimer fill;
    fill.start();
    for (int k = 0; k < pageCount; ++k)
        flow.setImageReady(k, page);

    Flow3DRun run;
    run.level = int(FlowInspector::performance(*pages));
    // The flow decodes only this many pages on each side of the centre.
    run.window = ImageLoaderByteArray3D::loadWindow(run.level);
    const auto filled = [&] {
        const QList<bool> &loaded = FlowInspector::loaded(*pages);
        for (int k = centre - run.window; k <= centre + run.window; ++k) {
            if (k >= loaded.size() || !loaded.at(k))
                return false;
        }
        return true;
    };
    while (!filled() && fill.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    run.renderer = flow.rendererInformation().trimmed().replace(QLatin1Char('\n'), QStringLiteral("; "));
    if (filled())
        run.fillMs = double(fill.nsecsElapsed()) / 1e6;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        qputenv("TESSARY_FLOW_RHI", "null");
    QApplication app(argc, argv);
    Tessary::prepareViewerApplication();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QSettings settings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    settings.clear();
    Tessary::Configuration::instance().load(&settings);

    std::printf("Preparing a 2400 x 3600 JPEG page (%d pages share its bytes)...\n", pageCount);
    const QByteArray page = bigPage();
    std::printf("page bytes: %lld\n", static_cast<long long>(page.size()));

    for (int run = 0; run < runs; ++run) {
        double reference = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i)
            reference = std::min(reference, decodeMs(page, QSize(126, 200)));
        const SoftwareRun software = softwareRun(settings, page);
        const Flow3DRun flow3D = flow3DRun(settings, page);
        std::printf("run %d: one scaled decode %.1f ms; software flow longest stall %.1f ms (%.2f x, target <= 1.5); "
                    "visible range filled: software %.0f ms, 3D %.0f ms (level %d, centre +-%d) [%s]\n",
                    run + 1, reference, software.longestStallMs, software.longestStallMs / reference,
                    software.fillMs, flow3D.fillMs, flow3D.level, flow3D.window, qPrintable(flow3D.renderer));
    }
    settings.clear();
    Tessary::Configuration::instance().load(nullptr);
    return 0;
}
