// The magnifying glass over the page view: its zoom and size steps and their
// bounds, the circular shape, the wheel over it with its modifiers, the
// settings it stores, the edge easing of its sampling point and the image it
// samples from a single page, a double page with its fold shadow and the
// continuous strip.
#include "viewer/pageviewfixture.h"

#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
#include "pageview/comicpagelabel.h"
#include "pageview/magnifyingglass.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Delivers one wheel event to the middle of the target. sendEvent() is synchronous, so the effect
// can be read when this returns. The event must end up accepted, even for modifier combinations
// that change nothing.
void sendWheel(QWidget *target, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(target, &event);
    QVERIFY(event.isAccepted());
}

// A solid page of one colour, as PNG bytes.
QByteArray solidPage(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the colour read back from the page is the one filled in.
    image.save(&buffer, "PNG");
    return bytes;
}

// Compares channel by channel and ignores alpha. The tolerance of 3 allows for rounding when a
// page is scaled: a red of 252 still passes for 255, one of 251 does not.
bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) <= 3 && qAbs(qGreen(a) - b.green()) <= 3 && qAbs(qBlue(a) - b.blue()) <= 3;
}

} // namespace

// Most tests write settings, make a view through the fixture, and then drive the glass or ask the
// view for a sample. The order matters: a setting written after the view exists needs
// updateConfig(), or a reader that looks it up at the time of use. Solid page colours make it
// possible to tell from one pixel which page a sample came from.
class TestMagnifyingGlass : public QObject
{
    Q_OBJECT

private:
    // Provides the settings, the folder for the comics and the current view. init() resets the
    // settings and cleanup() drops the view, so a row starts from the defaults.
    ViewerFixtures::PageViewFixture f;

    // A comic of solid pages: red, blue, green, yellow.
    QString solidComic(QSize size)
    {
        // The size is part of the name, for example solid800x600.cbz, so tests with different page
        // sizes do not share an archive and tests with the same size write it once.
        const QString file = f.path(QStringLiteral("solid%1x%2.cbz").arg(size.width()).arg(size.height()));
        if (!QFileInfo::exists(file)) {
            TestArchives::writeArchive(file, { { QStringLiteral("p1.png"), solidPage(Qt::red, size) },
                                               { QStringLiteral("p2.png"), solidPage(Qt::blue, size) },
                                               { QStringLiteral("p3.png"), solidPage(Qt::green, size) },
                                               { QStringLiteral("p4.png"), solidPage(Qt::yellow, size) } });
        }
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.resetSettings(); }
    void cleanup() { f.dropViewer(); }
    void cleanupTestCase() { f.tearDown(); }

