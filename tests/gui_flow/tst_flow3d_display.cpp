// The flow as it is drawn: OpenGL on the X server (Mesa's software
// rasteriser under Xvfb), read back from the screen.
#include "flowinspector.h"

#include "displaytest.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>

namespace {

// The background is dark and the text nearly white, at least 190 apart in each channel, so the
// tolerances used below (2 to 40) cannot take one for the other.
const QColor background(20, 30, 60);
const QColor text(250, 250, 250);

// The colours repeat after six slides: covers 4 and 10 are both (190, 80, 190), so a colour alone
// does not tell which of the two is on screen. k must not be negative, as k % 6 would then index
// before the table.
QColor coverColor(int k)
{
    static const QColor colors[] = {QColor(200, 60, 50), QColor(60, 170, 80), QColor(230, 190, 40),
                                    QColor(70, 110, 210), QColor(190, 80, 190), QColor(40, 190, 200)};
    return colors[k % 6];
}

// Solid covers with a darker band at the top, so the reflection's mirroring
// shows in the screenshots.
QStringList writeCovers(const QString &dir, int count)
{
    QStringList paths;
    for (int k = 0; k < count; ++k) {
        // The shape matters to the tests: 440 / 300 is the height they expect for a cover one unit
        // wide.
        QImage image(300, 440, QImage::Format_RGB32);
        image.fill(coverColor(k));
        QPainter painter(&image);
        // The band takes 60 of 440 rows, about the top 14 %. Probes for the plain colour have to
        // keep below it, and in the mirrored reflection it comes last, far from the cover's lower
        // edge.
        painter.fillRect(QRect(0, 0, 300, 60), coverColor(k).darker(200));
        painter.setPen(Qt::white);
        QFont font;
        font.setPixelSize(120);
        painter.setFont(font);
        painter.drawText(QRect(0, 60, 300, 380), Qt::AlignCenter, QString::number(k + 1));
        painter.end();
        const QString path = QStringLiteral("%1/cover%2.png").arg(dir).arg(k);
        image.save(path);
        paths << path;
    }
    return paths;
}

// A ribbon with a swallow tail: the two points reach the bottom at y 136 and the notch between
// them goes up to y 100. Everything outside the shape stays transparent.
QImage ribbon(QColor color)
{
    QImage image(100, 136, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the transparency has to be written before anything
    // is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(10, 0);
    path.lineTo(90, 0);
    path.lineTo(90, 136);
    path.lineTo(50, 100);
    path.lineTo(10, 136);
    path.closeSubpath();
    painter.fillPath(path, color);
    return image;
}

// The tolerance is inclusive and counts for each channel by itself: with 3, a red of 193 matches
// 190 and 194 does not. Alpha is ignored.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// Each test gets a new host window and flow from init(), while the cover files are written once.
// Pixels mean something only in this order: showFlow(), then waitLoaded() for the covers and
// waitSettled() for the animation, then grabFlow().
class TestFlow3DDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyFlowIsOneColourAndStops();
    void twelveSlidesByPixels();
    void resizeRedrawsTheLabel();
    void labelFollowsDevicePixelRatio();
    void destroyedSurfaceRecovers();
    void fiveLooks();

private:
    bool showFlow(int covers, int center);
    // The timeouts are upper limits: both waits return as soon as their condition holds, and false
    // when the time runs out.
    bool waitSettled(int timeoutMs = 20000);
    bool waitLoaded(int from, int to, int timeoutMs = 20000);
    // The flow's pixels as the X server shows them, in device pixels.
    QImage grabFlow();
    QPointF toWindowPixels(const QVector3D &world);

    // Holds the cover files for the whole run; the directory is removed together with the test
    // object, after the last flow has read from it.
    QTemporaryDir dir;
    QStringList paths;
    // The test deletes host alone. flow points at a window that the container inside host owns, so
    // it is valid just between init() and cleanup().
    QWidget *host = nullptr;
    TessaryComicFlow3D *flow = nullptr;
};

void TestFlow3DDisplay::initTestCase()
{
    // A skip in initTestCase() skips every test of the class, so without a usable display nothing
    // here runs or fails.
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Mesa unloads its driver at exit, and LeakSanitizer can then name
    // neither the driver nor its one-time allocations: keep it loaded so the
    // suppression file can name it.
    for (const char *library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    QVERIFY(dir.isValid());
    paths = writeCovers(dir.path(), 12);
}

void TestFlow3DDisplay::init()
{
    host = new QWidget;
    host->setWindowTitle(QStringLiteral("Flow"));
    host->resize(900, 560);
    // The flow gets its preset, colours and ribbons while it is still hidden, so the first frame
    // is already drawn with them.
    flow = new TessaryComicFlow3D(classicPreset);
    flow->setBackgroundColor(background);
    flow->setTextColor(text);
    flow->setRibbonImages(ribbon(QColor(40, 200, 90)), ribbon(QColor(240, 160, 30)));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // createWindowContainer() takes over the window: from here on the flow dies with the
    // container, and the container with host.
    QWidget *container = QWidget::createWindowContainer(flow, host);
    container->setAccessibleName(QStringLiteral("Covers"));
    layout->addWidget(container);
}

void TestFlow3DDisplay::cleanup()
{
    delete host; // the container owns the flow
    // Both pointers are dangling after the delete; init() sets them anew for the next test.
    host = nullptr;
    flow = nullptr;
}

// Shows the flow with the first covers of the list, 0 giving an empty flow, and returns once its
// graphics are set up. It does not wait for covers or animation.
bool TestFlow3DDisplay::showFlow(int covers, int center)
{
    flow->setImagePaths(paths.mid(0, covers), {});
    // Set before the window is shown, so no move to the centre slide is seen. For 0 the flow is
    // left at its own starting position.
    if (center > 0)
        flow->setCenterIndexWithoutAnimation(center);
    if (!DisplayTest::showAndWait(host))
        return false;
    // A window on the screen may still lack its graphics objects, so their set-up is awaited
    // separately.
    return QTest::qWaitFor([&] { return FlowInspector::initialized(*flow); }, 10000);
}

// The flow counts as settled when its animation timer has stopped. qWaitFor() keeps the event loop
// running meanwhile, which the animation needs to get to its end.
bool TestFlow3DDisplay::waitSettled(int timeoutMs)
{
    return QTest::qWaitFor([&] { return !FlowInspector::timerRuns(*flow); }, timeoutMs);
}

// Both ends are included: 0 and 11 mean twelve slides.
bool TestFlow3DDisplay::waitLoaded(int from, int to, int timeoutMs)
{
    return QTest::qWaitFor([&] {
        const QList<bool> &loaded = FlowInspector::loaded(*flow);
        for (int i = from; i <= to; ++i) {
            // The list may still be shorter than the range; a missing entry counts as not loaded,
            // which keeps the wait going instead of reading past the end.
            if (i >= loaded.size() || !loaded.at(i))
                return false;
        }
        return true;
    }, timeoutMs);
}

QImage TestFlow3DDisplay::grabFlow()
{
    // Let the last frame reach the screen.
    flow->requestUpdate();
    // requestUpdate() just schedules a frame, so the event loop has to run for a while before the
    // screen is read.
    QTest::qWait(150);
    const QImage screen = DisplayTest::grabScreen();
    const qreal dpr = flow->devicePixelRatio();
    const QPoint origin = flow->mapToGlobal(QPoint(0, 0));
    // Positions and sizes of the window are logical and the grabbed screen is in device pixels: at
    // a ratio of 2 an origin of (100, 50) is found at (200, 100).
    return screen.copy(QRect((origin * dpr), flow->size() * dpr));
}

// Follows a point of the scene to its pixel in the picture from grabFlow(). The 20 degree
// projection must be the one the flow draws with, or every probe lands beside its target.
QPointF TestFlow3DDisplay::toWindowPixels(const QVector3D &world)
{
    const QSize size = flow->size() * flow->devicePixelRatio();
    QMatrix4x4 projection;
    projection.perspective(20, float(size.width()) / float(size.height()), 1, 200);
    const QVector4D clip = projection * FlowInspector::viewMatrix(*flow) * QVector4D(world, 1);
    const float x = clip.x() / clip.w();
    const float y = clip.y() / clip.w();
    // After the division by w the view runs from -1 to 1. y is turned over because rows count
    // downwards: (0, 0) in a 900 x 560 picture becomes (450, 280), and y = 1 becomes row 0.
    return QPointF((x + 1) / 2 * size.width(), (1 - y) / 2 * size.height());
}

void TestFlow3DDisplay::emptyFlowIsOneColourAndStops()
{
    QVERIFY(showFlow(0, 0));
    QVERIFY(waitSettled(5000));
    const QImage shot = grabFlow();
    DisplayTest::saveScreenshot(QStringLiteral("empty"));
    QVERIFY(!shot.isNull());
    // Every seventh pixel of every seventh row is enough to meet a stray cover or label; 900 x 560
    // pixels give 129 x 80 samples. The match is exact, without a tolerance.
    for (int y = 0; y < shot.height(); y += 7) {
        for (int x = 0; x < shot.width(); x += 7) {
            if (shot.pixelColor(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(describe(shot.pixelColor(x, y)))));
        }
    }
    // Asked again after grabFlow(), which requests a frame: drawing an empty flow must not start
    // the timer again.
    QVERIFY(!FlowInspector::timerRuns(*flow));
}

void TestFlow3DDisplay::twelveSlidesByPixels()
{
    QVERIFY(showFlow(12, 4));
    QCOMPARE(flow->centerIndex(), 4);
    QCOMPARE(flow->rhiBackendName(), QStringLiteral("OpenGL"));
    qInfo() << "device:" << flow->rhiDeviceName() << flow->rhiDeviceType();
    // The neighbours of the centre get the marks; slide 4 stays unmarked, so no ribbon can cover
    // the pixels probed on it.
    flow->markSlide(3, Tessary::Read);
    flow->markSlide(5, Tessary::Opened);
    QVERIFY(waitLoaded(0, 11));
    QVERIFY(waitSettled());
    const QImage shot = grabFlow();
    DisplayTest::saveScreenshot(QStringLiteral("twelve-slides"));

    const Tessary3DImageRHI &center = FlowInspector::slides(*flow).at(4);
    const float h = center.height;
    QVERIFY(qAbs(h - 440.0f / 300.0f) < 0.01f);
    // The middle of the centre cover, below its dark band.
    const QPointF middle = toWindowPixels(QVector3D(0, h / 2 - 0.5f - 0.1f * h, 1));
    const QColor cover = shot.pixelColor(middle.toPoint());
    QVERIFY2(near(cover, coverColor(4), 3), qPrintable(describe(cover)));

    // Just under the cover its reflection starts at 0.33 of the way from the
    // background to the cover's colour (0.32 three hundredths in).
    const QPointF under = toWindowPixels(QVector3D(0.3f, -0.5f - 0.03f * h, 1));
    const QColor reflection = shot.pixelColor(under.toPoint());
    const QColor c = coverColor(4);
    // For cover 4, (190, 80, 190), on (20, 30, 60) this gives (74, 46, 101): red, for example, is
    // 20 + 0.32 x 170 = 74.4, cut to 74.
    const QColor expected(int(background.red() + 0.32 * (c.red() - background.red())),
                          int(background.green() + 0.32 * (c.green() - background.green())),
                          int(background.blue() + 0.32 * (c.blue() - background.blue())));
    QVERIFY2(near(reflection, expected, 4),
             qPrintable(describe(reflection) + QStringLiteral(" expected ") + describe(expected)));
    // ...and fades towards the background further down (0.33 x 0.85 at 15 %).
    const QPoint lower = toWindowPixels(QVector3D(0.3f, -0.5f - 0.15f * h, 1)).toPoint();
    // A probe outside the picture would read an invalid colour and look like a wrong reflection,
    // so the position is checked first.
    QVERIFY(shot.rect().contains(lower));
    // Here the same mix gives (67, 44, 96).
    const QColor faded(int(background.red() + 0.2805 * (c.red() - background.red())),
                       int(background.green() + 0.2805 * (c.green() - background.green())),
                       int(background.blue() + 0.2805 * (c.blue() - background.blue())));
    QVERIFY2(near(shot.pixelColor(lower), faded, 4),
             qPrintable(describe(shot.pixelColor(lower)) + QStringLiteral(" expected ") + describe(faded)));

    // The label "5/12" in the top-left corner, 10 pixels from both edges.
    QRhiTexture *label = FlowInspector::labelTexture(*flow);
    QVERIFY(label);
    const QSize labelSize = label->pixelSize();
    int textPixels = 0;
    // The fixed 10 holds for a device pixel ratio of 1; labelFollowsDevicePixelRatio() checks the
    // scaled margin.
    for (int y = 10; y < 10 + labelSize.height(); ++y) {
        for (int x = 10; x < 10 + labelSize.width(); ++x) {
            if (near(shot.pixelColor(x, y), text, 40))
                ++textPixels;
        }
    }
    QVERIFY2(textPixels > 20, qPrintable(QString::number(textPixels)));
    // The strip above the label must be plain background. It ends at row 7, two rows short of the
    // margin.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8 + labelSize.width(); ++x)
            QVERIFY(near(shot.pixelColor(x, y), background, 2));
    }
    // Slides are indexed from 0 and the label counts from 1, so index 4 reads as 5.
    QCOMPARE(FlowInspector::labelText(*flow), QStringLiteral("5/12"));
}

void TestFlow3DDisplay::resizeRedrawsTheLabel()
{
    QVERIFY(showFlow(12, 0));
    QVERIFY(waitSettled());
    QVERIFY(FlowInspector::labelTexture(*flow));
    // The size is copied, not the pointer, because the resize may replace the texture; for the
    // same reason each poll below asks for the label again.
    const QSize before = FlowInspector::labelTexture(*flow)->pixelSize();
    // By the rule of the label's font, 900 + 560 gives 14 points and 1400 + 900 gives 23, so the
    // label has to grow in both directions.
    host->resize(1400, 900);
    QVERIFY(QTest::qWaitFor([&] {
        QRhiTexture *label = FlowInspector::labelTexture(*flow);
        return label && label->pixelSize().height() > before.height();
    }, 5000));
    // The font follows (width + height) / 100 points.
    QVERIFY(FlowInspector::labelTexture(*flow)->pixelSize().width() > before.width());
    DisplayTest::saveScreenshot(QStringLiteral("resized"));
}

void TestFlow3DDisplay::labelFollowsDevicePixelRatio()
{
    // Run once as it is and once under QT_SCALE_FACTOR=2 (a test of its own).
    QVERIFY(showFlow(3, 0));
    QVERIFY(waitSettled());
    const qreal dpr = flow->devicePixelRatio();
    QRhiTexture *label = FlowInspector::labelTexture(*flow);
    QVERIFY(label);
    // Rebuilds the font the flow is expected to use: Arial, a hundredth of width plus height in
    // logical pixels, and at least 10 points. 900 x 560 gives 14.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(qMax(10, int((flow->width() + flow->height()) * 0.01)));
    const QSize logical = QFontMetrics(font).size(0, FlowInspector::labelText(*flow));
    // Each side is scaled and rounded by itself: 51 logical pixels at a ratio of 1.5 are 76.5, so
    // 77 device pixels.
    QCOMPARE(label->pixelSize(), QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)));

    // The text starts round(dpr x 10) device pixels from the left edge.
    const QImage shot = grabFlow();
    DisplayTest::saveScreenshot(QStringLiteral("label-dpr-%1").arg(dpr));
    const int m = qRound(dpr * 10);
    int firstColumn = -1;
    // Looks for the leftmost column with something other than background, in the label's rows
    // alone. The break leaves just the inner loop; the outer one ends because firstColumn is no
    // longer negative.
    for (int x = 0; x < 4 * m && firstColumn < 0; ++x) {
        for (int y = m; y < m + label->pixelSize().height(); ++y) {
            if (!near(shot.pixelColor(x, y), background, 30)) {
                firstColumn = x;
                break;
            }
        }
    }
    // This also catches an empty strip, where firstColumn is still -1.
    QVERIFY(firstColumn >= m);
    // Three logical pixels are allowed for the space a glyph keeps at its left side: at a ratio of
    // 2 the text may start in columns 20 to 26.
    QVERIFY2(firstColumn <= m + 3 * dpr, qPrintable(QString::number(firstColumn)));
}

