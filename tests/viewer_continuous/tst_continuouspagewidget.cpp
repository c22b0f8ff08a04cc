/*
 * Checks how the continuous strip widget sizes itself, places and paints its pages, and keeps or
 * drops its scaled images. Page bytes travel from a scripted comic through the page buffer to the
 * provider, whose ready signal reaches the widget and the model; the model then supplies the
 * geometry the widget paints with. Painting is what asks for pages and scales, so the tests
 * alternate between grabbing the widget and waiting for decodes and scales to settle. The main
 * function sets up two offscreen screens before the application exists, then runs the general
 * tests and the pixel ratio test one after the other.
 */
#include "continuousfixtures.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "gui/themes/thememanager.h"
#include "render.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace ContinuousFixtures;
using namespace RenderFixtures;

namespace {

// A strip of a scripted comic: the page buffer, the provider on it, the model
// and the widget, the widget as wide as the viewport.
struct StripView
{
    // Wires the objects first and opens the comic last, so that signals sent while the comic opens
    // already find their receivers. The viewport is set before the page count, which means the
    // first layout is computed at the test's width.
    explicit StripView(int pages, QSize viewport = QSize(400, 600))
    {
        comic = new ScriptedComic();
        render.setComic(comic);
        provider.setPageBuffer(&render);
        widget.setModel(&model);
        widget.setProvider(&provider);
        // Direct connections run in the order they were made, so the widget hears of a page before
        // the model learns its size.
        QObject::connect(&provider, &ContinuousPageProvider::pageReady, &widget,
                         &ContinuousPageWidget::onPageAvailable);
        QObject::connect(&provider, &ContinuousPageProvider::pageReady, &model, [this](int page) {
            // A page can be reported without an image, as when its bytes do not decode; the model
            // then keeps the size it already assumed for that page.
            if (const QImage *image = provider.imageForPage(page))
                model.setPageSize(page, image->size());
        });
        model.setViewportSize(viewport.width(), viewport.height());
        model.setPageCount(pages);
        comic->prepare(pages);
        comic->announceCount(pages);
        comic->open(0);
        provider.setPageCount(pages);
        provider.resetDecodes();
        widget.resize(viewport.width(), viewport.height());
        // Lets events queued by the opening run now, before the test body starts to look at state.
        QCoreApplication::processEvents();
    }
    // Hands over the bytes of one page and runs the event loop once. A decode may still be under
    // way afterwards, which is why the tests settle the provider before they check pixels.
    void deliver(int page, const QByteArray &bytes)
    {
        comic->deliver(page, bytes);
        QCoreApplication::processEvents();
    }
    // Paints the widget (which asks for its pages), lets decodes and scales
    // through, and paints again.
    QImage paintSettled()
    {
        // The first grab requests pages, and settling decodes them. The second grab finds the
        // decoded images and can request scales for them, so a second settling is needed before
        // the last grab shows finished pages. Grabbing works on a hidden widget too.
        widget.grab();
        settle(provider);
        settleScales(widget);
        widget.grab();
        settleScales(widget);
        return widget.grab().toImage();
    }

    // Members are destroyed in reverse order, so the widget goes first, then the model and the
    // provider it points to, and the page buffer under the provider last. Keep this order when
    // adding members.
    Render render;
    ScriptedComic *comic = nullptr;
    ContinuousPageProvider provider;
    ContinuousViewModel model;
    ContinuousPageWidget widget;
};

// The placeholder as the widget should draw it.
QImage expectedPlaceholder(const QWidget &widget, QSize size, const QString &text)
{
    // The same pixel format as region() returns, so that comparing the two images compares pixels
    // and not formats.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The text is compared pixel by pixel, so it has to be drawn with the widget's own font; the
    // painter's default could differ.
    painter.setFont(widget.font());
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(45, 45, 45));
    painter.setPen(ThemeManager::instance().currentTheme().viewer.defaultTextColor);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return image;
}

