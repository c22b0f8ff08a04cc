// The caption buttons and the base frame, offscreen: which cell a point is
// in, the hover and its fade, clicks and presses dragged away, the names
// assistive tools read, the colours of a cell, and the native title bar that
// a platform without a window manager keeps.

#include "../library_headers/headerstestsupport.h"

#include "support/windowwait.h"
#include "window_frame/captionbuttoncell.h"
#include "window_frame/captionbuttons.h"
#include "window_frame/framelesswindowframe.h"
#include "window_frame/platformwindowframe.h"
#include "window_frame/windowframe.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Cells grabbed over a white window background.
QImage cellImage(CaptionButtons &buttons, int index)
{
    // White makes the blended colours predictable: a translucent hover background lands on 255 in
    // every channel. The palette stays set on the buttons, so a second grab starts from the same
    // ground.
    QPalette palette = buttons.palette();
    palette.setColor(QPalette::Window, Qt::white);
    buttons.setPalette(palette);
    // The strip for a cell starts at its index times the cell width, so index 2 starts at x 92
    // when cells are 46 wide. The fixed format lets two grabs be compared pixel by pixel. grab()
    // renders the widget itself, so the window need not be shown.
    return buttons.grab(QRect(CaptionButtons::cellWidth * index, 0, CaptionButtons::cellWidth, buttons.height()))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
}

// One near-black at several strengths: alpha 26 of 255 is about a tenth, 51 about a fifth.
// closeCellTurnsRed() works out its expected shade from the 20 and the 26 here, and
// restoreGlyphWhenMaximized() looks for the 20, so change them together.
CaptionButtonColors darkGlyphs()
{
    CaptionButtonColors colors;
    colors.glyph = QColor(20, 20, 20);
    colors.inactiveGlyph = QColor(20, 20, 20, 128);
    colors.hoverBackground = QColor(20, 20, 20, 26);
    colors.pressedBackground = QColor(20, 20, 20, 51);
    return colors;
}

} // namespace

// Each test builds its own window and buttons, so no hover or press carries over to the next. Only
// the application names and the light theme, set once before the first test, are shared.
class TestCaptionButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        HeadersTest::useBuiltinTheme(QStringLiteral("light"));
    }
    void buttonAt_data();
    void buttonAt();
    void hoverShowsAtOnceAndFades();
    void clicks_data();
    void clicks();
    void restoreGlyphWhenMaximized();
    void closeCellTurnsRed();
    void accessibleCells();
    void nativeTitleBarOffscreen();
};

// The rows sit on the borders of 46 pixel cells: 0 to 45 is cell 0, 46 to 91 cell 1, 92 to 137
// cell 2, and 138 is the first column outside. Rows of pixels run from 0 to 43, so y 44 is already
// below. -1 stands for no cell.
void TestCaptionButtons::buttonAt_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::newRow("0") << 0 << 10 << 0;
    QTest::newRow("45") << 45 << 10 << 0;
    QTest::newRow("46") << 46 << 10 << 1;
    QTest::newRow("137") << 137 << 10 << 2;
    QTest::newRow("138") << 138 << 10 << -1;
    QTest::newRow("left of it") << -1 << 10 << -1;
    QTest::newRow("below it") << 50 << 44 << -1;
}

void TestCaptionButtons::buttonAt()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, button);
    QWidget window;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list. In
    // the other order the window would delete an object on the stack.
    CaptionButtons buttons(&window);
    buttons.setGeometry(0, 0, 138, 44);
    // Three cells of 46. Had the widget forced another width, the borders in the rows would no
    // longer be the ones tested.
    QCOMPARE(buttons.width(), 138);
    QCOMPARE(buttons.buttonAt(QPoint(x, y)), button);
}

void TestCaptionButtons::hoverShowsAtOnceAndFades()
{
    QWidget window;
    CaptionButtons buttons(&window);
    buttons.setGeometry(0, 0, 138, 44);
    buttons.setHoveredButton(CaptionButtons::Maximize);
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Maximize), 1.0);
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Minimize), 0.0);

    // Moving to the next cell: that one shows at once, the first fades.
    QElapsedTimer sinceLeaving;
    // Started before the hover leaves, so the measured time covers the whole fade. Started
    // afterwards, it could come out shorter than the animation and fail the lower bound below.
    sinceLeaving.start();
    buttons.setHoveredButton(CaptionButtons::Close);
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Close), 1.0);
    // No event loop has run since the hover left, so this fails if the first cell drops to zero at
    // once instead of fading.
    QVERIFY(buttons.hoverProgress(CaptionButtons::Maximize) > 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(buttons.hoverProgress(CaptionButtons::Maximize), 0.0, 10000);
    // An animation of 150 ms cannot end sooner.
    QVERIFY2(sinceLeaving.elapsed() >= CaptionButtons::fadeOutMs - 5,
             qPrintable(QString::number(sinceLeaving.elapsed())));
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Close), 1.0);

    // Back before the fade ended: shown in full again.
    buttons.setHoveredButton(CaptionButtons::NoButton);
    buttons.setHoveredButton(CaptionButtons::Close);
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Close), 1.0);
    // Waits past the end of a fade: one left running from the step before would have pulled the
    // progress down by now.
    QTest::qWait(CaptionButtons::fadeOutMs + 50);
    QCOMPARE(buttons.hoverProgress(CaptionButtons::Close), 1.0);
}

