// The frameless frame on a real X display with openbox, on a small window
// made of the real headers: the pointer is driven through the X server
// (xdotool), so the window manager itself moves, resizes and maximises the
// window. The caption is kept as screenshots in a light and a dark theme.

#include "../library_headers/headerstestsupport.h"

#include "support/displaytest.h"

#include "window_frame/captionbuttoncell.h"
#include "window_frame/captionbuttons.h"
#include "window_frame/framelesswindowframe.h"
#include "window_frame/platformwindowframe.h"

#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace HeadersTest;

namespace {

const QString windowTitle = QStringLiteral("Window frame");

// One xdotool run, with the event loop running meanwhile so the window
// answers the pointer as a person would see it. A gesture goes in one run:
// split over several runs started from here, a drag the window manager took
// over no longer moved the window.
bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (tool.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        QTest::qWait(10);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList moveTo(const QPoint &global)
{
    return { QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("sleep"), QStringLiteral("0.4") };
}

// Press at the start, go through the points with a pause at each, release.
bool drag(const QPoint &start, const QList<QPoint> &offsets)
{
    QStringList steps = moveTo(start);
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.4");
    for (const QPoint &offset : offsets)
        steps << moveTo(start + offset);
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(steps);
}

bool clickAt(const QPoint &global, int clicks = 1)
{
    return xdotool(moveTo(global) << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(clicks)
                                  << QStringLiteral("--delay") << QStringLiteral("80") << QStringLiteral("1"));
}

bool movePointer(const QPoint &global)
{
    return xdotool(moveTo(global));
}

bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The window with the comics area holding a list that takes presses, as the
// real window's views do, and its frame.
struct FramedWindow
{
    FramedWindow()
    {
        window.widget->setWindowTitle(windowTitle);
        auto *layout = new QVBoxLayout(window.body);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new QListWidget;
        list->addItems({ QStringLiteral("one"), QStringLiteral("two") });
        layout->addWidget(list);
        window.widget->resize(900, 400);
        window.widget->move(200, 150);
        window.actions.applyTheme(ThemeManager::instance().currentTheme());
        frame = createPlatformWindowFrame(window.widget.get(), window.header);
    }
    QWidget *widget() const { return window.widget.get(); }
    FramelessWindowFrame *frameless() const { return qobject_cast<FramelessWindowFrame *>(frame); }
    CaptionButtons *buttons() const { return frameless() ? frameless()->captionButtons() : nullptr; }

    // A point of the content header's background, away from the edges.
    QPoint headerBackground() const
    {
        ContentHeader *content = window.header->contentHeader();
        for (int x = content->width() - 150; x > 20; x -= 5) {
            const QPoint inWindow = content->mapTo(widget(), QPoint(x, 22));
            if (window.header->hitTest(inWindow) == LibraryHeader::Background)
                return widget()->mapToGlobal(inWindow);
        }
        return {};
    }

    Window window;
    QListWidget *list = nullptr;
    WindowFrame *frame = nullptr;
};

} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framelessCaption();
    void dragOnHeaderBackgroundMoves();
    void doubleClickMaximizesAndRestoreButtonRestores();
    void dragFromTheEdgeResizes();
    void refusedMoveGivesTheNativeTitleBarBack();
    void captionScreenshots_data();
    void captionScreenshots();
};

