// The grid view on a real display, with the stand-in scene: the comics
// toolbar with its show-info action and cover-size slider under the scene,
// the state waiting at the first paint, the scene's colours and focus.

#include "gridviewfixture.h"

#include "library_comics_views/gldriver.h"
#include "support/displaytest.h"
#include "support/windowwait.h"

#include <QAction>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSlider>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString windowTitle = QStringLiteral("Grid comics view");

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

class TestGridComicsViewDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The stand-in scene needs no GPU; the real one is drawn the same way.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The real scene, loaded first, has Qt Quick probe OpenGL once.
        keepGlDriverLoaded();
        useBuiltinTheme();
    }

    void viewWithToolBar()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        gridSettings().remove(QString());
        gridSettings().setValue("USE_BACKGROUND_IMAGE_IN_GRID_VIEW", false);
        gridSettings().setValue("COMICS_GRID_COVER_SIZES", 200);

        GridViewFixture fixture;
        QWidget window;
        window.setWindowTitle(windowTitle);
        window.resize(900, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new SceneGridView;
        view->loadStubScene();
        layout->addWidget(view);
        fixture.show(*view);
        auto *toolBar = new QToolBar;
        toolBar->setAccessibleName(QStringLiteral("Comics toolbar"));
        toolBar->addAction(QStringLiteral("Open"));
        view->setToolBar(toolBar);
        view->takeSceneCalls();

        // Given before the first paint: applied at that paint, once.
        ContentViewState state;
        state.scrollAnchor.kind = ContentViewAnchor::Header;
        state.scrollOffset = 7;
        view->restoreViewState(state);

        QVERIFY(DisplayTest::showAndWait(&window));
        // The first paint comes when a busy machine lets it: wait for what it
        // applies, then take what the same round of events still brought.
        QStringList calls;
        QVERIFY(QTest::qWaitFor(
                [&] {
                    calls += view->takeSceneCalls();
                    return calls.contains(QStringLiteral("restorePosition -1 7 0"))
                            && calls.contains(QStringLiteral("calculateCellWidths 237"));
                },
                TestSupport::windowWaitMs));
        QCoreApplication::processEvents();
        calls += view->takeSceneCalls();
        QCOMPARE(calls.count(QStringLiteral("restorePosition -1 7 0")), 1);
        QVERIFY(!calls.contains(QStringLiteral("scrollToOrigin")));
        // The cover size read again when the view is shown.
        QCOMPARE(view->coverSizeSlider()->value(), 200);
        QCOMPARE(view->context("coverWidth").toInt(), 200);
        QVERIFY(calls.contains(QStringLiteral("calculateCellWidths 237")));

        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("grid_view")).isEmpty());
        // The scene fills the area above the toolbar in the theme's colour.
        const QImage screen = DisplayTest::grabScreen();
        const QPoint inScene = view->container()->mapToGlobal(QPoint(20, 20));
        QVERIFY(near(screen.pixelColor(inScene),
                     ThemeManager::instance().currentTheme().gridAndInfoView.backgroundColor));
        QVERIFY(toolBar->geometry().top() >= view->container()->geometry().bottom());
        QVERIFY(toolBar->isVisible());
        QVERIFY(view->coverSizeSlider()->isVisible());
        QVERIFY(DisplayTest::clippedTexts(&window).isEmpty());

        // A click in the scene gives the keyboard to the scene.
        view->coverSizeSlider()->setFocus();
        QTest::mouseClick(view->scene(), Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_VERIFY(QGuiApplication::focusWindow() == view->scene() || view->container()->hasFocus());

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(windowTitle, &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        for (const char *expected : { "Show info", "Cover size", "Comics toolbar" })
            QVERIFY2(names.contains(QLatin1String(expected)), expected);

        // Full screen hides the toolbar, normal shows it again.
        view->toFullScreen();
        QTRY_VERIFY(!toolBar->isVisible());
        view->toNormal();
        QTRY_VERIFY(toolBar->isVisible());
    }

    // A scene window shown for the first time, over a page shown before it,
    // shows the scene's background from the moment it is mapped, not what
    // the page left there, even before the scene has drawn a frame. The
    // screen is read with no event handled in between, so the scene cannot
    // have drawn yet.
    void firstAppearanceShowsTheBackground()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        gridSettings().remove(QString());
        gridSettings().setValue("USE_BACKGROUND_IMAGE_IN_GRID_VIEW", false);

        QStackedWidget window;
        window.setWindowTitle(windowTitle);
        window.resize(900, 600);
        auto *previousPage = new QWidget;
        previousPage->setAutoFillBackground(true);
        QPalette palette = previousPage->palette();
        const QColor previousColour(255, 0, 255);
        palette.setColor(QPalette::Window, previousColour);
        previousPage->setPalette(palette);
        window.addWidget(previousPage);
        QVERIFY(DisplayTest::showAndWait(&window));
        QVERIFY(QTest::qWaitFor(
                [&] {
                    const QImage screen = DisplayTest::grabScreen();
                    return near(screen.pixelColor(window.mapToGlobal(QPoint(450, 300))), previousColour);
                },
                TestSupport::windowWaitMs));

        GridViewFixture fixture;
        auto *view = new SceneGridView;
        view->loadStubScene();
        fixture.show(*view);
        window.addWidget(view);
        window.setCurrentWidget(view);

        const QImage screen = DisplayTest::grabScreen();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("grid_first_appearance")).isEmpty());
        const QColor background = ThemeManager::instance().currentTheme().gridAndInfoView.backgroundColor;
        for (const QPoint &at : { QPoint(10, 10), QPoint(450, 300), QPoint(880, 500) }) {
            const QColor shown = screen.pixelColor(view->container()->mapToGlobal(at));
            QVERIFY2(near(shown, background),
                     qPrintable(QStringLiteral("%1,%2 shows %3, not %4")
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(shown.name(), background.name())));
        }
    }
};

QTEST_MAIN(TestGridComicsViewDisplay)
#include "tst_gridcomicsviewdisplay.moc"