void TestCaptionButtons::clicks_data()
{
    QTest::addColumn<QList<int>>("steps"); // press cell, release cell; -2 marks a double-click
    QTest::addColumn<QList<int>>("clicked");
    QTest::newRow("a click on minimise") << QList<int>({ 0, 0 }) << QList<int>({ 0 });
    QTest::newRow("a click on close") << QList<int>({ 2, 2 }) << QList<int>({ 2 });
    QTest::newRow("pressed on minimise, released on close") << QList<int>({ 0, 2 }) << QList<int>();
    QTest::newRow("pressed on maximise, released outside") << QList<int>({ 1, -1 }) << QList<int>();
    QTest::newRow("a double-click is two clicks") << QList<int>({ 1, 1, -2, 1 }) << QList<int>({ 1, 1 });
}

void TestCaptionButtons::clicks()
{
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, clicked);
    QWidget window;
    window.resize(300, 100);
    auto *buttons = new CaptionButtons(&window);
    buttons->setGeometry(100, 0, 138, 44);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::windowWaitMs));
    QSignalSpy spy(buttons, &CaptionButtons::buttonClicked);
    // Points are in the buttons' own coordinates: cell 2 gives x 112, inside 92 to 137. A negative
    // cell gives x 150, past the width of 138 but at 250 in the window, which is 300 wide.
    const auto pointOf = [](int cell) { return cell < 0 ? QPoint(150, 30) : QPoint(cell * 46 + 20, 20); };

    // Steps are read in pairs, so a row needs an even number of them. For { 1, 1, -2, 1 } the
    // first pass presses and releases on cell 1, and the second sends the double-click there and
    // releases.
    for (qsizetype i = 0; i < steps.size(); i += 2) {
        if (steps.at(i) == -2) {
            // The second press of a double-click, as the platform reports it.
            const QPoint point = pointOf(steps.at(i + 1));
            QMouseEvent second(QEvent::MouseButtonDblClick, point, buttons->mapToGlobal(point), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
            // sendEvent() delivers before it returns, so the pressed cell can be checked on the
            // next line.
            QApplication::sendEvent(buttons, &second);
            QCOMPARE(buttons->pressedButton(), steps.at(i + 1));
            QTest::mouseRelease(buttons, Qt::LeftButton, {}, point);
            continue;
        }
        QTest::mousePress(buttons, Qt::LeftButton, {}, pointOf(steps.at(i)));
        QCOMPARE(buttons->pressedButton(), steps.at(i));
        QTest::mouseMove(buttons, pointOf(steps.at(i + 1)));
        QTest::mouseRelease(buttons, Qt::LeftButton, {}, pointOf(steps.at(i + 1)));
        // Also holds when the release lands on another cell or outside: the press is forgotten
        // though no click came of it.
        QCOMPARE(buttons->pressedButton(), int(CaptionButtons::NoButton));
    }
    // The spy keeps one argument list per signal, in order, so this compares both the number of
    // clicks and their sequence.
    QList<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen << arguments.at(0).toInt();
    QCOMPARE(seen, clicked);
}