    // A step is 0.025 from a start of 0.5. The expected levels are the accumulated float values,
    // not the round numbers, because the bounds act on those. Sixteen steps out should give 0.9
    // but give 0.89999962, which is still below the bound, so a seventeenth step is taken and ends
    // at 0.925. Twelve steps in end just under 0.2, and the thirteenth is refused.
    void zoomSteps_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("steps");
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("changes");
        QTest::newRow("twelve in reach 0.2") << true << 12 << 0.19999993f << 12;
        QTest::newRow("a thirteenth does nothing") << true << 13 << 0.19999993f << 12;
        QTest::newRow("sixteen out stay below 0.9") << false << 16 << 0.89999962f << 16;
        QTest::newRow("seventeen out reach 0.925") << false << 17 << 0.92499959f << 17;
        QTest::newRow("an eighteenth does nothing") << false << 18 << 0.92499959f << 17;
    }
    void zoomSteps()
    {
        QFETCH(bool, in);
        QFETCH(int, steps);
        QFETCH(float, level);
        QFETCH(int, changes);
        Viewer *viewer = f.newViewer(QSize(1000, 600));
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        QCOMPARE(glass->zoomLevel(), 0.5f);
        // Created after the view, so that it counts the steps below and nothing from the
        // construction.
        QSignalSpy zoomed(glass, &MagnifyingGlass::zoomChanged);
        for (int i = 0; i < steps; ++i)
            in ? glass->zoomIn() : glass->zoomOut();
        // A step refused at a bound must not emit the signal: thirteen steps in give twelve
        // changes.
        QCOMPARE(zoomed.size(), changes);
        // Nine significant digits identify a float exactly, so a failure shows the accumulated
        // value to put in the table.
        QVERIFY2(qAbs(glass->zoomLevel() - level) < 1e-6f, qPrintable(QString::number(glass->zoomLevel(), 'g', 9)));
        // Stored as it changes.
        QVERIFY(qAbs(f.settings()->value(QStringLiteral("MAG_GLASS_ZOOM")).toFloat() - level) < 1e-6f);
    }

    // Width moves by 30 and height by 15, and each is tested against its own bound before the step
    // is taken. A step can therefore pass the bound: 190 x 85 is above the floor of 175 x 80 and
    // lands on 160 x 70, and 880 x 520 grows to 910 x 535. From 175 x 95 the width is held while
    // the height still shrinks to 80. The upper bounds, 900 and 540, are nine tenths of the 1000 x
    // 600 view used below.
    void sizeSteps_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("sizeDown from 350 x 175") << "sizeDown" << QSize(350, 175) << QSize(320, 160);
        QTest::newRow("sizeDown from 190 x 85") << "sizeDown" << QSize(190, 85) << QSize(160, 70);
        QTest::newRow("sizeDown from 175 x 80") << "sizeDown" << QSize(175, 80) << QSize(175, 80);
        QTest::newRow("sizeDown from 175 x 95") << "sizeDown" << QSize(175, 95) << QSize(175, 80);
        QTest::newRow("sizeUp from 880 x 520") << "sizeUp" << QSize(880, 520) << QSize(910, 535);
        QTest::newRow("sizeUp from 900 x 540") << "sizeUp" << QSize(900, 540) << QSize(900, 540);
        QTest::newRow("sizeUp from 900 x 500") << "sizeUp" << QSize(900, 500) << QSize(900, 515);
        QTest::newRow("widthUp at the limit") << "widthUp" << QSize(900, 300) << QSize(900, 300);
        QTest::newRow("widthUp") << "widthUp" << QSize(350, 175) << QSize(380, 175);
        QTest::newRow("widthDown at the floor") << "widthDown" << QSize(175, 175) << QSize(175, 175);
        QTest::newRow("heightUp") << "heightUp" << QSize(350, 175) << QSize(350, 190);
        QTest::newRow("heightUp at the limit") << "heightUp" << QSize(350, 540) << QSize(350, 540);
        QTest::newRow("heightDown") << "heightDown" << QSize(350, 175) << QSize(350, 160);
        QTest::newRow("heightDown at the floor") << "heightDown" << QSize(350, 80) << QSize(350, 80);
    }
    void sizeSteps()
    {
        QFETCH(QString, slot);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        // Has to be stored before the view is made, because the glass takes its starting size from
        // there.
        f.settings()->setValue(QStringLiteral("MAG_GLASS_SIZE"), from);
        Viewer *viewer = f.newViewer(QSize(1000, 600));
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        QCOMPARE(glass->glassSize(), from);
        QSignalSpy sized(glass, &MagnifyingGlass::sizeChanged);
        // Called by name so that the table can choose the slot. The call returns false for a name
        // that is not invokable, which catches a misspelt row.
        QVERIFY(QMetaObject::invokeMethod(glass, slot.toLatin1().constData()));
        QCOMPARE(glass->glassSize(), to);
        QCOMPARE(glass->size(), to);
        // One signal per step, even when both width and height change, and none when the bounds
        // hold both.
        QCOMPARE(sized.size(), from == to ? 0 : 1);
        if (from != to)
            QCOMPARE(f.settings()->value(QStringLiteral("MAG_GLASS_SIZE")).toSize(), to);
    }

    // A circular glass is shown as a square of its larger side, here 350, while the stored 350 x
    // 175 stays as it was. That is why switching back restores the old shape.
    void circularAndBack()
    {
        Viewer *viewer = f.newViewer(QSize(1000, 600));
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        glass->setCircular(true);
        QCOMPARE(glass->size(), QSize(350, 350));
        QVERIFY(!glass->mask().isEmpty());
        // The corner lies outside the circle: (2, 2) is about 245 pixels from the centre at (175,
        // 175), and the radius is 175.
        QVERIFY(!glass->mask().contains(QPoint(2, 2)));
        QVERIFY(glass->mask().contains(QPoint(175, 175)));
        glass->setCircular(false);
        QCOMPARE(glass->size(), QSize(350, 175));
        // An empty mask means that the widget is not clipped, so the whole rectangle shows again.
        QVERIFY(glass->mask().isEmpty());

        // The options reach it through the view.
        f.settings()->setValue(QStringLiteral("MAG_GLASS_CIRCULAR"), true);
        f.settings()->setValue(QStringLiteral("MAG_GLASS_RING"), false);
        // The view already exists, so the changed settings are handed to it explicitly.
        viewer->updateConfig(f.settings());
        QVERIFY(glass->isCircular());
        QVERIFY(!glass->hasRing());

        // Reset: 0.5 and 350 x 175, as a square while circular.
        glass->zoomIn();
        glass->sizeUp();
        // Zoom and size were moved off their defaults first, as a reset that did nothing would
        // otherwise pass. The results are read right after the signal, so whatever is connected to
        // it has to run directly.
        emit viewer->resetMagnifyingGlass();
        QCOMPARE(glass->zoomLevel(), 0.5f);
        QCOMPARE(glass->glassSize(), QSize(350, 175));
        QCOMPARE(glass->size(), QSize(350, 350));
    }

    // The three lists run in parallel: entry i gives the modifiers and the vertical delta of event
    // i, and the pause before it. A full step takes 120 units and a negative delta is towards the
    // reader, so three events of -40 add up to one step.
    void wheelOverTheGlass_data()
    {
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QList<int>>("amounts");
        QTest::addColumn<QList<int>>("pausesMs");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QSize>("size");
        const int shift = int(Qt::ShiftModifier);
        const int control = int(Qt::ControlModifier);
        const int none = int(Qt::NoModifier);
        const int alt = int(Qt::AltModifier);
        QTest::newRow("three Shift+40 within 400 ms zoom in once")
                << QList<int>{ shift, shift, shift } << QList<int>{ -40, -40, -40 } << QList<int>{ 0, 0, 0 }
                << 0.475f << QSize(350, 175);
        // A pause of 500 ms discards what was collected, so the count stands at 40 after each
        // event and no step is reached.
        QTest::newRow("500 ms apart, never") << QList<int>{ shift, shift, shift } << QList<int>{ -40, -40, -40 }
                                             << QList<int>{ 0, 500, 500 } << 0.5f << QSize(350, 175);
        // Shift collects 80, Control starts over with 40, and so does the last Shift. Without the
        // restart the four events would add up to 160 and cause a step.
        QTest::newRow("a change of modifiers restarts the count")
                << QList<int>{ shift, shift, control, shift } << QList<int>{ -40, -40, -40, -40 }
                << QList<int>{ 0, 0, 0, 0 } << 0.5f << QSize(350, 175);
        // 240 units are two full steps, so an unchanged glass shows that the combination is
        // ignored and not merely short of a step.
        QTest::newRow("Ctrl+Shift is swallowed") << QList<int>{ shift | control } << QList<int>{ -240 }
                                                 << QList<int>{ 0 } << 0.5f << QSize(350, 175);
        QTest::newRow("Meta is swallowed") << QList<int>{ int(Qt::MetaModifier) } << QList<int>{ -240 }
                                           << QList<int>{ 0 } << 0.5f << QSize(350, 175);
        // Two steps at once: 350 + 2 * 30 = 410 and 175 + 2 * 15 = 205.
        QTest::newRow("plain wheel sizes up twice") << QList<int>{ none } << QList<int>{ -240 } << QList<int>{ 0 }
                                                    << 0.5f << QSize(410, 205);
        QTest::newRow("plain wheel away sizes down") << QList<int>{ none } << QList<int>{ 120 } << QList<int>{ 0 }
                                                     << 0.5f << QSize(320, 160);
        QTest::newRow("Shift away zooms out") << QList<int>{ shift } << QList<int>{ 120 } << QList<int>{ 0 } << 0.525f
                                              << QSize(350, 175);
        QTest::newRow("Ctrl grows the height") << QList<int>{ control } << QList<int>{ -120 } << QList<int>{ 0 }
                                               << 0.5f << QSize(350, 190);
        QTest::newRow("Alt grows the width") << QList<int>{ alt } << QList<int>{ -120 } << QList<int>{ 0 } << 0.5f
                                             << QSize(380, 175);
    }
    void wheelOverTheGlass()
    {
        QFETCH(QList<int>, modifiers);
        QFETCH(QList<int>, amounts);
        QFETCH(QList<int>, pausesMs);
        QFETCH(float, zoom);
        QFETCH(QSize, size);
        Viewer *viewer = f.newViewer(QSize(1000, 600));
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            if (pausesMs.at(i) > 0)
                QTest::qWait(pausesMs.at(i));
            // The modifiers travel through the table as plain integers and become flags again
            // here.
            sendWheel(glass, QPoint(0, amounts.at(i)), Qt::KeyboardModifiers(modifiers.at(i)));
        }
        QVERIFY2(qAbs(glass->zoomLevel() - zoom) < 1e-5f, qPrintable(QString::number(glass->zoomLevel())));
        QCOMPARE(glass->glassSize(), size);
    }

    // Alt takes the horizontal delta when it is the larger one.
    void altWheelSideways()
    {
        Viewer *viewer = f.newViewer(QSize(1000, 600));
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        // The horizontal 120 outweighs the vertical 10, so the width grows by one step of 30.
        sendWheel(glass, QPoint(-120, 10), Qt::AltModifier);
        QCOMPARE(glass->glassSize(), QSize(380, 175));
        // Without Alt the sideways part is ignored, and the vertical 10 is far from the 120 of a
        // step.
        sendWheel(glass, QPoint(-120, 10), Qt::NoModifier);
        QCOMPARE(glass->glassSize(), QSize(380, 175));
    }

    // The push grows with the distance from the view's centre and is full at 40 % of the half
    // width or height. Full push is 15 % of the glass side: 350 * 0.15 = 52.5, so x = 400 becomes
    // 452.5 and rounds to 453. At x = 240 the point is 20 % of the way, half the push is 26.25,
    // and the result is 266. Vertically 175 * 0.15 = 26.25 takes 300 to 326.
    void edgeEasing_data()
    {
        QTest::addColumn<bool>("easing");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("centre");
        // A 400 x 300 view whose page fills it; glass 350 x 175.
        QTest::newRow("centre of the view") << true << QPoint(200, 150) << QPoint(200, 150);
        QTest::newRow("right edge: 15 % of the width further") << true << QPoint(400, 150) << QPoint(453, 150);
        QTest::newRow("left edge") << true << QPoint(0, 150) << QPoint(-53, 150);
        QTest::newRow("40 % of the way: already full") << true << QPoint(280, 150) << QPoint(333, 150);
        QTest::newRow("20 % of the way: half") << true << QPoint(240, 150) << QPoint(266, 150);
        QTest::newRow("bottom edge") << true << QPoint(200, 300) << QPoint(200, 326);
        QTest::newRow("easing off") << false << QPoint(400, 150) << QPoint(400, 150);
    }
    void edgeEasing()
    {
        QFETCH(bool, easing);
        QFETCH(QPoint, point);
        QFETCH(QPoint, centre);
        f.settings()->setValue(QStringLiteral("MAG_GLASS_EDGE_EASE"), easing);
        f.settings()->setValue(QStringLiteral("FITMODE"), 1);
        Viewer *viewer = f.newViewer(QSize(400, 300));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(800, 600))));
        // The page has the 4:3 shape of the view and fills it both ways, so neither direction
        // counts as narrow and easing applies to both.
        QCOMPARE(viewer->pageLabel()->size(), QSize(400, 300));
        QCOMPARE(viewer->easedGlassCentre(point, QSize(350, 175), false), centre);
    }

    // A narrow page (more than 10 % narrower than the view) does not ease
    // sideways; the circular glass keeps the push within its radius.
    void edgeEasingNarrowPageAndClamp()
    {
        f.settings()->setValue(QStringLiteral("FITMODE"), 2);
        Viewer *viewer = f.newViewer(QSize(400, 300));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(200, 600))));
        // Scaled to the view's height of 300, the 200 x 600 page is 100 wide, well under nine
        // tenths of 400. So x stays at 400 while y is still pushed by 26.25.
        QCOMPARE(viewer->pageLabel()->width(), 100);
        QCOMPARE(viewer->easedGlassCentre(QPoint(400, 300), QSize(350, 175), false), QPoint(400, 326));
        // Both directions at full push; 15 % a side never leaves the circle
        // of half the larger side, so the clamp keeps it.
        f.settings()->setValue(QStringLiteral("FITMODE"), 1);
        // Applies the new fit to the page that is already open. The page is now wide enough for
        // the sideways push to come back.
        viewer->updateContentSize();
        QCOMPARE(viewer->easedGlassCentre(QPoint(400, 300), QSize(350, 350), false), QPoint(453, 353));
        // The push is 40 * 0.15 = 6 each way, about 8.5 along the diagonal, which is within the
        // radius of 20 and so stays uncut.
        QCOMPARE(viewer->easedGlassCentre(QPoint(400, 300), QSize(40, 40), true), QPoint(406, 306));
    }

    // The glass shows the page region under it, and the background beyond
    // the page.
    void sampleAcrossThePageEdge()
    {
        f.settings()->setValue(QStringLiteral("FITMODE"), 2);
        // With easing on, the sample would be centred on a shifted point and the pixel positions
        // below would not hold.
        f.settings()->setValue(QStringLiteral("MAG_GLASS_EDGE_EASE"), false);
        // Magenta occurs on none of the pages, so a magenta pixel can come from the background
        // alone.
        f.settings()->setValue(QStringLiteral("BACKGROUND_COLOR_10"), QColor(Qt::magenta));
        Viewer *viewer = f.newViewer(QSize(400, 300));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(200, 300))));
        // The page is shown at its own size and centred: (400 - 200) / 2 leaves 100 pixels of
        // background on either side.
        const QRect label(viewer->pageLabel()->mapTo(viewer, QPoint(0, 0)), viewer->pageLabel()->size());
        QCOMPARE(label, QRect(100, 0, 200, 300));

        // The sampled region is the glass size times the zoom level, so a lower level magnifies
        // more: 100 x 50 at 0.5 takes 50 x 25 pixels of the page.
        const QImage inside = viewer->magnifierImage(QPoint(200, 150), QSize(100, 50), 0.5f);
        QCOMPARE(inside.size(), QSize(50, 25));
        QVERIFY(near(inside.pixel(0, 0), Qt::red));
        QVERIFY(near(inside.pixel(49, 24), Qt::red));

        // Centred on the page's left edge: left half background, right half page.
        const QImage edge = viewer->magnifierImage(QPoint(100, 150), QSize(100, 50), 0.5f);
        QCOMPARE(edge.size(), QSize(50, 25));
        // The sample covers x from 75 to 125 in the view and the page starts at 100. Column 5 is
        // therefore at 80, on the background, and column 44 at 119, on the page.
        QVERIFY(near(edge.pixel(5, 12), Qt::magenta));
        QVERIFY(near(edge.pixel(44, 12), Qt::red));

        // The glass shown follows the pointer and carries that image.
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        QSignalSpy visible(viewer, &Viewer::magnifyingGlassVisibilityChanged);
        viewer->showMagnifyingGlass();
        QCOMPARE(visible.size(), 1);
        QVERIFY(viewer->magnifyingGlassIsVisible());
        glass->updateImage(100, 150);
        // The 350 x 175 glass is centred on the pointer: 100 - 175 = -75, and 150 - 87.5 = 62.5,
        // cut to 62. It may hang over the edge of the view.
        QCOMPARE(glass->pos(), QPoint(-75, 62));
        QVERIFY(!glass->pixmap().isNull());
        viewer->magnifyingGlassSwitch();
        QVERIFY(!glass->isVisible());
        QCOMPARE(visible.size(), 2);
        QCOMPARE(visible.last().at(0).toBool(), false);
    }

    // A composed double page: the fold shadow darkens the sample at the seam
    // as it does on the page.
    void sampleDoublePageWithTheFoldShadow()
    {
        f.settings()->setValue(QStringLiteral("FITMODE"), 4);
        // With the cover not kept apart, the first two pages form the opening pair, which puts red
        // on the left and blue on the right.
        f.settings()->setValue(QStringLiteral("COVER_IS_SP"), false);
        f.settings()->setValue(QStringLiteral("DOUBLE_PAGE"), true);
        f.settings()->setValue(QStringLiteral("MAG_GLASS_EDGE_EASE"), false);
        Viewer *viewer = f.newViewer(QSize(800, 600));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(400, 600))));
        QVERIFY(viewer->isDoublePage());
        const QRect label(viewer->pageLabel()->mapTo(viewer, QPoint(0, 0)), viewer->pageLabel()->size());
        // For an even width, QRect::center() gives the last column of the left half: 399 for a
        // label 800 wide starting at 0. Adding 1 gives the first column of the right page.
        const QPoint seam(label.center().x() + 1, 300);

        // Switched between the two samples without updateConfig(), so magnifierImage() has to look
        // the setting up at each call.
        f.settings()->setValue(QStringLiteral("DOUBLE_PAGE_SHADOW"), false);
        const QImage plain = viewer->magnifierImage(seam, QSize(200, 100), 0.5f);
        f.settings()->setValue(QStringLiteral("DOUBLE_PAGE_SHADOW"), true);
        const QImage shaded = viewer->magnifierImage(seam, QSize(200, 100), 0.5f);
        QCOMPARE(plain.size(), shaded.size());
        const int y = plain.height() / 2;
        // Red left of the seam, blue right of it; darker near the seam only.
        QVERIFY(near(plain.pixel(2, y), Qt::red));
        QVERIFY(near(plain.pixel(plain.width() - 3, y), Qt::blue));
        const int middle = plain.width() / 2;
        // Three pixels left of the seam is still the red page, so the red channel shows the
        // shadow. The margin of 10 keeps a rounding difference from passing for one.
        QVERIFY(qRed(shaded.pixel(middle - 3, y)) < qRed(plain.pixel(middle - 3, y)) - 10);
        QVERIFY(near(shaded.pixel(2, y), Qt::red));
    }

    // In the strip the sample spans two pages across their boundary.
    void sampleContinuousStripAcrossPages()
    {
        f.settings()->setValue(QStringLiteral("MAG_GLASS_EDGE_EASE"), false);
        Viewer *viewer = f.newViewer(QSize(400, 300));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(400, 600))));
        viewer->setContinuousScroll(true);
        ContinuousViewModel *model = viewer->continuousViewModel();
        QVERIFY(model->pageCount() == 4);
        const qint64 boundary = model->pageTop(1);
        // Puts the boundary 150 pixels below the top of the 300 pixel high view, which is the
        // point sampled below.
        viewer->verticalScrollBar()->setValue(int(boundary - 150));
        // Page images arrive asynchronously, and the sample needs both neighbours to be there.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->continuousPageProvider()->imageForPage(0)
                                         && viewer->continuousPageProvider()->imageForPage(1),
                                 10000);
        const QImage image = viewer->magnifierImage(QPoint(200, 150), QSize(100, 100), 0.5f);
        QVERIFY(!image.isNull());
        const int x = image.width() / 2;
        // The boundary crosses the middle of the sample, so its top rows belong to page 0 and its
        // bottom rows to page 1. The rows next to the outer edges stay clear of any blending at
        // the joint.
        QVERIFY(near(image.pixel(x, 1), Qt::red));
        QVERIFY(near(image.pixel(x, image.height() - 2), Qt::blue));
    }

    // The loading message hides a shown glass; the next page shows it again.
    void hiddenWhileAPageLoads()
    {
        Viewer *viewer = f.newViewer(QSize(400, 300));
        QVERIFY(f.openAndWait(viewer, solidComic(QSize(400, 600))));
        viewer->showMagnifyingGlass();
        QVERIFY(viewer->magnifyingGlass()->isVisible());
        viewer->setLoadingMessage();
        QVERIFY(!viewer->magnifyingGlass()->isVisible());
        // The view's own answer must agree with the widget, although the user did not switch the
        // glass off.
        QVERIFY(!viewer->magnifyingGlassIsVisible());
        viewer->goTo(2);
        QVERIFY(f.waitForPage(viewer, 2));
        // Waited for, as the glass may come back slightly later than the page.
        QTRY_VERIFY(viewer->magnifyingGlassIsVisible());
        QVERIFY(viewer->magnifyingGlass()->isVisible());

        // Without a comic it does not show.
        viewer->hideMagnifyingGlass();
        // The view with the comic is emptied and dropped before a new one is made, so the last
        // check runs on a view that never had a page.
        viewer->resetContent();
        f.dropViewer();
        Viewer *empty = f.newViewer();
        empty->showMagnifyingGlass();
        QVERIFY(!empty->magnifyingGlassIsVisible());
    }
};

QTEST_MAIN(TestMagnifyingGlass)
#include "tst_magnifyingglass.moc"
