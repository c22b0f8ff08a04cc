// The page overlays and the two page dialogs on a real display, in the light
// and the dark theme: a double page with and without its fold shadow, the
// "Last page!" notice, the page information badge, the go-to and bookmarks
// dialogs. Screenshots go to the artefacts for a person to judge; the checks
// are on state.

#include "support/displaytest.h"
#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "mainwindowviewer.h"
#include "pageview/comicpagelabel.h"
#include "pageview/notificationslabelwidget.h"
#include "pageview/pagelabelwidget.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"
#include "support/windowwait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Tessary::MainWindowViewer;

// One window and one comic serve both themes, so the steps build on each other. Each pass ends
// back on page index 2 with the information badge hidden, which is where the next pass has to
// start.
class TestOverlaysDisplay : public QObject
{
    Q_OBJECT

private:
    // Page numbers here count from zero. Both conditions must hold, as the index alone does not
    // tell that the page is on show. Returns false after ten seconds.
    static bool waitForPage(Viewer *view, int page)
    {
        return QTest::qWaitFor([&] { return view->pageBuffer()->getIndex() == page && view->isShowingPage(); },
                               10000);
    }

    // Keeps the event loop running for a fixed time so that painting and animations can go on; it
    // checks nothing itself.
    static void settle(int ms = 400) { QTest::qWait(ms); }

