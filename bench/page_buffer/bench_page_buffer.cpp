// The page buffer on a generated 100-page CBZ of 2400 x 3600 JPEG pages,
// beside one QImage::loadFromData of the same page in the same run:
//  - from load to currentPageReady (extraction of the first entry included),
//    target at most 1.5 times one decode;
//  - until all nine slots of the window are decoded (printed only: decodes
//    run one at a time);
//  - a nextPage into an already decoded page, target at most 0.05 times one
//    decode.
//
// Usage: bench_page_buffer [runs 3]

#include "pagerender.h"
#include "render.h"

#include "testarchives.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <limits>

namespace {

constexpr int pageCount = 100;
// Any run of nine pages that holds index 10 lies within 2 to 18, so neither end of the comic cuts
// the window short.
constexpr int openAt = 10;

// The bar's place and colour follow the index, so each page has its own bytes. Index 99 puts it at
// x 2080 to 2097; past index 114 it would leave the 2400-pixel page.
QByteArray jpegPage(const QImage &base, int index)
{
    // Implicitly shared until the painter writes, which detaches the copy and leaves base
    // unchanged.
    QImage page = base;
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&page);
        painter.fillRect(100 + index * 20, 100, 18, 300, QColor(index * 2, 0, 255 - index * 2));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 90);
    return bytes;
}

// The fixed seed gives the same pixels in every run, so figures stay comparable.
QImage basePage()
{
    QImage image(2400, 3600, QImage::Format_RGB32);
    quint32 state = 99;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top five bits, 0 to 31: the low bits of such a generator repeat after short
            // periods.
            const int noise = int(state >> 27);
            // The modulo keeps channels in range: x 2399 with noise 31 gives 266 + 31 = 297,
            // stored as 41.
            line[x] = qRgb((x / 9 + noise) % 256, (y / 13 + noise) % 256, ((x ^ y) / 17) % 256);
        }
    }
    return image;
}

// Polls without sleeping, so hardly any waiting time enters the figures. The condition is tested
// before the clock, so one that already holds succeeds even past the limit.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Figures
{
    double first = 0;
    double full = 0;
    double turn = 0;
};

// Each call builds its own Render, so no run starts with pages decoded by the one before. A
// time-out returns false and leaves the remaining figures at 0.
bool measure(const QString &path, Figures &figures)
{
    Render render;
    bool ready = false;
    // A set, so a page reported twice counts once towards the nine.
    QSet<int> rendered;
    QObject::connect(&render, &Render::currentPageReady, [&ready] { ready = true; });
    QObject::connect(&render, &Render::pageRendered, [&rendered](int page) { rendered.insert(page); });
    QElapsedTimer timer;
    timer.start();
    render.load(path, openAt);
    if (!waitFor([&] { return ready; }, 120000))
        return false;
    figures.first = double(timer.nsecsElapsed()) / 1e9;
    // Pages reported during the first wait count too, and the clock still runs from the load.
    if (!waitFor([&] { return rendered.size() >= 9; }, 300000))
        return false;
    figures.full = double(timer.nsecsElapsed()) / 1e9;
    // The window is full: the next page is decoded already.
    ready = false;
    QElapsedTimer turn;
    turn.start();
    // With ready cleared beforehand, the signal from the load cannot end this wait; one emitted
    // inside nextPage itself still counts.
    render.nextPage();
    if (!waitFor([&] { return ready; }, 120000))
        return false;
    figures.turn = double(turn.nsecsElapsed()) / 1e9;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, which picks its platform plugin when constructed. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int runs = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3);
#ifndef __OPTIMIZE__
    std::printf("warning: built without optimisation; the figures say little\n");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.cbz"));
    std::printf("writing %d pages of 2400 x 3600 ...\n", pageCount);
    const QImage base = basePage();
    QList<TestArchives::Entry> entries;
    QByteArray sample;
    for (int i = 0; i < pageCount; ++i) {
        const QByteArray bytes = jpegPage(base, i);
        // The decode reference uses the bytes of the very page the buffer opens at.
        if (i == openAt)
            sample = bytes;
        // Zero padding (page007.jpg, page010.jpg) makes name order equal page order.
        entries.append({ QStringLiteral("page%1.jpg").arg(i, 3, 10, QLatin1Char('0')), bytes });
    }
    if (!TestArchives::writeArchive(path, entries, TestArchives::Kind::ZipStored))
        return 1;

    double decode = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QImage image;
        image.loadFromData(sample);
        decode = std::min(decode, double(timer.nsecsElapsed()) / 1e9);
    }
    // Starting from the largest double lets the first run replace it; the default 0 would win
    // every minimum.
    Figures best { std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::max() };
    for (int i = 0; i < runs; ++i) {
        Figures figures;
        if (!measure(path, figures)) {
            std::printf("the page buffer did not finish\n");
            return 1;
        }
        // Each minimum is taken separately, so the three figures may come from different runs.
        best.first = std::min(best.first, figures.first);
        best.full = std::min(best.full, figures.full);
        best.turn = std::min(best.turn, figures.turn);
    }
    std::printf("one decode (loadFromData)        %8.4f s\n", decode);
    // With a decode of 0.2 s, 0.28 s prints as 1.40 decodes and "met". A missed target is only
    // printed; the exit code stays 0.
    std::printf("load to currentPageReady         %8.4f s  = %.2f decodes (target <= 1.5) %s\n", best.first,
                best.first / decode, best.first / decode <= 1.5 ? "met" : "MISSED");
    std::printf("load to nine decoded slots       %8.4f s  = %.2f decodes\n", best.full, best.full / decode);
    std::printf("nextPage into a decoded page     %8.5f s  = %.3f decodes (target <= 0.05) %s\n", best.turn,
                best.turn / decode, best.turn / decode <= 0.05 ? "met" : "MISSED");
    return 0;
}
