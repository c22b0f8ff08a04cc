// The continuous strip on scripted comics of 800 x 1200 JPEG pages, in a
// 1000 x 1000 view at zoom 30 (pages of 300 x 450, three of them visible):
//  - the paint time of one frame, everything decoded and scaled, in comics
//    of 30, 300 and 3000 pages; target: the 3000-page frame at most 1.2
//    times the 30-page frame;
//  - the total time of 3000 page sizes arriving one by one (each a relayout
//    keeping the reader's place);
//  - scrolling a 300-page comic from end to end: the most decoded and scaled
//    images held at once against the prepared range plus two pages on each
//    side, and the resident memory after it.
//
// Usage: bench_continuous [frames 300]

#include "continuouspageprovider.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"

#include "benchsupport.h"
#include "configuration.h"
#include "viewer_continuous/continuousfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The zoom counts against the view width, not the image width: 30 percent of 1000 gives pages 300
// wide, and 1200 * 300 / 800 gives their height of 450.
constexpr QSize viewSize(1000, 1000);
constexpr int zoomPercent = 30;

// One encoding serves a whole comic. QByteArray shares its data between copies, so even the
// 3000-page list built in Strip holds these bytes once.
QByteArray pageBytes()
{
    QImage image(800, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7) % 256, (y / 5) % 256, ((x ^ y) / 3) % 256);
    }
    return RenderFixtures::encoded(image, "JPG");
}

// A complete strip without a window: provider, model and widget wired together. A decoded page
// reaches the widget, and its size reaches the model through pageReady.
struct Strip
{
    explicit Strip(int pages, const QByteArray &bytes)
    {
        comic = new ScriptedComic();
        render.setComic(comic);
        provider.setPageBuffer(&render);
        widget.setModel(&model);
        widget.setProvider(&provider);
        QObject::connect(&provider, &ContinuousPageProvider::pageReady, &widget,
                         &ContinuousPageWidget::onPageAvailable);
        // The model is the context object, so the connection ends with it. A page without an image
        // leaves its size in the model as it was.
        QObject::connect(&provider, &ContinuousPageProvider::pageReady, &model, [this](int page) {
            if (const QImage *image = provider.imageForPage(page))
                model.setPageSize(page, image->size());
        });
        model.setViewportSize(viewSize.width(), viewSize.height());
        model.setZoomPercent(zoomPercent);
        model.setPageCount(pages);
        comic->openWith(QList<QByteArray>(pages, bytes), 0);
        // Delivers whatever opening the comic has queued before the provider learns the page
        // count.
        QCoreApplication::processEvents();
        provider.setPageCount(pages);
        provider.resetDecodes();
        widget.resize(viewSize.width(), model.widgetHeight());
    }

    // The part of the widget the viewport shows now.
    QRect visibleRect() const
    {
        // scrollY() counts from the top of the strip, widget coordinates from widgetOffset(). With
        // a scroll of 70000 and an offset of 69000 the view starts at widget row 1000. The cast
        // comes after the subtraction, so only the difference has to fit an int.
        return QRect(0, int(model.scrollY() - model.widgetOffset()), viewSize.width(), viewSize.height());
    }
    // render() paints at once and puts the top left of the region at the origin of the target, so
    // a view-sized image is enough however tall the widget is.
    void paint(QImage &target) { widget.render(&target, QPoint(), QRegion(visibleRect())); }
    void paintSettled(QImage &target)
    {
        // One round is not enough: a page has to be decoded before it can be scaled, and sizes
        // that arrive can move other pages into view. The last round ends with settling, so the
        // target may lack what came in then; the next paint shows it.
        for (int round = 0; round < 3; ++round) {
            paint(target);
            ContinuousFixtures::settle(provider);
            ContinuousFixtures::settleScales(widget);
        }
    }
    // The pages painted with their scale ready, and the range prepared.
    int preparedCount() const
    {
        // One page above the visible ones and two below, cut at the ends of the comic. Pages 10 to
        // 12 visible give 9 to 14, so 6; pages 0 to 2 give 0 to 4, so 5. The last visible row is
        // at height - 1, so a page starting just below the view does not count.
        const int last = model.pageCount() - 1;
        const int top = model.pageAt(model.scrollY());
        const int bottom = model.pageAt(model.scrollY() + viewSize.height() - 1);
        return std::min(last, bottom + 2) - std::max(0, top - 1) + 1;
    }

