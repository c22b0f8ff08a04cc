// The page view's input, offscreen: the wheel at the page's edges (turning,
// not turning, the single-step and no-turn settings), trackpad deltas,
// Ctrl+wheel zoom, the mouse modes and the 25 px drag rule, the back and
// forward buttons, the zig-zag and straight scroll slots, the idle cursor,
// and the go-to flow sliding in on hover and by request.
#include "viewer/pageviewfixture.h"

#include "continuouspagewidget.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/magnifyingglass.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Goes to the viewport, where a scroll area receives its wheel events. A mouse wheel is imitated
// with an angle delta alone, a trackpad with a pixel delta and a null angle.
void sendWheel(Viewer *viewer, QPoint angle, QPoint pixels = QPoint(), Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = viewer->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// buttons() holds what is still down after the event, so it is empty for a release while button()
// names the one that was let go.
void sendMouse(Viewer *viewer, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QWidget *target = viewer->viewport();
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A move with no button held, as in hovering. dragging() needs the left button down during the
// move and builds its own event.
void sendMove(Viewer *viewer, QPoint at)
{
    QWidget *target = viewer->viewport();
    QMouseEvent event(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The wheel detector takes at most one step per 16 ms.
void pauseForTheWheel()
{
    // 25 ms clears the 16 ms limit with some room. Without the pause a second notch sent straight
    // after the first could be dropped, and the page would not turn.
    QTest::qWait(25);
}

} // namespace

// Tests store their settings, open a comic through viewerAt(), send events to the viewport and
// read the page index or the scroll bars. Animated scrolling is off, but pages still load
// asynchronously and the go-to flow and the translator still slide, so such results are waited
// for.
class TestPageViewInput : public QObject
{
    Q_OBJECT

private:
    // Owns the settings, the comics and the current view. The settings are reset before a test and
    // the view is dropped after it, also when the test stops early.
    ViewerFixtures::PageViewFixture f;

    // A view on page `page` of a comic whose pages are `pageSize`, every
    // scroll immediate.
    Viewer *viewerAt(int page, QSize pageSize, int fitMode)
    {
        // These two settings are stored before newViewer(), so the view starts with them. A test
        // that needs more has to store its own before calling viewerAt().
        f.settings()->setValue(QStringLiteral("DISABLE_SCROLL_ANIMATION"), true);
        f.settings()->setValue(QStringLiteral("FITMODE"), fitMode);
        Viewer *viewer = f.newViewer();
        const QString name = QStringLiteral("c%1x%2.cbz").arg(pageSize.width()).arg(pageSize.height());
        // A null return means that the page did not arrive in time, and callers check for it. The
        // comic has six pages, so the valid indexes are 0 to 5.
        if (!f.openAndWait(viewer, f.comic(name, 6, pageSize), page))
            return nullptr;
        return viewer;
    }

private slots:
    void initTestCase()
    {
        // Set before the first view is made, so that the flow finds it whenever it starts.
        qputenv("TESSARY_FLOW_RHI", "null");
        QVERIFY(f.setUp());
    }
    void init() { f.resetSettings(); }
    void cleanup() { f.dropViewer(); }
    void cleanupTestCase() { f.tearDown(); }

    // Starting from the bottom of page 0, a long page needs one notch to mark the edge and a
    // second to turn. The single-step setting, or a page that fits, removes the first. The
    // no-turning row sends three notches, one more than a turn would take, and it wins over the
    // single-step setting.
    void wheelAtTheBottom_data()
    {
        QTest::addColumn<bool>("longPage");
        QTest::addColumn<bool>("singleStep");
        QTest::addColumn<bool>("noTurning");
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<int>("notches");
        QTest::addColumn<int>("page");
        QTest::newRow("long page, first notch only marks the edge") << true << false << false << false << 1 << 0;
        QTest::newRow("long page, second notch turns") << true << false << false << false << 2 << 1;
        QTest::newRow("long page, single step turns at once") << true << true << false << false << 1 << 1;
        QTest::newRow("never with no turning") << true << true << true << false << 3 << 0;
        QTest::newRow("page that fits turns at once") << false << false << false << false << 1 << 1;
        QTest::newRow("trackpad, first delta marks the edge") << true << false << false << true << 1 << 0;
        QTest::newRow("trackpad, second delta turns") << true << false << false << true << 2 << 1;
        QTest::newRow("trackpad, no turning") << true << true << true << true << 2 << 0;
    }
    void wheelAtTheBottom()
    {
        QFETCH(bool, longPage);
        QFETCH(bool, singleStep);
        QFETCH(bool, noTurning);
        QFETCH(bool, pixels);
        QFETCH(int, notches);
        QFETCH(int, page);
        f.settings()->setValue(QStringLiteral("USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE"), singleStep);
        f.settings()->setValue(QStringLiteral("DO_NOT_TURN_PAGE_ON_SCROLL"), noTurning);
        // A 600 x 2400 page overflows the view with fit mode 1 and fits completely with mode 4.
        // The comparison of the maximum below confirms which case the row is in.
        Viewer *viewer = viewerAt(0, QSize(600, 2400), longPage ? 1 : 4);
        QVERIFY(viewer);
        QScrollBar *bar = viewer->verticalScrollBar();
        QCOMPARE(bar->maximum() > 0, longPage);
        // Puts the bar at the end beforehand, so that the first notch already meets the edge
        // instead of scrolling.
        bar->setValue(bar->maximum());
        for (int i = 0; i < notches; ++i) {
            pauseForTheWheel();
            if (pixels)
                sendWheel(viewer, QPoint(), QPoint(0, -120));
            else
                sendWheel(viewer, QPoint(0, -120));
        }
        QCOMPARE(viewer->pageBuffer()->getIndex(), page);
        // Holds for the rows where one event was sent on a long page: the edge is remembered but
        // the page stays.
        if (page == 0 && longPage && !noTurning)
            QVERIFY(viewer->isWheelAtEdge());
        // Turning clears the mark. If it were kept, the next page could turn on its first notch at
        // an edge.
        if (page == 1)
            QVERIFY(!viewer->isWheelAtEdge());
    }

    // The wheel away from the reader at the top turns back; in the middle
    // of a long page a notch scrolls 120 pixels.
    void wheelScrolls()
    {
        Viewer *viewer = viewerAt(2, QSize(600, 2400), 1);
        QVERIFY(viewer);
        QScrollBar *bar = viewer->verticalScrollBar();
        // Far enough from both ends for a notch of 120 to scroll in full either way: 500 to 620
        // and back.
        bar->setValue(500);
        pauseForTheWheel();
        sendWheel(viewer, QPoint(0, -120));
        QTRY_COMPARE(bar->value(), 620);
        sendWheel(viewer, QPoint(0, 120));
        QTRY_COMPARE(bar->value(), 500);
        bar->setValue(0);
        pauseForTheWheel();
        // At the top the same two-notch rule holds as at the bottom: the first marks the edge, the
        // second goes from page 2 to page 1.
        sendWheel(viewer, QPoint(0, 120));
        pauseForTheWheel();
        sendWheel(viewer, QPoint(0, 120));
        QCOMPARE(viewer->pageBuffer()->getIndex(), 1);
    }

    // With no turning by the wheel, the scroll slots still turn.
    void scrollDownStillTurns()
    {
        f.settings()->setValue(QStringLiteral("DO_NOT_TURN_PAGE_ON_SCROLL"), true);
        Viewer *viewer = viewerAt(0, QSize(600, 2400), 1);
        QVERIFY(viewer);
        QScrollBar *bar = viewer->verticalScrollBar();
        viewer->scrollForward();
        // A forward scroll covers 80 % of the view's height of 300, which is 240, and leaves some
        // of the text already read in sight.
        QTRY_COMPARE(bar->value(), int(300 * 0.8));
        viewer->scrollBackward();
        QTRY_COMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        viewer->scrollDown();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 1);
        // The new page has to be in place before scrolling up. It starts at its top, so scrollUp()
        // finds no room and turns back at once.
        QVERIFY(f.waitForPage(viewer, 1));
        viewer->scrollUp();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 0);
    }

    void scrollByKey()
    {
        Viewer *viewer = viewerAt(0, QSize(600, 2400), 1);
        QVERIFY(viewer);
        QSignalSpy background(viewer, &Viewer::backgroundChanges);
        viewer->scrollByKey(Qt::Key_PageDown);
        // From the top, Page Down moves by exactly one page step. The value can be read at once
        // because scroll animation is off.
        QCOMPARE(viewer->verticalScrollBar()->value(), viewer->verticalScrollBar()->pageStep());
        viewer->scrollByKey(Qt::Key_Down);
        QCOMPARE(viewer->verticalScrollBar()->value(),
                 viewer->verticalScrollBar()->pageStep() + viewer->verticalScrollBar()->singleStep());
        // One signal for each key press.
        QCOMPARE(background.size(), 2);
    }

    // Three events of 40 add up to the 120 of one step, which raises the zoom from 100 to 110.
    // With 500 ms between them the collected amount is dropped, and the zoom stays at 100.
    void ctrlWheelZoom_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("zoom");
        QTest::newRow("three notches of 40 within 400 ms") << 0 << 110;
        QTest::newRow("500 ms apart") << 500 << 100;
    }
    void ctrlWheelZoom()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, zoom);
        Viewer *viewer = viewerAt(0, QSize(600, 900), 4);
        QVERIFY(viewer);
        QSignalSpy zoomed(viewer, &Viewer::zoomUpdated);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QTest::qWait(pauseMs);
            sendWheel(viewer, QPoint(0, 40), QPoint(), Qt::ControlModifier);
        }
        QCOMPARE(viewer->getZoomFactor(), zoom);
        // The signal belongs to a finished step, not to each event, so three partial events cause
        // one at most.
        QCOMPARE(zoomed.size(), zoom == 100 ? 0 : 1);
        if (zoom != 100) {
            QVERIFY(viewer->zoomIndicatorLabel()->isVisible());
            // The indicator disappears by itself; no further input is sent before this.
            QTRY_VERIFY_WITH_TIMEOUT(!viewer->zoomIndicatorLabel()->isVisible(), 2000);
        }
        // Towards the reader zooms out.
        QTest::qWait(450);
        // The wait before this is longer than the 400 ms window, so a leftover 40 from the slow
        // row cannot be set against the -120. One step down gives 100 from 110, or 90 from 100.
        sendWheel(viewer, QPoint(0, -120), QPoint(), Qt::ControlModifier);
        QCOMPARE(viewer->getZoomFactor(), zoom - 10);
    }

    // The test starts on page 2, so 3 means next and 1 means previous. Mode 1 goes by the button
    // and mode 2 by the half of the view that was clicked. In both, a pointer that moved more than
    // 25 pixels between press and release was dragging and does not turn.
    void mouseModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("page");
        const QPoint middle(100, 150);
        QTest::newRow("mode 0: a click turns nothing") << 0 << int(Qt::LeftButton) << middle << middle << 2;
        QTest::newRow("mode 1: right click, next") << 1 << int(Qt::RightButton) << middle << middle << 3;
        QTest::newRow("mode 1: left click, previous") << 1 << int(Qt::LeftButton) << middle << middle << 1;
        QTest::newRow("mode 1: a 30 px drag does not turn")
                << 1 << int(Qt::LeftButton) << middle << middle + QPoint(30, 0) << 2;
        // The offset (12, 16) is 20 pixels long, since 144 + 256 = 400, so it is under the limit
        // and counts as a click.
        QTest::newRow("mode 1: a 20 px wobble does")
                << 1 << int(Qt::LeftButton) << middle << middle + QPoint(12, 16) << 1;
        // The view is 400 wide. The middle column, 200, belongs to the right half, and 199 is the
        // last one on the left.
        QTest::newRow("mode 2: exactly W/2 goes right") << 2 << int(Qt::LeftButton) << QPoint(200, 150)
                                                        << QPoint(200, 150) << 3;
        QTest::newRow("mode 2: left half goes left") << 2 << int(Qt::LeftButton) << QPoint(199, 150)
                                                     << QPoint(199, 150) << 1;
        QTest::newRow("mode 2: right button does nothing")
                << 2 << int(Qt::RightButton) << QPoint(300, 150) << QPoint(300, 150) << 2;
        // A vertical drag, which shows that the distance counts in any direction and not just
        // sideways.
        QTest::newRow("mode 2: a 30 px drag does not turn")
                << 2 << int(Qt::LeftButton) << QPoint(300, 150) << QPoint(300, 180) << 2;
    }
    void mouseModes()
    {
        QFETCH(int, mode);
        QFETCH(int, button);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, page);
        f.settings()->setValue(QStringLiteral("MOUSE_MODE"), mode);
        Viewer *viewer = viewerAt(2, QSize(600, 900), 4);
        QVERIFY(viewer);
        sendMouse(viewer, QEvent::MouseButtonPress, Qt::MouseButton(button), press);
        // A plain click is sent without any move in between.
        if (press != release)
            sendMove(viewer, release);
        sendMouse(viewer, QEvent::MouseButtonRelease, Qt::MouseButton(button), release);
        QCOMPARE(viewer->pageBuffer()->getIndex(), page);
    }

    // Dragging moves the page with the pointer and shows the closed hand.
    void dragging()
    {
        Viewer *viewer = viewerAt(0, QSize(600, 2400), 1);
        QVERIFY(viewer);
        QScrollBar *bar = viewer->verticalScrollBar();
        bar->setValue(400);
        sendMouse(viewer, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 200));
        // The hand closes on the press itself, before the pointer has moved.
        QCOMPARE(viewer->cursor().shape(), Qt::ClosedHandCursor);
        QWidget *target = viewer->viewport();
        // Built by hand because the left button must be reported as held. The pointer goes up by
        // 70, from 200 to 130, so the page follows and the bar goes from 400 to 470.
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 130), target->mapToGlobal(QPointF(100, 130)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QCOMPARE(bar->value(), 470);
        sendMouse(viewer, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 130));
        QCOMPARE(viewer->cursor().shape(), Qt::OpenHandCursor);
        // With the button released, a further move must leave the bar alone.
        sendMove(viewer, QPoint(100, 100));
        QCOMPARE(bar->value(), 470);
    }

    // Manga reading runs the other way, so the two buttons swap: from page 2 forward leads to 1
    // and back leads to 3.
    void backAndForwardButtons_data()
    {
        QTest::addColumn<bool>("manga");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("forward") << false << int(Qt::ForwardButton) << 3;
        QTest::newRow("back") << false << int(Qt::BackButton) << 1;
        QTest::newRow("manga, forward") << true << int(Qt::ForwardButton) << 1;
        QTest::newRow("manga, back") << true << int(Qt::BackButton) << 3;
    }
    void backAndForwardButtons()
    {
        QFETCH(bool, manga);
        QFETCH(int, button);
        QFETCH(int, page);
        // Mode 1 would turn on any release; these buttons turn once.
        f.settings()->setValue(QStringLiteral("MOUSE_MODE"), 1);
        Viewer *viewer = viewerAt(2, QSize(600, 900), 4);
        QVERIFY(viewer);
        viewer->setMangaWithoutStoringSetting(manga);
        sendMouse(viewer, QEvent::MouseButtonPress, Qt::MouseButton(button), QPoint(50, 50));
        // Both press and release are sent: a view that reacted to each, or also applied mode 1 to
        // the release, would end up on another page than the one expected.
        sendMouse(viewer, QEvent::MouseButtonRelease, Qt::MouseButton(button), QPoint(50, 50));
        QCOMPARE(viewer->pageBuffer()->getIndex(), page);
    }

    // Horizontal first reads along a row and then moves down; vertical first reads down a column
    // and then moves across. A step is 80 % of the view, 320 sideways and 240 down, cut off at the
    // end of the bar. Manga mirrors the sideways direction. When both directions are used up, the
    // page turns and the new one is shown from the corner where reading goes on.
    void zigZag_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("manga");
        QTest::addColumn<QPoint>("start"); // -1 minimum, 1 maximum, else the value
        QTest::addColumn<int>("page");
        QTest::addColumn<QPoint>("end");
        // Full-size pages of 800 x 1200 in a 400 x 300 view: bars 0..400, 0..900.
        QTest::newRow("forward horizontal first, bottom right: next page, top left")
                << "scrollForwardHorizontalFirst" << false << QPoint(400, 900) << 3 << QPoint(0, 0);
        QTest::newRow("forward horizontal first, manga, bottom left: next page, top right")
                << "scrollForwardHorizontalFirst" << true << QPoint(0, 900) << 3 << QPoint(400, 0);
        QTest::newRow("forward horizontal first, top left: one step right")
                << "scrollForwardHorizontalFirst" << false << QPoint(0, 0) << 2 << QPoint(320, 0);
        // The row is finished at x = 400, so x returns to 0 and y goes down by 240.
        QTest::newRow("forward horizontal first, right edge: back left, one step down")
                << "scrollForwardHorizontalFirst" << false << QPoint(400, 0) << 2 << QPoint(0, 240);
        // In manga the row ends at x = 0, so x goes back to 400 and y moves from 100 to 340.
        QTest::newRow("forward horizontal first, manga, left edge: back right, one step down")
                << "scrollForwardHorizontalFirst" << true << QPoint(0, 100) << 2 << QPoint(400, 340);
        QTest::newRow("backward horizontal first, top left: previous page from the right")
                << "scrollBackwardHorizontalFirst" << false << QPoint(0, 0) << 1 << QPoint(400, 900);
        // The reverse of a new line: x jumps to the end of the row above and y goes from 500 to
        // 260.
        QTest::newRow("backward horizontal first, left edge: to the right, one step up")
                << "scrollBackwardHorizontalFirst" << false << QPoint(0, 500) << 2 << QPoint(400, 260);
        QTest::newRow("forward vertical first, bottom right: next page, top left")
                << "scrollForwardVerticalFirst" << false << QPoint(400, 900) << 3 << QPoint(0, 0);
        // The column is finished at y = 900, so y returns to 0 and x moves on by 320.
        QTest::newRow("forward vertical first, bottom left: up, one step right")
                << "scrollForwardVerticalFirst" << false << QPoint(0, 900) << 2 << QPoint(320, 0);
        // Manga columns run from right to left, so the bottom of the left one is the end of the
        // page, and the next page opens at its top right.
        QTest::newRow("forward vertical first, manga, bottom left: next page, top right")
                << "scrollForwardVerticalFirst" << true << QPoint(0, 900) << 3 << QPoint(400, 0);
        QTest::newRow("backward vertical first, top left: previous page, bottom right")
                << "scrollBackwardVerticalFirst" << false << QPoint(0, 0) << 1 << QPoint(400, 900);
        // The top right is where a manga page begins. Going back from there shows the end of the
        // previous page, at the bottom left.
        QTest::newRow("backward vertical first, manga, top right: previous page, bottom left")
                << "scrollBackwardVerticalFirst" << true << QPoint(400, 0) << 1 << QPoint(0, 900);
    }
    void zigZag()
    {
        QFETCH(QString, slot);
        QFETCH(bool, manga);
        QFETCH(QPoint, start);
        QFETCH(int, page);
        QFETCH(QPoint, end);
        Viewer *viewer = viewerAt(2, QSize(800, 1200), 3);
        QVERIFY(viewer);
        viewer->setMangaWithoutStoringSetting(manga);
        QScrollBar *h = viewer->horizontalScrollBar();
        QScrollBar *v = viewer->verticalScrollBar();
        // Confirms the ranges that the table's numbers depend on: 800 - 400 and 1200 - 300.
        QCOMPARE(h->maximum(), 400);
        QCOMPARE(v->maximum(), 900);
        h->setValue(start.x());
        v->setValue(start.y());
        QVERIFY(QMetaObject::invokeMethod(viewer, slot.toLatin1().constData()));
        // The index changes at once, while the position is settled once the page has loaded. That
        // is why the bars are compared only after the wait.
        QCOMPARE(viewer->pageBuffer()->getIndex(), page);
        QVERIFY(f.waitForPage(viewer, page));
        QTRY_COMPARE(QPoint(h->value(), v->value()), end);
    }

    void idleCursor()
    {
        Viewer *viewer = viewerAt(0, QSize(600, 900), 4);
        QVERIFY(viewer);
        sendMove(viewer, QPoint(100, 100));
        QTimer *timer = viewer->cursorHideTimer();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2500);
        QCOMPARE(viewer->cursor().shape(), Qt::OpenHandCursor);
        // Called directly, which saves the test from sitting out the 2500 ms of the timer.
        viewer->hideCursor();
        QCOMPARE(viewer->cursor().shape(), Qt::BlankCursor);
        // Any later move has to bring the hand back.
        sendMove(viewer, QPoint(110, 100));
        QCOMPARE(viewer->cursor().shape(), Qt::OpenHandCursor);
    }

    // The software flow slides in; a second request while it does is
    // dropped, as is a request to hide it.
    void goToFlowSlideIn()
    {
        f.settings()->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), true);
        Viewer *viewer = viewerAt(3, QSize(600, 900), 4);
        QVERIFY(viewer);
        // The positions below follow from this size and from the flow's 630 x 274: centred, its
        // left edge is at (800 - 630) / 2 = 85.
        viewer->resize(800, 600);
        GoToFlowWidget *flow = viewer->goToFlowWidget();
        QVERIFY(flow->usesSoftwareFlow());
        QPropertyAnimation *animation = viewer->goToFlowSlideAnimation();
        // Created before the first request, so that it sees the animation start.
        QSignalSpy states(animation, &QAbstractAnimation::stateChanged);
        viewer->showGoToFlow();
        QVERIFY(viewer->goToFlowIsVisible());
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // The slide starts with the top 10 pixels of the flow already inside the view, not from
        // fully outside.
        QCOMPARE(animation->startValue().toPoint(), QPoint((800 - 630) / 2, 600 - 10));
        QCOMPARE(flow->currentPage(), 3);
        viewer->showGoToFlow();
        viewer->animateShowGoToFlow();
        viewer->goToFlowSwitch();
        // The single change is the start. A restart by one of the three extra requests, or a slide
        // out by the switch, would have added more.
        QCOMPARE(states.size(), 1);
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
        // At rest the flow stands on the bottom edge: 600 - 274 = 326.
        QCOMPARE(flow->pos(), QPoint((800 - 630) / 2, 600 - 274));
        QVERIFY(viewer->goToFlowIsVisible());

        // The flow's choice goes to the page.
        emit flow->goToPage(5);
        QCOMPARE(viewer->pageBuffer()->getIndex(), 5);

        // The animation has stopped by now, so this switch is obeyed and the flow slides out until
        // its top is at 600, just below the view.
        viewer->goToFlowSwitch();
        QTRY_VERIFY(!viewer->goToFlowIsVisible());
        QCOMPARE(flow->pos(), QPoint((800 - 630) / 2, 600));

        // A resize keeps it at the bottom centre.
        viewer->showGoToFlow();
        // The resize waits for the slide to end, so the position compared afterwards is the one
        // the resize gave: 185 from the left and 426 from the top.
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
        viewer->resize(1000, 700);
        QCOMPARE(flow->pos(), QPoint((1000 - 630) / 2, 700 - 274));
    }

    // In an 800 x 600 view the pointer must be below y = 585, which is height - 15, and 585 itself
    // does not count. Sideways it must be inside the 630 wide flow, whose left edge is at 85: x =
    // 85 is still outside and 86 is inside. A shown magnifying glass or the disabling setting
    // prevents it anywhere.
    void hoverShowsTheFlow_data()
    {
        QTest::addColumn<bool>("software");
        QTest::addColumn<bool>("glass");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("shown");
        QTest::newRow("3D, bottom centre") << false << false << false << QPoint(400, 590) << true;
        QTest::newRow("software, bottom centre") << true << false << false << QPoint(400, 590) << true;
        QTest::newRow("not below height - 15") << true << false << false << QPoint(400, 585) << false;
        QTest::newRow("outside the flow's width") << true << false << false << QPoint(85, 595) << false;
        QTest::newRow("just inside the flow's width") << true << false << false << QPoint(86, 595) << true;
        QTest::newRow("magnifying glass shown") << true << true << false << QPoint(400, 590) << false;
        QTest::newRow("hover disabled") << true << false << true << QPoint(400, 590) << false;
    }
    void hoverShowsTheFlow()
    {
        QFETCH(bool, software);
        QFETCH(bool, glass);
        QFETCH(bool, disabled);
        QFETCH(QPoint, at);
        QFETCH(bool, shown);
        f.settings()->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), software);
        f.settings()->setValue(QStringLiteral("DISABLE_MOUSE_OVER_GOTO_FLOW"), disabled);
        Viewer *viewer = viewerAt(1, QSize(600, 900), 4);
        QVERIFY(viewer);
        // Done after opening and before the move, since the points in the table are meant for this
        // size.
        viewer->resize(800, 600);
        if (glass) {
            viewer->showMagnifyingGlass();
            QVERIFY(viewer->magnifyingGlassIsVisible());
        }
        sendMove(viewer, at);
        // Visibility changes with the move itself, so the check needs no waiting even though the
        // flow is still sliding.
        QCOMPARE(viewer->goToFlowIsVisible(), shown);
        if (!shown)
            return;
        QCOMPARE(viewer->goToFlowWidget()->currentPage() >= 0 || !software, true);
        // A request to hide the flow during the slide is dropped, so the pointer may not leave
        // before it has stopped.
        QTRY_COMPARE(viewer->goToFlowSlideAnimation()->state(), QAbstractAnimation::Stopped);
        // Leaving it upwards hides it.
        sendMove(viewer, QPoint(400, 100));
        QTRY_VERIFY(!viewer->goToFlowIsVisible());
    }
    // Pinch: the zoom follows the total scale from the zoom at the start,
    // within 30 to 500, and the indicator goes when the fingers lift.
    void pinchZoom_data()
    {
        // The fingers start 100 pixels apart and the zoom starts at 100, so the final distance in
        // pixels is also the expected percentage. 800 would give 800 % and is held at 500.
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("zoom");
        QTest::newRow("apart to one and a half") << 150 << 150;
        QTest::newRow("together to a half") << 50 << 50;
        QTest::newRow("far apart stops at 500") << 800 << 500;
    }
    void pinchZoom()
    {
        QFETCH(int, spread);
        QFETCH(int, zoom);
        Viewer *viewer = viewerAt(0, QSize(600, 900), 4);
        QVERIFY(viewer);
        viewer->resize(1000, 800);
        // Static, so the three rows share one touch device instead of registering a new one each
        // time.
        static QPointingDevice *device = QTest::createTouchDevice();
        QWidget *target = viewer->viewport();
        const QPoint centre(500, 400);
        // The temporary sequence sends its points when it is destroyed at the end of the
        // statement, so both fingers arrive in one event.
        QTest::touchEvent(target, device).press(0, centre - QPoint(50, 0)).press(1, centre + QPoint(50, 0));
        // The recogniser measures from the first movement of both fingers.
        QTest::touchEvent(target, device).move(0, centre - QPoint(50, 0)).move(1, centre + QPoint(50, 0));
        // Small steps: the recogniser bounds the scale of a single one.
        for (int step = 1; step <= 20; ++step) {
            // Multiplying before dividing keeps the integer steps even and makes the last one
            // exact: for a spread of 800, half goes from 50 over 67 at step 1 to 400 at step 20.
            const int half = 50 + (spread / 2 - 50) * step / 20;
            QTest::touchEvent(target, device).move(0, centre - QPoint(half, 0)).move(1, centre + QPoint(half, 0));
        }
        QCOMPARE(viewer->getZoomFactor(), zoom);
        // The fingers lift where they last were, so the release does not change the scale and the
        // zoom stays as it was.
        QTest::touchEvent(target, device).release(0, centre - QPoint(spread / 2, 0)).release(1, centre + QPoint(spread / 2, 0));
        QVERIFY(!viewer->zoomIndicatorLabel()->isVisible());
        QCOMPARE(viewer->getZoomFactor(), zoom);
    }

    // The strip's own mouse moves reach the view's handling, mapped into it:
    // the go-to flow comes on hover over the strip too.
    void continuousStripMouseMoves()
    {
        f.settings()->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), true);
        Viewer *viewer = viewerAt(1, QSize(600, 900), 4);
        QVERIFY(viewer);
        viewer->resize(800, 600);
        viewer->setContinuousScroll(true);
        QWidget *strip = viewer->continuousPageWidget();
        // In continuous mode the strip is the scroll area's widget and gets the mouse moves
        // itself, so the event is sent there and not to the viewport.
        QCOMPARE(viewer->widget(), strip);
        const QPoint inView(400, 592);
        // The point is chosen in the view, below height - 15 = 585, and expressed in the strip's
        // own coordinates. If the view used it without mapping it back, a scrolled strip would
        // give the wrong place.
        const QPoint onStrip = strip->mapFrom(viewer, inView);
        QMouseEvent move(QEvent::MouseMove, QPointF(onStrip), strip->mapToGlobal(QPointF(onStrip)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &move);
        QVERIFY(move.isAccepted());
        QVERIFY(viewer->goToFlowIsVisible());
    }

    // At the strip's end the scroll slots open the next or previous comic.
    void continuousStripEnds()
    {
        Viewer *viewer = viewerAt(0, QSize(600, 900), 4);
        QVERIFY(viewer);
        viewer->setContinuousScroll(true);
        QSignalSpy next(viewer, &Viewer::openNextComic);
        QSignalSpy previous(viewer, &Viewer::openPreviousComic);
        QScrollBar *bar = viewer->verticalScrollBar();
        // The strip gets its range with some delay; with a maximum of 0, top and bottom would be
        // the same place.
        QTRY_VERIFY(bar->maximum() > 0);
        // The comic was opened on its first page, so the strip is at its top and there is nothing
        // above to scroll to.
        viewer->scrollUp();
        QCOMPARE(previous.size(), 1);
        bar->setValue(bar->maximum());
        viewer->scrollDown();
        QCOMPARE(next.size(), 1);
        // The wheel only scrolls the strip.
        pauseForTheWheel();
        sendWheel(viewer, QPoint(0, -120));
        pauseForTheWheel();
        sendWheel(viewer, QPoint(0, -120));
        // Two spaced notches at the end would turn a single page; on the strip they must not ask
        // for the next comic, so the count stays at 1.
        QCOMPARE(next.size(), 1);
    }

    // The translator, once there is one, slides in from the left to the
    // middle and out to the nearer side.
    void translatorSlides()
    {
        Viewer *viewer = viewerAt(0, QSize(600, 900), 4);
        QVERIFY(viewer);
        viewer->resize(800, 600);
        QVERIFY(!viewer->translatorIsVisible());
        // Without a panel the switch does nothing, so it may be used before one is set.
        viewer->translatorSwitch();
        QVERIFY(!viewer->translatorIsVisible());
        // Created without a parent; setTranslatorPanel() makes it a child of the view, which then
        // deletes it.
        auto *panel = new QWidget;
        panel->resize(200, 100);
        viewer->setTranslatorPanel(panel);
        QCOMPARE(panel->parentWidget(), viewer);
        // Parked to the left of the view by its own width of 200, and 10 pixels from the top.
        QCOMPARE(panel->pos(), QPoint(-200, 10));
        viewer->translatorSwitch();
        QVERIFY(viewer->translatorIsVisible());
        viewer->translatorSwitch(); // dropped while it slides
        // The middle is (800 - 200) / 2 = 300. Had the second switch been obeyed, the panel would
        // have gone out again.
        QTRY_COMPARE(panel->pos(), QPoint(300, 10));
        QVERIFY(viewer->translatorIsVisible());
        // Moved as a user might drag it. Its centre is now at 600, past the view's middle at 400,
        // so the right side is the nearer one.
        panel->move(500, 10);
        viewer->translatorSwitch();
        QTRY_VERIFY(!viewer->translatorIsVisible());
        QCOMPARE(panel->pos(), QPoint(200 + 800, 10));
        // Back from the right, to where it was left.
        viewer->animateShowTranslator();
        // Coming back, it stops at the 500 it had before hiding and not in the middle, so the
        // earlier position is remembered.
        QTRY_COMPARE(panel->pos(), QPoint(500, 10));
    }
};

QTEST_MAIN(TestPageViewInput)
#include "tst_pageviewinput.moc"
