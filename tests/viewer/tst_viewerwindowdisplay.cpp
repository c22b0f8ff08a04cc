// The viewer's window on a real display, as a reader meets it: started
// empty, a small comic opened, pages turned, each fit mode in the light and
// the dark theme, full screen and back. Screenshots go to the artefacts for
// a person to judge; the checks are on state.

#include "support/displaytest.h"
#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using Tessary::MainWindowViewer;

// One long scenario on a single window: each step starts from the state the step before left, so
// page, theme and fit mode carry over and the steps cannot be reordered freely.
class TestViewerWindowDisplay : public QObject
{
    Q_OBJECT

private:
    // Pages count from 0. The index alone is not enough, since it can already be right while no
    // page is shown yet, so both must hold. Events are processed while waiting, and false comes
    // back after ten seconds.
    static bool waitForPage(MainWindowViewer *window, int page)
    {
        return QTest::qWaitFor([&] {
            return window->pageView()->pageBuffer()->getIndex() == page && window->pageView()->isShowingPage();
        }, 10000);
    }

    // A fixed pause with events running, used before screenshots so that pending repaints can
    // reach the screen. State is waited for by condition instead.
    static void settle() { QTest::qWait(400); }

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips the whole class, so no window is created without a
        // display.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        Tessary::prepareViewerApplication();
        // After the preparation, because the settings path depends on the application's names.
        // Without this the release notes could open over the window.
        ViewerFixtures::markReleaseNotesSeen();
    }

    void readingAComic()
    {
        // Outlives the window, which is declared later and so destroyed first; the comics stay on
        // disk while it has them open.
        QTemporaryDir dir;
        const QString comic = dir.filePath(QStringLiteral("p12.cbz"));
        QVERIFY(ViewerFixtures::writeComic(comic, 12, QSize(800, 1200)));
        // In the same folder and next by name after p12.cbz, which makes it the comic that the
        // open-next action leads to.
        QVERIFY(ViewerFixtures::writeComic(dir.filePath(QStringLiteral("p13.cbz")), 2, QSize(1200, 800)));

        MainWindowViewer window;
        QVERIFY(DisplayTest::showAndWait(&window));
        QCOMPARE(DisplayTest::findWindowsByTitle(QStringLiteral("Tessary")).size(), 1);
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("01_empty")).isEmpty());

        window.openComicFromPath(comic);
        QVERIFY(waitForPage(&window, 0));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tessary - p12.cbz"));
        QVERIFY(window.actionById(QStringLiteral("NEXT_ACTION_T"))->isEnabled());
        QVERIFY(window.actionById(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"))->isEnabled());
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("02_opened")).isEmpty());

        // The index goes 0, 1, 2 and back to 1. Each turn is waited for before the next is
        // triggered, and index 1 is the second page, as the screenshot's name says.
        window.actionById(QStringLiteral("NEXT_ACTION_T"))->trigger();
        QVERIFY(waitForPage(&window, 1));
        window.actionById(QStringLiteral("NEXT_ACTION_T"))->trigger();
        QVERIFY(waitForPage(&window, 2));
        window.actionById(QStringLiteral("PREV_ACTION_T"))->trigger();
        QVERIFY(waitForPage(&window, 1));
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("03_page_2")).isEmpty());

        // Each fit mode in each built-in theme.
        const struct
        {
            const char *id;
            const char *name;
        } fits[] = {
            { "ADJUST_WIDTH_T", "fit_width" },
            { "ADJUST_HEIGHT_T", "fit_height" },
            { "ADJUST_TO_FULL_SIZE_ACTION_T", "full_size" },
            { "FIT_TO_PAGE_ACTION_T", "fit_page" },
        };
        // Two themes times four fit modes give eight pictures, 04_light_fit_width to
        // 11_dark_fit_page. The later screenshots have fixed numbers from 12, so a mode or theme
        // added here means renumbering those.
        int shot = 4;
        for (const char *themeName : { "light", "dark" }) {
            const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_"
                                                            + QLatin1String(themeName) + ".json");
            QVERIFY(!json.isEmpty());
            ThemeManager::instance().applyThemeJson(json);
            for (const auto &fit : fits) {
                window.actionById(QLatin1String(fit.id))->trigger();
                QVERIFY(window.actionById(QLatin1String(fit.id))->isChecked());
                QVERIFY(window.pageView()->isShowingPage());
                settle();
                QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("%1_%2_%3")
                                                             .arg(shot++, 2, 10, QLatin1Char('0'))
                                                             .arg(QLatin1String(themeName), QLatin1String(fit.name)))
                                 .isEmpty());
            }
        }
        // Relies on FIT_TO_PAGE_ACTION_T being the last mode in the list: only then must the whole
        // page fit into the view's height.
        const QSize fitted = window.pageView()->pageLabel()->size();
        QVERIFY(fitted.height() <= window.pageView()->height());

        // Full screen and back.
        const QRect normal = window.geometry();
        window.toggleFullScreen();
        // The window manager answers in its own time, so state and sizes around full screen are
        // retried, not checked once.
        QTRY_VERIFY(window.windowState() & Qt::WindowFullScreen);
        // The 800 by 1200 page is still fitted to the view, so it has to grow with the taller
        // area.
        QTRY_VERIFY(window.pageView()->pageLabel()->height() > fitted.height());
        QVERIFY(!window.toolBar()->isVisible());
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("12_full_screen")).isEmpty());
        window.toggleFullScreen();
        QTRY_VERIFY(!(window.windowState() & Qt::WindowFullScreen));
        // Only the size has to come back; the position is not compared.
        QTRY_COMPARE(window.geometry().size(), normal.size());
        QVERIFY(window.toolBar()->isVisible());
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("13_back_to_normal")).isEmpty());

        // On to the next comic of the folder, a landscape one.
        window.actionById(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"))->trigger();
        // The old comic was left at index 1, so reaching index 0 cannot be mistaken for the page
        // shown before.
        QVERIFY(waitForPage(&window, 0));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tessary - p13.cbz"));
        settle();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("14_next_comic")).isEmpty());

        // Looked up by the current title, which now names p13.cbz. The page view must appear under
        // its accessible name, and a failure lists the names that were found.
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(window.windowTitle());
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        QVERIFY2(names.contains(QStringLiteral("Comic page view")), qPrintable(names.join(QLatin1Char(','))));
        window.close();
    }
};

QTEST_MAIN(TestViewerWindowDisplay)
#include "tst_viewerwindowdisplay.moc"