void TestFlow3DDisplay::destroyedSurfaceRecovers()
{
    QVERIFY(showFlow(12, 4));
    QVERIFY(waitLoaded(0, 11));
    QVERIFY(waitSettled());

    // Hiding a native child and dropping its surface releases every
    // graphics object; the slides stay.
    flow->destroy();
    QVERIFY(!flow->isRhiInitialized());
    QCOMPARE(FlowInspector::slides(*flow).size(), 12);
    // The flags have to fall back to false: left at true, the waitLoaded() after show() would
    // return at once, before any cover was loaded again.
    for (bool loaded : FlowInspector::loaded(*flow))
        QVERIFY(!loaded);
    for (const Tessary3DImageRHI &slide : FlowInspector::slides(*flow))
        QCOMPARE(slide.texture, nullptr);

    // Showing the window creates its surface again, and with it the graphics objects.
    flow->show();
    QVERIFY(QTest::qWaitFor([&] { return flow->isRhiInitialized(); }, 10000));
    QVERIFY(waitLoaded(0, 11));
    QVERIFY(waitSettled());
    // A loaded slide must have a texture of its own, not the shared default one.
    for (const Tessary3DImageRHI &slide : FlowInspector::slides(*flow))
        QVERIFY(slide.texture && slide.texture != FlowInspector::defaultTexture(*flow));
    const QImage shot = grabFlow();
    DisplayTest::saveScreenshot(QStringLiteral("recovered"));
    const Tessary3DImageRHI &center = FlowInspector::slides(*flow).at(4);
    // The same point on the centre cover as in twelveSlidesByPixels().
    const QPointF middle = toWindowPixels(QVector3D(0, center.height / 2 - 0.5f - 0.1f * center.height, 1));
    QVERIFY2(near(shot.pixelColor(middle.toPoint()), coverColor(4), 3),
             qPrintable(describe(shot.pixelColor(middle.toPoint()))));
}