// Cuts out one page's rectangle and converts it to the format of expectedPlaceholder(), since
// QImage equality also depends on the format.
QImage region(const QImage &image, const QRect &rect)
{
    return image.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Runs on a settings file of its own in a temporary directory, which the global configuration
// reads during the tests. Each test builds its own strip, so the settings are the state they
// share.
class TestContinuousPageWidget : public QObject
{
    Q_OBJECT

private:
    // Declared before the settings so that it is destroyed after them: QSettings may still write
    // its file on destruction, and the directory is removed with this object.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;

private slots:
    void initTestCase()
    {
        useViewerSettingsLocation();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Tessary.ini")), QSettings::IniFormat);
        Tessary::Configuration::instance().load(settings.get());
    }
    // The configuration was given a raw pointer to the settings, so it is detached before the
    // member is destroyed.
    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }
    // Runs before each test function and each data row, and so undoes the method that
    // scalingMethodAppliesToLaterScales() leaves behind.
    void init() { settings->setValue(QStringLiteral("SCALING_METHOD"), 2); }

    void withoutAModel()
    {
        ContinuousPageWidget widget;
        QCOMPARE(widget.sizeHint(), QSize(800, 0));
        QCOMPARE(widget.heightForWidth(500), 0);
        QVERIFY(widget.hasHeightForWidth());
        QVERIFY(!widget.pageRect(0).isValid());
        widget.resize(300, 300);
        // There is no model or provider to ask here; the paint just has to get through without
        // them.
        widget.grab();
    }

    void sizeFollowsTheModel()
    {
        StripView strip(3, QSize(400, 600));
        // Unmeasured pages have the shape 800 x 1200, so at width 400 each is 600 high, and three
        // of them make 1800.
        QCOMPARE(strip.widget.heightForWidth(400), 1800);
        QCOMPARE(strip.widget.heightForWidth(0), 0);
        QCOMPARE(strip.widget.sizeHint(), QSize(400, 1800));
        // The widget's own width goes to the model; its height stays the view's.
        strip.widget.show();
        // Qt holds back the resize event of a hidden widget, so the window has to be exposed
        // before the new width can reach the model.
        QVERIFY(QTest::qWaitForWindowExposed(&strip.widget, TestSupport::windowWaitMs));
        strip.widget.resize(200, 50);
        QCoreApplication::processEvents();
        QCOMPARE(strip.model.viewportWidth(), 200);
        QCOMPARE(strip.model.viewportHeight(), 600);
    }

    // Not decoded yet: grey 45/45/45 with "Loading page N" (1-based); once
    // the bytes arrive and decode, the page itself.
    void placeholderThenPage()
    {
        StripView strip(10, QSize(400, 600));
        // Page numbers are 0-based here, so 6 is the page announced as "Loading page 7".
        strip.model.scrollToPage(6);
        // The widget is made as tall as the whole strip, 10 x 600 = 6000, so that the grab
        // includes the seventh page at row 3600.
        strip.widget.resize(400, strip.model.widgetHeight());
        const QImage before = strip.widget.grab().toImage();
        const QRect seventh = strip.widget.pageRect(6);
        QCOMPARE(seventh, QRect(0, 6 * 600, 400, 600));
        QCOMPARE(region(before, seventh),
                 expectedPlaceholder(strip.widget, seventh.size(), QStringLiteral("Loading page 7")));
        QCOMPARE(before.pixelColor(5, seventh.top() + 5), QColor(45, 45, 45));
        // One page above and two below the visible ones are asked for.
        QCOMPARE(strip.provider.requestedFirst(), 5);
        QCOMPARE(strip.provider.requestedLast(), 8);

        // 20 x 30 has the same 2:3 shape as the assumed size, so the layout does not move and the
        // rectangle taken earlier still holds.
        strip.deliver(6, encoded(solid(QSize(20, 30), QColor(200, 30, 30))));
        const QImage after = strip.paintSettled();
        QCOMPARE(after.pixelColor(seventh.center()), QColor(200, 30, 30));
        QVERIFY(strip.widget.hasScaledImage(6));
        QCOMPARE(ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 6).size(), QSize(400, 600));
    }

    // A page whose bytes do not decode says so instead of loading for ever.
    void failedPagePaintsAsUnavailable()
    {
        StripView strip(2, QSize(400, 600));
        strip.widget.resize(400, strip.model.widgetHeight());
        strip.deliver(0, QByteArray("not an image"));
        const QImage image = strip.paintSettled();
        QVERIFY(strip.provider.isPageFailed(0));
        const QRect first = strip.widget.pageRect(0);
        QCOMPARE(region(image, first),
                 expectedPlaceholder(strip.widget, first.size(), QStringLiteral("Page not available!")));
    }

    void pagePlacement_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRect>("rect");
        // Zoom 50 makes the page 200 wide in a 400 wide widget, which leaves (400 - 200) / 2 = 100
        // on the left.
        QTest::newRow("narrower than the widget: centred") << 50 << QRect(100, 0, 200, 300);
        QTest::newRow("as wide as the widget") << 100 << QRect(0, 0, 400, 600);
        // Centring an 800 wide page would put it at x -200; its left edge stays at 0 instead.
        QTest::newRow("wider than the widget: at x 0") << 200 << QRect(0, 0, 800, 1200);
    }
    void pagePlacement()
    {
        QFETCH(int, zoom);
        QFETCH(QRect, rect);
        StripView strip(2, QSize(400, 600));
        strip.model.setPageSize(0, QSize(20, 30));
        strip.model.setZoomPercent(zoom);
        QCOMPARE(strip.widget.pageRect(0), rect);
        // Page 1 has no size of its own and takes the one measured on page 0, so it has the same
        // rectangle one page height further down.
        QCOMPARE(strip.widget.pageRect(1), rect.translated(0, rect.height()));
        QVERIFY(!strip.widget.pageRect(2).isValid());

        // The page is painted there, and only there.
        strip.widget.resize(400, 1000);
        strip.deliver(0, encoded(solid(QSize(20, 30), QColor(10, 200, 10))));
        // A blue background gives the area outside the page a known colour, which the margin check
        // below relies on.
        strip.widget.setAutoFillBackground(true);
        QPalette palette = strip.widget.palette();
        palette.setColor(QPalette::Window, Qt::blue);
        strip.widget.setPalette(palette);
        const QImage image = strip.paintSettled();
        QCOMPARE(image.pixelColor(rect.left() + 2, rect.top() + 2), QColor(10, 200, 10));
        // Of the three rows, zoom 50 alone leaves a margin beside the page to look at.
        if (rect.left() > 0)
            QCOMPARE(image.pixelColor(rect.left() - 2, rect.top() + 2), QColor(Qt::blue));
    }

    // The scale uses the method set when it was asked for; a later change
    // reaches only the scales asked for after it.
    void scalingMethodAppliesToLaterScales()
    {
        QImage stripes(2, 1, QImage::Format_RGB32);
        stripes.setPixel(0, 0, qRgb(0, 0, 0));
        stripes.setPixel(1, 0, qRgb(255, 255, 255));
        StripView strip(1, QSize(400, 200));
        strip.deliver(0, encoded(stripes));
        settings->setValue(QStringLiteral("SCALING_METHOD"), 0);
        {
            strip.widget.grab();
            QVERIFY(settle(strip.provider));
            // Occupies the pool so that the scale asked for by the next grab stays queued while
            // the setting changes. The scope ends before the wait below, which needs the pool to
            // be free again.
            PoolBlocker blocker(ContinuousPageWidgetTestAccess::pool(strip.widget));
            strip.widget.grab();
            QCOMPARE(strip.widget.pendingScaleCount(), 1);
            settings->setValue(QStringLiteral("SCALING_METHOD"), 1);
        }
        QVERIFY(settleScales(strip.widget));
        QImage scaled = ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 0);
        QCOMPARE(scaled.size(), QSize(400, 200));
        // Nearest neighbour: black up to the middle, white after it.
        QCOMPARE(qRed(scaled.pixel(199, 100)), 0);
        QCOMPARE(qRed(scaled.pixel(200, 100)), 255);

        // The changed setting does not touch an image that is already scaled, so the cache is
        // emptied to make the next grab ask for a new one.
        strip.widget.invalidateScaledImageCache();
        QCOMPARE(strip.widget.scaledImageCount(), 0);
        strip.widget.grab();
        QVERIFY(settleScales(strip.widget));
        scaled = ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 0);
        const int middle = qRed(scaled.pixel(199, 100));
        // A smooth scale blends black and white near the middle. The wide bounds ask for a grey
        // without fixing the exact filter result.
        QVERIFY2(middle > 20 && middle < 235, qPrintable(QString::number(middle)));
    }

    // A new decode of a page replaces its scaled image; pages leaving the
    // prepared range lose theirs.
    void scaledImagesFollowThePages()
    {
        StripView strip(12, QSize(400, 600));
        strip.widget.resize(400, strip.model.widgetHeight());
        for (int page = 0; page < 12; ++page)
            strip.deliver(page, numberedPage(page));
        strip.paintSettled();
        // Visible 0 .. 1 (600 high view over 600 high pages: rows 0 .. 599 are
        // page 0 alone), prepared 0 .. 2.
        QVERIFY(strip.widget.hasScaledImage(0));
        QVERIFY(strip.widget.scaledImageCount() <= 3);

        // Called directly, with no new bytes: the announcement alone has to drop the old scaled
        // image, since it may show an outdated decode.
        strip.widget.onPageAvailable(0);
        QVERIFY(!strip.widget.hasScaledImage(0));

        strip.model.scrollToPage(8);
        strip.paintSettled();
        QVERIFY(!strip.widget.hasScaledImage(0));
        QVERIFY(strip.widget.hasScaledImage(8));
        // Page 8 is visible, and with one page above and two below the range is 7 to 10, four
        // pages. The provider is held to the same four, although all twelve were delivered.
        QVERIFY(strip.widget.scaledImageCount() <= 4);
        QCOMPARE(strip.provider.decodedCount(), 4);
    }
};

