// The page view in continuous mode with real comics: switching the strip on
// and off, the strip following the scroll bar without moving the page
// buffer, the page buffer's own moves scrolling the strip, the zoom keeping
// the reading position, and rotation and filters decoding the pages again.

#include "viewer/pageviewfixture.h"

#include "continuouspageprovider.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"

#include "comic/bookmarks.h"

#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestContinuousMode : public QObject
{
    Q_OBJECT

private:
    ViewerFixtures::PageViewFixture f;

    // The strip's tests use pages of 400 x 600.
    QString comic(const QString &name, int pages) const { return f.comic(name, pages, QSize(400, 600)); }

    static ContinuousViewModel *model(Viewer *viewer) { return viewer->continuousViewModel(); }

    // Scrolls the strip the way the reader does: through the scroll bar.
    static void scrollStripTo(Viewer *viewer, qint64 y)
    {
        QScrollBar *bar = viewer->verticalScrollBar();
        // The bar stands for the strip one to one while it fits in a widget.
        QVERIFY(model(viewer)->totalHeight() <= ContinuousViewModel::maxWidgetHeight);
        bar->setValue(int(y));
    }

    // Waits until the strip's visible pages are decoded.
    static bool stripDecoded(Viewer *viewer)
    {
        return QTest::qWaitFor(
                [&] {
                    viewer->continuousPageWidget()->repaint();
                    const int page = model(viewer)->currentPage();
                    return viewer->continuousPageProvider()->imageForPage(page) != nullptr
                           && viewer->continuousPageProvider()->pendingCount() == 0;
                },
                10000);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.resetSettings(); }
    void cleanup() { f.dropViewer(); }
    void cleanupTestCase() { f.tearDown(); }

    // On at page 10: the top of page 10; scrolled to page 14 and off: page
    // 14 alone, the page buffer brought there only then.
    void switchingOnAndOff()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 10));
        viewer->setContinuousScroll(true);
        QVERIFY(f.settings()->value(QStringLiteral("CONTINUOUS_SCROLL")).toBool());
        QCOMPARE(viewer->widget(), viewer->continuousPageWidget());
        QCOMPARE(model(viewer)->pageCount(), 20);
        QCOMPARE(model(viewer)->scrollY(), model(viewer)->pageTop(10));
        QCOMPARE(viewer->verticalScrollBar()->value(), int(model(viewer)->pageTop(10)));
        QCOMPARE(viewer->getCurrentPageNumber(), 10);
        QVERIFY(stripDecoded(viewer));
        // The page as the strip paints it, below the viewport's top.
        QCOMPARE(viewer->continuousPageWidget()->pageRect(10).top() - viewer->verticalScrollBar()->value(), 0);

        scrollStripTo(viewer, model(viewer)->pageTop(14) + 10);
        QCOMPARE(viewer->getCurrentPageNumber(), 14);
        QCOMPARE(viewer->pageBuffer()->getIndex(), 10);

        viewer->setContinuousScroll(false);
        QVERIFY(!f.settings()->value(QStringLiteral("CONTINUOUS_SCROLL")).toBool());
        QCOMPARE(viewer->pageBuffer()->getIndex(), 14);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isShowingPage(), 10000);
        QCOMPARE(viewer->widget(), viewer->pageLabel());
        QCOMPARE(viewer->getCurrentPageNumber(), 14);
    }

    // Scrolling tells the page and its bookmark state; the page buffer stays
    // until a move needs it, and its echo of the view's own sync does not
    // scroll the strip.
    void scrollingFollowsWithoutMovingThePageBuffer()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 0));
        viewer->pageBuffer()->setBookmark(5);
        viewer->setContinuousScrollWithoutStoringSetting(true);
        QVERIFY(!f.settings()->contains(QStringLiteral("CONTINUOUS_SCROLL")));
        QSignalSpy bookmark(viewer, &Viewer::pageIsBookmark);
        QSignalSpy available(viewer, &Viewer::pageAvailable);

        scrollStripTo(viewer, model(viewer)->pageTop(5) + 100);
        QCOMPARE(viewer->getCurrentPageNumber(), 5);
        QCOMPARE(bookmark.size(), 1);
        QCOMPARE(bookmark.last().at(0).toBool(), true);
        QVERIFY(!available.isEmpty());
        QCOMPARE(available.last().at(0).toBool(), true);
        scrollStripTo(viewer, model(viewer)->pageTop(6) + 100);
        QCOMPARE(bookmark.size(), 2);
        QCOMPARE(bookmark.last().at(0).toBool(), false);
        // Within the same page nothing more is said.
        scrollStripTo(viewer, model(viewer)->pageTop(6) + 150);
        QCOMPARE(bookmark.size(), 2);
        QCOMPARE(viewer->pageBuffer()->getIndex(), 0);

        // Saving brings the page buffer to the strip's page; the strip stays.
        const qint64 scroll = model(viewer)->scrollY();
        viewer->save();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 6);
        QCOMPARE(model(viewer)->scrollY(), scroll);

        // The bookmark is set on the strip's page.
        viewer->setBookmark(true);
        QVERIFY(viewer->pageBuffer()->getBookmarks()->isBookmarked(6));
    }

    // The page buffer's own moves scroll the strip to the top of their page.
    void navigationScrollsTheStrip()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 0));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        scrollStripTo(viewer, model(viewer)->pageTop(8) + 200);
        viewer->next();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 9);
        QCOMPARE(model(viewer)->scrollY(), model(viewer)->pageTop(9));
        viewer->prev();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 8);
        QCOMPARE(model(viewer)->scrollY(), model(viewer)->pageTop(8));

        viewer->goTo(15);
        QCOMPARE(viewer->pageBuffer()->getIndex(), 15);
        QCOMPARE(model(viewer)->scrollY(), model(viewer)->pageTop(15));
        QCOMPARE(viewer->getCurrentPageNumber(), 15);

        viewer->goToLastPage();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 19);
        QCOMPARE(model(viewer)->scrollY(), std::min(model(viewer)->pageTop(19), model(viewer)->maxScrollY()));
        QCOMPARE(viewer->getCurrentPageNumber(), 19);
        QCOMPARE(viewer->visiblePageIndices(), (QList<int> { 19 }));

        scrollStripTo(viewer, model(viewer)->pageTop(3) + 400);
        QCOMPARE(viewer->visiblePageIndices(), (QList<int> { 3, 4 }));
    }

    // A page count of 0 changes nothing; one arriving with the strip's page
    // beyond the comic's end starts at its last page.
    void pageCounts()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 14));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        const qint64 scroll = model(viewer)->scrollY();
        emit viewer->pageBuffer()->numPages(0u);
        QCOMPARE(model(viewer)->pageCount(), 20);
        QCOMPARE(model(viewer)->scrollY(), scroll);
        QCOMPARE(viewer->getCurrentPageNumber(), 14);

        emit viewer->pageBuffer()->numPages(5u);
        QCOMPARE(model(viewer)->pageCount(), 5);
        QCOMPARE(model(viewer)->scrollY(), std::min(model(viewer)->pageTop(4), model(viewer)->maxScrollY()));
        QCOMPARE(viewer->getCurrentPageNumber(), 4);
    }

    // Another comic keeps the mode and opens at its own page.
    void anotherComicKeepsTheMode()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 3));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        scrollStripTo(viewer, model(viewer)->pageTop(12));
        viewer->open(comic(QStringLiteral("eight.cbz"), 8), 2);
        QTRY_COMPARE_WITH_TIMEOUT(model(viewer)->pageCount(), 8, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->getCurrentPageNumber(), 2, 10000);
        QVERIFY(viewer->isContinuous());
        QCOMPARE(viewer->widget(), viewer->continuousPageWidget());
        QCOMPARE(model(viewer)->scrollY(), model(viewer)->pageTop(2));
        QVERIFY(stripDecoded(viewer));

        viewer->resetContent();
        QCOMPARE(model(viewer)->pageCount(), 0);
        QCOMPARE(viewer->continuousPageProvider()->pageCount(), 0);
        QCOMPARE(viewer->messageText(), QStringLiteral("Press 'O' to open a comic."));
    }

    // Switched on before a comic is open: the strip is set up when the
    // comic's page count arrives.
    void onBeforeAComic()
    {
        f.settings()->setValue(QStringLiteral("CONTINUOUS_SCROLL"), true);
        Viewer *viewer = f.newViewer();
        QVERIFY(viewer->isContinuous());
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 6));
        QCOMPARE(viewer->widget(), viewer->continuousPageWidget());
        QTRY_COMPARE_WITH_TIMEOUT(model(viewer)->scrollY(), model(viewer)->pageTop(6), 10000);
        QVERIFY(stripDecoded(viewer));
        // The first decoded size (400 x 600) stands for every page.
        const QSize first = model(viewer)->scaledSize(0);
        QVERIFY(qAbs(first.height() * 400 - first.width() * 600) <= 400);
    }

    // The zoom scales the strip around the point under the viewport's middle.
    void zoomKeepsTheReadingPosition()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 0));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        scrollStripTo(viewer, model(viewer)->pageTop(7) + 100);
        const int page = viewer->getCurrentPageNumber();
        const qint64 width = model(viewer)->scaledSize(0).width();
        viewer->increaseZoomFactor();
        QCOMPARE(viewer->getZoomFactor(), 110);
        QCOMPARE(model(viewer)->zoomPercent(), 110);
        QCOMPARE(model(viewer)->scaledSize(0).width(), qRound(width * 1.1));
        QCOMPARE(viewer->getCurrentPageNumber(), page);
        QCOMPARE(viewer->verticalScrollBar()->value(), int(model(viewer)->scrollY()));
    }

    // Rotation and filters decode the visible pages again with the new
    // values; the strip's page sizes follow.
    void rotationAndFiltersDecodeAgain()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 4));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        QVERIFY(stripDecoded(viewer));
        ContinuousPageProvider *provider = viewer->continuousPageProvider();
        const qint64 before = provider->currentGeneration();
        QCOMPARE(provider->imageForPage(4)->size(), QSize(400, 600));

        viewer->rotateRight();
        QVERIFY(provider->currentGeneration() > before);
        QCOMPARE(provider->decodeRotation(), 90);
        QVERIFY(stripDecoded(viewer));
        QTRY_COMPARE_WITH_TIMEOUT(provider->imageForPage(viewer->getCurrentPageNumber())
                                          ? provider->imageForPage(viewer->getCurrentPageNumber())->size()
                                          : QSize(),
                                  QSize(600, 400), 10000);
        viewer->rotateLeft();
        QCOMPARE(provider->decodeRotation(), 0);
        viewer->rotateLeft();
        QCOMPARE(provider->decodeRotation(), 270);
        viewer->rotateRight();

        const qint64 unfiltered = provider->currentGeneration();
        viewer->updateFilters(40, 100, 100);
        QVERIFY(provider->currentGeneration() > unfiltered);
        QVERIFY(stripDecoded(viewer));
        const int page = viewer->getCurrentPageNumber();
        const QColor original = ViewerFixtures::pageColour(page);
        const QImage *image = provider->imageForPage(page);
        QVERIFY(image);
        QVERIFY(image->pixelColor(image->width() / 4, image->height() / 4).value() > original.value()
                || image->pixelColor(image->width() / 4, image->height() / 4).lightness() > original.lightness());

        // The same amounts again decode nothing anew.
        const qint64 filtered = provider->currentGeneration();
        viewer->updateFilters(40, 100, 100);
        QCOMPARE(provider->currentGeneration(), filtered);
        viewer->updateImageOptions();
        QVERIFY(provider->currentGeneration() > filtered);
    }

    // The reading state handed to the library is the strip's page.
    void readingStateIsTheStripsPage()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, comic(QStringLiteral("twenty.cbz"), 20), 0));
        viewer->setContinuousScrollWithoutStoringSetting(true);
        scrollStripTo(viewer, model(viewer)->pageTop(11) + 50);
        ComicDB record;
        viewer->updateComicReadingState(record);
        QCOMPARE(record.info.currentPage, 12);
    }
};

QTEST_MAIN(TestContinuousMode)
#include "tst_continuousmode.moc"