// Makes pictures for the eye. What it checks is that each look settles and its screenshot is
// saved, and that the flow ends at the slide asked for last.
void TestFlow3DDisplay::fiveLooks()
{
    QVERIFY(showFlow(12, 5));
    flow->markSlide(4, Tessary::Read);
    flow->markSlide(6, Tessary::Opened);
    QVERIFY(waitLoaded(0, 11));
    // The order is that of the FlowType values 0 to 4, since type picks both the preset and the
    // file name.
    const char *names[] = {"classic", "stripe", "overlapped-stripe", "modern", "roulette"};
    for (int type = 0; type < 5; ++type) {
        flow->setPreset(builtInPreset(FlowType(type)));
        QVERIFY(waitSettled());
        // The frame is requested and awaited here because these screenshots do not go through
        // grabFlow().
        flow->requestUpdate();
        QTest::qWait(150);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("look-%1").arg(QLatin1String(names[type]))).isEmpty());
    }
    // A move in progress: the view tilts.
    flow->showSlide(9);
    // The second call comes while the move to 9 has barely begun; the flow must still end at 10.
    flow->showSlide(10);
    // Short enough to catch the flow on its way; a longer wait could show it at rest.
    QTest::qWait(120);
    DisplayTest::saveScreenshot(QStringLiteral("moving"));
    QVERIFY(waitSettled());
    QCOMPARE(flow->centerIndex(), 10);
}

QTEST_MAIN(TestFlow3DDisplay)
#include "tst_flow3d_display.moc"
