// The viewer's window in continuous mode on a real display: a small comic
// switched to the strip with the "Continuous scroll" action, scrolled across
// a page boundary and to its end, then back to single pages by
// choosing a fit mode. Screenshots go
// to the artefacts for a person to judge; the checks are on state.

#include "support/displaytest.h"
#include "viewer/viewerfixtures.h"

#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QAction>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using Tessary::MainWindowViewer;

class TestContinuousWindowDisplay : public QObject
{
    Q_OBJECT

private:
    // Until the pages in view are decoded and painted.
    static bool settled(Viewer *view)
    {
        const bool decoded = QTest::qWaitFor(
                [&] {
                    view->viewport()->repaint();
                    const QList<int> pages = view->visiblePageIndices();
                    for (const int page : pages) {
                        if (!view->continuousPageProvider()->imageForPage(page))
                            return false;
                    }
                    return !pages.isEmpty();
                },
                10000);
        QTest::qWait(300);
        return decoded;
    }

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
    }

    void scrollingTheStrip()
    {
        QTemporaryDir dir;
        const QString comic = dir.filePath(QStringLiteral("strip.cbz"));
        QVERIFY(ViewerFixtures::writeComic(comic, 6, QSize(600, 900)));

        MainWindowViewer window;
        QVERIFY(DisplayTest::showAndWait(&window));
        window.openComicFromPath(comic);
        Viewer *view = window.pageView();
        QVERIFY(QTest::qWaitFor([&] { return view->isShowingPage(); }, 10000));
        view->goTo(2);
        QVERIFY(QTest::qWaitFor([&] { return view->pageBuffer()->getIndex() == 2 && view->isShowingPage(); }, 10000));

        window.actionById(QStringLiteral("CONTINUOUS_SCROLL_ACTION_T"))->trigger();
        QVERIFY(view->isContinuous());
        QCOMPARE(view->getCurrentPageNumber(), 2);
        QVERIFY(settled(view));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("01_strip_at_page_3")).isEmpty());

        // Across the boundary of pages 3 and 4, by the scroll bar.
        ContinuousViewModel *model = view->continuousViewModel();
        view->verticalScrollBar()->setValue(int(model->pageTop(3) - model->viewportHeight() / 2));
        QCOMPARE(view->getCurrentPageNumber(), 3);
        QCOMPARE(view->pageBuffer()->getIndex(), 2);
        QVERIFY(settled(view));
        QCOMPARE(view->visiblePageIndices(), (QList<int> { 2, 3 }));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("02_strip_page_boundary")).isEmpty());

        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCOMPARE(view->getCurrentPageNumber(), 5);
        QVERIFY(settled(view));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("03_strip_end")).isEmpty());

        // Back to single pages on the strip's page: a fit mode leaves the strip.
        window.actionById(QStringLiteral("FIT_TO_PAGE_ACTION_T"))->trigger();
        QVERIFY(!view->isContinuous());
        QCOMPARE(view->pageBuffer()->getIndex(), 5);
        QVERIFY(QTest::qWaitFor([&] { return view->isShowingPage(); }, 10000));
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("04_single_page_6")).isEmpty());
    }
};

QTEST_MAIN(TestContinuousWindowDisplay)
#include "tst_continuouswindowdisplay.moc"