void TestWindowFrame::initTestCase()
{
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    ThemeTestSupport::useLibraryApplicationNames();
    useBuiltinTheme(QStringLiteral("light"));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestWindowFrame::framelessCaption()
{
    FramedWindow w;
    QVERIFY(w.frameless());
    QVERIFY(w.frame->isFrameless());
    QVERIFY(w.widget()->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.window.header->sidebarHeader()->isTitleVisible());
    QCOMPARE(w.window.header->contentHeader()->reservedRightWidth(), 138);
    QVERIFY(DisplayTest::showAndWait(w.widget()));

    CaptionButtons *buttons = w.buttons();
    QVERIFY(buttons->isVisible());
    QCOMPARE(buttons->geometry(), QRect(w.widget()->width() - 138, 0, 138, 44));
    // No window manager frame around it.
    QCOMPARE(DisplayTest::frameExtents(w.widget()->winId()), QMargins());

    QString error;
    const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(windowTitle, &error);
    QVERIFY2(!tree.isEmpty(), qPrintable(error));
    QStringList buttonNames;
    for (const DisplayTest::AccessibleNode &node : tree) {
        if (node.role == QLatin1String("push button"))
            buttonNames.append(node.name);
    }
    for (const char *name : { "Minimize", "Maximize", "Close" })
        QVERIFY2(buttonNames.contains(QLatin1String(name)), qPrintable(buttonNames.join(QLatin1String(", "))));
}

void TestWindowFrame::dragOnHeaderBackgroundMoves()
{
    FramedWindow w;
    int movesAsked = 0;
    w.frameless()->setSystemMove([&movesAsked](QWindow *window) {
        ++movesAsked;
        return window->startSystemMove();
    });
    QVERIFY(DisplayTest::showAndWait(w.widget()));
    const QPoint before = w.widget()->frameGeometry().topLeft();
    const QPoint start = w.headerBackground();
    QVERIFY(!start.isNull());

    // The first step starts the move; the window manager follows the rest.
    QVERIFY(drag(start, { QPoint(15, 10), QPoint(60, 40), QPoint(120, 80) }));
    QTRY_VERIFY_WITH_TIMEOUT(w.widget()->frameGeometry().topLeft().x() >= before.x() + 40, 10000);
    QVERIFY(w.widget()->frameGeometry().topLeft().y() > before.y());
    QCOMPARE(movesAsked, 1);
    QVERIFY(w.frame->isFrameless());
    DisplayTest::saveScreenshot(QStringLiteral("moved"));

    // A click there is no move.
    const QPoint placed = w.widget()->frameGeometry().topLeft();
    QVERIFY(clickAt(w.headerBackground()));
    QTest::qWait(200);
    QCOMPARE(movesAsked, 1);
    QCOMPARE(w.widget()->frameGeometry().topLeft(), placed);
}

void TestWindowFrame::doubleClickMaximizesAndRestoreButtonRestores()
{
    FramedWindow w;
    QVERIFY(DisplayTest::showAndWait(w.widget()));
    const QPoint start = w.headerBackground();
    QVERIFY(!start.isNull());
    QVERIFY(clickAt(start, 2));
    QTRY_VERIFY_WITH_TIMEOUT(w.widget()->isMaximized(), 10000);
    CaptionButtons *buttons = w.buttons();
    QTRY_VERIFY_WITH_TIMEOUT(buttons->isMaximized(), 10000);
    QCOMPARE(buttons->cell(CaptionButtons::Maximize)->accessibleName(), QStringLiteral("Restore"));
    QTRY_COMPARE_WITH_TIMEOUT(buttons->geometry(), QRect(w.widget()->width() - 138, 0, 138, 44), 10000);
    DisplayTest::saveScreenshot(QStringLiteral("maximized"));

    // The middle caption button restores it.
    QVERIFY(clickAt(buttons->mapToGlobal(QPoint(46 + 23, 22))));
    QTRY_VERIFY_WITH_TIMEOUT(!w.widget()->isMaximized(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!buttons->isMaximized(), 10000);
    QCOMPARE(buttons->cell(CaptionButtons::Maximize)->accessibleName(), QStringLiteral("Maximize"));
}

void TestWindowFrame::dragFromTheEdgeResizes()
{
    FramedWindow w;
    QVERIFY(DisplayTest::showAndWait(w.widget()));
    const int widthBefore = w.widget()->width();
    // On the list's last pixels at the window's right edge.
    const QPoint edge = w.widget()->mapToGlobal(QPoint(w.widget()->width() - 2, 250));
    QCOMPARE(QApplication::widgetAt(edge), w.list->viewport());

    QVERIFY(movePointer(edge));
    QTRY_COMPARE_WITH_TIMEOUT(w.widget()->cursor().shape(), Qt::SizeHorCursor, 10000);
    QVERIFY(drag(edge, { QPoint(15, 0), QPoint(60, 0), QPoint(100, 0) }));
    QTRY_VERIFY_WITH_TIMEOUT(w.widget()->width() > widthBefore + 40, 10000);
    // Away from the edge the usual cursor is back.
    QVERIFY(movePointer(w.list->viewport()->mapToGlobal(QPoint(100, 100))));
    QTRY_COMPARE_WITH_TIMEOUT(w.widget()->cursor().shape(), Qt::ArrowCursor, 10000);
}

void TestWindowFrame::refusedMoveGivesTheNativeTitleBarBack()
{
    FramedWindow w;
    int asked = 0;
    w.frameless()->setSystemMove([&asked](QWindow *) {
        ++asked;
        return false;
    });
    QVERIFY(DisplayTest::showAndWait(w.widget()));
    QVERIFY(drag(w.headerBackground(), { QPoint(20, 10) }));
    QTRY_VERIFY_WITH_TIMEOUT(!w.frame->isFrameless(), 10000);
    QCOMPARE(asked, 1);
    QVERIFY(!(w.widget()->windowFlags() & Qt::FramelessWindowHint));
    QTRY_VERIFY_WITH_TIMEOUT(w.widget()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!DisplayTest::frameExtents(w.widget()->winId()).isNull(), 10000);
    QVERIFY(!w.buttons()->isVisible());
    QVERIFY(!w.window.header->sidebarHeader()->isTitleVisible());
    QCOMPARE(w.window.header->contentHeader()->reservedRightWidth(), 0);

    // For the rest of the session: a drag on the header asks nothing more.
    QVERIFY(drag(w.headerBackground(), { QPoint(20, 10) }));
    QTest::qWait(100);
    QCOMPARE(asked, 1);
    DisplayTest::saveScreenshot(QStringLiteral("native-title-bar"));
}

void TestWindowFrame::captionScreenshots_data()
{
    QTest::addColumn<QString>("themeName");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void TestWindowFrame::captionScreenshots()
{
    QFETCH(QString, themeName);
    const Theme theme = useBuiltinTheme(themeName);
    FramedWindow w;
    w.window.actions.applyTheme(theme);
    w.window.model->setFolderName(QStringLiteral("Amazing Spider-Man (1963)"));
    // The areas below the headers in the theme's colours, as the window shows them.
    const auto fill = [](QWidget *widget, const QColor &color) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::Text, color.lightnessF() < 0.5 ? Qt::white : Qt::black);
        widget->setPalette(palette);
    };
    fill(w.list, theme.gridAndInfoView.backgroundColor);
    fill(w.window.sideBody, theme.sidebar.backgroundColor);
    w.frame->applyCaptionColors(
            { theme.mainToolbar.backgroundColor, theme.mainToolbar.iconColor, theme.gridAndInfoView.backgroundColor });
    QVERIFY(DisplayTest::showAndWait(w.widget()));
    CaptionButtons *buttons = w.buttons();
    QCOMPARE(buttons->captionColors().glyph, theme.mainToolbar.iconColor);

    // The close button hovered, the others at rest; the pointer comes from
    // elsewhere, as the last row may have left it there.
    QVERIFY(movePointer(w.list->viewport()->mapToGlobal(QPoint(100, 100))));
    QVERIFY(movePointer(buttons->mapToGlobal(QPoint(2 * 46 + 23, 22))));
    QTRY_COMPARE_WITH_TIMEOUT(buttons->hoveredButton(), int(CaptionButtons::Close), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(buttons->hoverProgress(CaptionButtons::Close) == 1.0, 10000);
    QTest::qWait(100);
    QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("caption-%1").arg(themeName)).isEmpty());
    const QPixmap strip = w.widget()->grab(QRect(w.widget()->width() - 400, 0, 400, 44));
    QVERIFY(strip.scaled(strip.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(DisplayTest::artefactDir() + QStringLiteral("/caption-strip-%1.png").arg(themeName)));

    const QImage screen = DisplayTest::grabScreen();
    const qreal ratio = screen.devicePixelRatio();
    const auto at = [&](const QPoint &inButtons) { return screen.pixelColor(buttons->mapToGlobal(inButtons) * ratio); };
    QVERIFY2(near(at(QPoint(2 * 46 + 3, 3)), QColor(196, 43, 28)), qPrintable(at(QPoint(2 * 46 + 3, 3)).name()));
    // The maximise square's left side in the theme's icon colour, on the
    // toolbar's background.
    const QColor side = at(QPoint(46 + 18, 22));
    QVERIFY2(near(side, theme.mainToolbar.iconColor, 24), qPrintable(side.name()));
    const QColor rest = at(QPoint(46 + 3, 3));
    QVERIFY2(near(rest, theme.mainToolbar.backgroundColor), qPrintable(rest.name()));
    const QStringList clipped = DisplayTest::clippedTexts(w.widget());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