void TestCaptionButtons::restoreGlyphWhenMaximized()
{
    QWidget window;
    CaptionButtons buttons(&window);
    buttons.setGeometry(0, 0, 138, 44);
    buttons.setCaptionColors(darkGlyphs());
    const QImage maximize = cellImage(buttons, CaptionButtons::Maximize);
    QCOMPARE(buttons.cell(CaptionButtons::Maximize)->accessibleName(), QStringLiteral("Maximize"));

    buttons.setMaximized(true);
    const QImage restore = cellImage(buttons, CaptionButtons::Maximize);
    QVERIFY(restore != maximize);
    QCOMPARE(buttons.cell(CaptionButtons::Maximize)->accessibleName(), QStringLiteral("Restore"));
    // Only the middle cell changes.
    buttons.setMaximized(false);
    QCOMPARE(cellImage(buttons, CaptionButtons::Maximize), maximize);

    // The maximise glyph is a ten-pixel square outline in the cell's middle.
    const QImage cell = maximize;
    // This gives 18 and 17. The pixels read are (18, 22) on the left side, (28, 22) on the right
    // side and (23, 22) inside, where the white ground must show through.
    const int left = (46 - 10) / 2;
    const int top = (44 - 10) / 2;
    QCOMPARE(cell.pixelColor(left, top + 5).rgb(), QColor(20, 20, 20).rgb());
    QCOMPARE(cell.pixelColor(left + 10, top + 5).rgb(), QColor(20, 20, 20).rgb());
    QCOMPARE(cell.pixelColor(left + 5, top + 5).rgb(), QColor(Qt::white).rgb());
}

void TestCaptionButtons::closeCellTurnsRed()
{
    QWidget window;
    CaptionButtons buttons(&window);
    buttons.setGeometry(0, 0, 138, 44);
    buttons.setCaptionColors(darkGlyphs());
    buttons.setHoveredButton(CaptionButtons::Close);
    const QImage close = cellImage(buttons, CaptionButtons::Close);
    // A corner pixel, clear of the glyph. This red is not among the colours darkGlyphs() sets, so
    // the close cell does not take its hover background from there.
    QCOMPARE(close.pixelColor(3, 3), QColor(196, 43, 28));
    // The glyph turns white on red where its strokes cross.
    const QColor crossing = close.pixelColor(46 / 2, 44 / 2);
    // The red has only 43 green and 28 blue, so values above 150 in both can only come from a
    // light stroke. The margin allows for smoothed edges.
    QVERIFY2(crossing.green() > 150 && crossing.blue() > 150, qPrintable(crossing.name()));

    buttons.setHoveredButton(CaptionButtons::Minimize);
    const QImage minimize = cellImage(buttons, CaptionButtons::Minimize);
    // The glyph colour at alpha 26 over white.
    const QColor hover = minimize.pixelColor(3, 3);
    // 235 * 26 / 255 is 23 in whole numbers, so 232 is expected. The product must come first, as
    // 26 / 255 alone would be 0.
    const int expected = 255 - (255 - 20) * 26 / 255;
    QVERIFY2(qAbs(hover.red() - expected) <= 3 && qAbs(hover.blue() - expected) <= 3, qPrintable(hover.name()));
}

void TestCaptionButtons::accessibleCells()
{
    QWidget window;
    auto *buttons = new CaptionButtons(&window);
    buttons->setGeometry(0, 0, 138, 44);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::windowWaitMs));
    QSignalSpy spy(buttons, &CaptionButtons::buttonClicked);
    const QStringList names = { "Minimize", "Maximize", "Close" };
    for (int i = 0; i < CaptionButtons::buttonCount; ++i) {
        // Qt owns the interface, so it is not deleted here.
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(buttons->cell(i));
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Button);
        QCOMPARE(cell->text(QAccessible::Name), names.at(i));
        QCOMPARE(cell->rect().width(), 46);
        // What a screen reader's "press" does.
        QVERIFY(cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // A pressed button shows its press a moment before it clicks.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    // The three presses were asked for in cell order, so the last signal must name the close cell.
    QCOMPARE(spy.at(2).at(0).toInt(), 2);
}

void TestCaptionButtons::nativeTitleBarOffscreen()
{
    // The checks below hold only where no frameless frame is made, so a run on another platform
    // stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    HeadersTest::Window w;
    WindowFrame *frame = createPlatformWindowFrame(w.widget.get(), w.header);
    QVERIFY(frame);
    // The window owns the frame and deletes it with itself.
    QCOMPARE(frame->parent(), w.widget.get());
    QVERIFY(!qobject_cast<FramelessWindowFrame *>(frame));
    QVERIFY(!frame->isFrameless());
    QVERIFY(!(w.widget->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!w.header->sidebarHeader()->isTitleVisible());
    QCOMPARE(w.header->contentHeader()->reservedRightWidth(), 0);
    QVERIFY(w.widget->findChildren<CaptionButtons *>().isEmpty());
    // Colours and native messages change nothing here.
    frame->applyCaptionColors({ Qt::black, Qt::white, Qt::gray });
    // The message passed is null, so the frame has to turn the event down without reading it.
    qintptr result = 0;
    QVERIFY(!frame->handleNativeEvent("xcb_generic_event_t", nullptr, &result));
}

// Widgets need the QApplication this macro creates.
QTEST_MAIN(TestCaptionButtons)
#include "tst_captionbuttons.moc"