// The device-pixel-ratio case needs a second screen of another ratio, which
// the offscreen platform gives from a configuration file.
class TestContinuousPageWidgetScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useViewerSettingsLocation(); }

    void ratioChangeEmptiesTheCacheOnTheNextPaint()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The platform can be chosen differently for a run, for example on the command line, and
        // then the second screen may be absent.
        if (screens.size() < 2 || qFuzzyCompare(screens[0]->devicePixelRatio(), screens[1]->devicePixelRatio()))
            QSKIP("the platform gives no second screen of another ratio");
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("Tessary.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SCALING_METHOD"), 1);
        Tessary::Configuration::instance().load(&settings);

        StripView strip(2, QSize(200, 300));
        // The position lies inside the first screen, so the window starts with that screen's
        // ratio.
        strip.widget.setGeometry(QRect(screens[0]->geometry().topLeft() + QPoint(10, 10), QSize(200, 300)));
        strip.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip.widget, TestSupport::windowWaitMs));
        strip.deliver(0, encoded(solid(QSize(20, 30), Qt::red)));
        // Unlike grab(), this paints the real window, whose ratio comes from the screen it is on.
        strip.widget.repaint();
        settle(strip.provider);
        QVERIFY(settleScales(strip.widget));
        QVERIFY(strip.widget.hasScaledImage(0));
        const double first = strip.widget.devicePixelRatioF();
        QCOMPARE(ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 0).size(),
                 QSize(qRound(200 * first), qRound(300 * first)));

        strip.widget.windowHandle()->setScreen(screens[1]);
        strip.widget.setGeometry(QRect(screens[1]->geometry().topLeft() + QPoint(10, 10), QSize(200, 300)));
        // The new ratio arrives through the event loop, so it is waited for rather than read once.
        QTRY_VERIFY(!qFuzzyCompare(strip.widget.devicePixelRatioF(), first));
        strip.widget.repaint();
        // The old ratio's image is gone at once; the new one follows.
        QCOMPARE(ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 0).size().width() == qRound(200 * first),
                 false);
        QVERIFY(settleScales(strip.widget));
        strip.widget.repaint();
        const double second = strip.widget.devicePixelRatioF();
        QVERIFY(strip.widget.hasScaledImage(0));
        const QImage scaled = ContinuousPageWidgetTestAccess::scaledImage(strip.widget, 0);
        // At ratio 2 the 200 x 300 page needs 400 x 600 pixels. The image also has to carry that
        // ratio, or Qt would draw it at twice the size.
        QCOMPARE(scaled.size(), QSize(qRound(200 * second), qRound(300 * second)));
        QCOMPARE(scaled.devicePixelRatio(), second);
        Tessary::Configuration::instance().load(nullptr);
    }
};

int main(int argc, char **argv)
{
    // Two offscreen screens side by side, of pixel ratios 1 and 2.
    QTemporaryDir dir;
    const QString screens = dir.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [
            {"name": "one", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "dpr": 1},
            {"name": "two", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "dpr": 2}]})");
        file.close();
        // The platform plugin is picked and reads its configuration while QApplication is
        // constructed, so the variable has to be set before that, with the file already written
        // and closed.
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screens));
    }
    QApplication app(argc, argv);
    int status = 0;
    {
        TestContinuousPageWidget widgetTests;
        // The results are combined with a bitwise or, so a failure here still gives a non-zero
        // exit status when the second run passes. The block destroys the first test object before
        // the second starts.
        status |= QTest::qExec(&widgetTests, argc, argv);
    }
    {
        TestContinuousPageWidgetScreens screenTests;
        status |= QTest::qExec(&screenTests, argc, argv);
    }
    return status;
}

#include "tst_continuouspagewidget.moc"