    // Members are destroyed in reverse order: the widget goes before the model and provider it was
    // given, and the provider before its page buffer.
    Render render;
    ScriptedComic *comic = nullptr;
    ContinuousPageProvider provider;
    ContinuousViewModel model;
    ContinuousPageWidget widget;
};

double frameMicroseconds(int pages, const QByteArray &bytes, int frames)
{
    Strip strip(pages, bytes);
    // The middle of the comic has neighbours on both sides at every page count, so the frames
    // compare like with like.
    strip.model.scrollToPage(pages / 2);
    QImage target(viewSize, QImage::Format_ARGB32_Premultiplied);
    strip.paintSettled(target);
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i) {
        timer.start();
        strip.paint(target);
        times.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: the 151st of 300. It needs at
    // least one frame; main passes 10 or more.
    return times[times.size() / 2];
}

double sizesArrivingMilliseconds(int pages)
{
    ContinuousViewModel model;
    model.setViewportSize(viewSize.width(), viewSize.height());
    model.setZoomPercent(zoomPercent);
    model.setPageCount(pages);
    // With a third of the pages above the reader, the early sizes change the layout above the kept
    // place and the later ones at or below it.
    model.scrollToPage(pages / 3);
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < pages; ++page)
        model.setPageSize(page, QSize(800 + page % 7, 1200 + page % 11));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first. A
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and becomes 10 frames.
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Tessary.ini")), QSettings::IniFormat);
    Tessary::Configuration::instance().load(&settings);
    const QByteArray bytes = pageBytes();

    std::printf("Frame with three visible pages (median of %d, everything decoded and scaled):\n", frames);
    double first = 0;
    // The 30-page comic must stay first: its time is the divisor for every ratio printed.
    for (const int pages : { 30, 300, 3000 }) {
        const double us = frameMicroseconds(pages, bytes, frames);
        if (pages == 30)
            first = us;
        std::printf("  %5d pages: %8.1f us  (%.2f x the 30-page frame)\n", pages, us, us / first);
    }
    std::printf("  target: the 3000-page frame at most 1.20 x the 30-page frame\n");

    std::printf("3000 page sizes arriving one by one: %.1f ms in total\n", sizesArrivingMilliseconds(3000));

    {
        Strip strip(300, bytes);
        QImage target(viewSize, QImage::Format_ARGB32_Premultiplied);
        int mostDecoded = 0;
        int mostScaled = 0;
        // Starts below any excess that can occur, so a negative maximum survives; the printout
        // shows it as 0.
        int worstExcess = -1000;
        // Less than the 450 pixels of a page, so no page is jumped over.
        const qint64 step = 300;
        for (qint64 y = 0;; y += step) {
            strip.model.setScrollY(y);
            strip.paintSettled(target);
            // The 4 is two pages on each side. With 6 pages prepared, 10 images are within the
            // limit and an eleventh is an excess of 1.
            const int allowed = strip.preparedCount() + 4;
            mostDecoded = std::max(mostDecoded, strip.provider.decodedCount());
            mostScaled = std::max(mostScaled, strip.widget.scaledImageCount());
            worstExcess = std::max(worstExcess, std::max(strip.provider.decodedCount(), strip.widget.scaledImageCount())
                                                        - allowed);
            // The end is read anew after each step, because page sizes arriving during the paint
            // can change the height of the strip.
            if (strip.model.scrollY() >= strip.model.maxScrollY())
                break;
        }
        std::printf("Scrolling 300 pages end to end in steps of %lld px:\n", step);
        std::printf("  most decoded images held %d, most scaled %d; at most %d above the prepared range plus two"
                    " pages on each side (%s)\n",
                    mostDecoded, mostScaled, std::max(0, worstExcess), worstExcess <= 0 ? "within" : "EXCEEDED");
        // Read while the strip is still alive, so its images count in the resident figure.
        std::printf("  resident memory %lld KiB (peak %lld KiB)\n", Bench::statusKiB("VmRSS:"),
                    Bench::statusKiB("VmHWM:"));
    }
    // The configuration outlives main's local settings object, so it has to let go of it before
    // main returns.
    Tessary::Configuration::instance().load(nullptr);
    return 0;
}