    // A picture that cannot be saved marks the test as failed, but QVERIFY returns from this
    // helper only and the steps after it still run.
    static void shot(const QString &name) { QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty()); }

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
    }

    void overlaysAndDialogs()
    {
        QTemporaryDir dir;
        const QString comic = dir.filePath(QStringLiteral("spreads.cbz"));
        // The eight pages are what the later checks count on: "3-4/8" in the badge and "from 1 to
        // 8" in the go-to hint.
        QVERIFY(ViewerFixtures::writeComic(comic, 8, QSize(800, 1200)));

        MainWindowViewer window;
        QVERIFY(DisplayTest::showAndWait(&window));
        Viewer *view = window.pageView();
        QSettings *settings = Tessary::Configuration::instance().getSettings();
        QVERIFY(settings);
        settings->setValue(QStringLiteral("SHOW_TIME_IN_INFO"), true);
        view->open(comic, 2);
        QVERIFY(waitForPage(view, 2));
        // The call is a toggle, so it is made only when double page mode is off; otherwise it
        // would switch the mode off.
        if (!view->isDoublePage())
            view->doublePageSwitch();
        QTRY_VERIFY(view->isShowingPage());
        auto *label = qobject_cast<Tessary::ComicPageLabel *>(view->pageLabel());
        QVERIFY(label);

        for (const char *themeName : { "light", "dark" }) {
            const QString themeText = QLatin1String(themeName);
            const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_" + themeText
                                                            + ".json");
            QVERIFY(!json.isEmpty());
            // The dialogs take the desktop's palette, which goes with the
            // theme: a dark theme on a light desktop is not what a reader sees.
            QApplication::setPalette(ViewerFixtures::desktopPalette(themeText == QLatin1String("dark")));
            ThemeManager::instance().applyThemeJson(json);

            // Writing the setting is not enough by itself: updateContentSize() follows each
            // change, and the label must have taken the new value by the time that call returns,
            // as the check does not wait.
            settings->setValue(QStringLiteral("DOUBLE_PAGE_SHADOW"), false);
            view->updateContentSize();
            QVERIFY(!label->shadowEnabled());
            settle();
            shot(themeText + QStringLiteral("_01_double_page"));

            settings->setValue(QStringLiteral("DOUBLE_PAGE_SHADOW"), true);
            view->updateContentSize();
            QVERIFY(label->shadowEnabled());
            settle();
            shot(themeText + QStringLiteral("_02_double_page_shadow"));

            // The information badge slides in.
            if (view->informationLabel()->y() < 0)
                view->informationSwitch();
            // The badge sits above the top edge, with a negative y, while hidden and at y 0 when
            // fully in. Its position is compared only after the animation has stopped.
            QTRY_VERIFY(!view->informationLabel()->isAnimating());
            QCOMPARE(view->informationLabel()->y(), 0);
            // Page index 2 in double page mode shows the third and fourth of eight pages, hence
            // "3-4/8". Only the start is compared, so the rest of the text may vary.
            QVERIFY(view->informationLabel()->text().startsWith(QStringLiteral("3-4/8 - ")));
            settle();
            shot(themeText + QStringLiteral("_03_information"));

            // Past the end: the notice, caught before it fades.
            view->goToLastPage();
            QTRY_VERIFY(view->isShowingPage());
            settle(200);
            view->next();
            // Checked straight after next(), without a wait, because the notice goes away by
            // itself. The short pause that follows lets it be painted while it is still up.
            QVERIFY(view->notificationsLabel()->isVisible());
            QCOMPARE(view->notificationsLabel()->text(), QStringLiteral("Last page!"));
            QTest::qWait(60);
            shot(themeText + QStringLiteral("_04_last_page_notice"));
            QTRY_VERIFY(!view->notificationsLabel()->isVisible());
            view->prev();

            view->increaseZoomFactor();
            QTest::qWait(60);
            shot(themeText + QStringLiteral("_05_zoom_notice"));
            view->decreaseZoomFactor();
            // The notice must be gone before the dialog opens, or it would show in the next
            // picture.
            QTRY_VERIFY(!view->notificationsLabel()->isVisible());

            view->showGoToDialog();
            GoToDialog *goTo = view->goToDialog();
            QTRY_VERIFY(goTo->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(goTo, TestSupport::windowWaitMs));
            // The number is typed but not submitted, so the dialog stays open for the second
            // entry.
            QTest::keyClicks(goTo->pageField(), QStringLiteral("7"));
            settle();
            shot(themeText + QStringLiteral("_06_go_to_dialog"));
            // A page the comic lacks: the whole hint shows, not its first line.
            goTo->pageField()->clear();
            // The field counts pages from 1, unlike goTo(), so 0 is the nearest number below the
            // range.
            QTest::keyClicks(goTo->pageField(), QStringLiteral("0"));
            goTo->goToButton()->click();
            auto *hint = goTo->findChild<QLabel *>(QStringLiteral("pageRange"));
            QVERIFY(hint);
            QCOMPARE(hint->text(), QStringLiteral("There is no page 0: enter a page from 1 to 8."));
            // For a wrapped label, heightForWidth() is the height all its lines need at the
            // present width. The hint must be at least that tall and lie wholly inside the dialog,
            // measured in the dialog's coordinates. The check is retried because the layout may
            // settle later.
            QTRY_VERIFY(hint->isVisible() && hint->height() >= hint->heightForWidth(hint->width())
                        && goTo->rect().contains(QRect(hint->mapTo(goTo, QPoint(0, 0)), hint->size())));
            settle();
            shot(themeText + QStringLiteral("_06_go_to_dialog_no_such_page"));
            goTo->close();

            view->goTo(1);
            QVERIFY(waitForPage(view, 1));
            view->setBookmark(true);
            // Moves away from the bookmarked page, so the dialog is opened from a different page
            // than the one it lists.
            view->goTo(4);
            QVERIFY(waitForPage(view, 4));
            view->setBookmarks();
            BookmarksDialog *bookmarks = view->bookmarksDialog();
            bookmarks->show();
            QVERIFY(QTest::qWaitForWindowExposed(bookmarks, TestSupport::windowWaitMs));
            settle(600);
            view->setBookmarks();
            settle();
            // The bookmark was set at page index 1, which the dialog shows as "2", counted from
            // one.
            QCOMPARE(bookmarks->textLabel(1)->text(), QStringLiteral("2"));
            shot(themeText + QStringLiteral("_07_bookmarks_dialog"));
            bookmarks->hide();
            view->setBookmark(false);
            // The badge check of the next pass expects "3-4/8", which holds only from this page.
            view->goTo(2);
            QVERIFY(waitForPage(view, 2));
            // Hides the badge again so that the next pass can slide it in. The wait below matters
            // too: a badge still moving would have a y that says neither shown nor hidden.
            if (view->informationLabel()->y() == 0)
                view->informationSwitch();
            QTRY_VERIFY(!view->informationLabel()->isAnimating());
        }
        QApplication::setPalette(ViewerFixtures::desktopPalette(false));
    }
};

// The class is declared in this source file with Q_OBJECT, so its generated moc code has to be
// included below.
QTEST_MAIN(TestOverlaysDisplay)
#include "tst_overlaysdisplay.moc"
