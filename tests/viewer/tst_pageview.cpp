// The page view with real comics: its messages and error boxes, the page
// fitted and zoomed, where a page turn leaves the scroll position, the
// display modes and the reading state it writes for the library.

#include "viewer/pageviewfixture.h"

#include "comic/bookmarks.h"

#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using ViewerFixtures::MessageBoxWatcher;

// Drives a real viewer through comics written to disk and compares what it shows, signals and
// stores. One fixture serves the whole class: it is set up once, its settings are reset before
// every test function and data row, and the viewer is dropped after it. A test usually writes its
// settings first, then makes the viewer, opens a comic and waits for a page, because pages arrive
// asynchronously. Page numbers passed to the viewer count from 0. Some tests change settings on a
// living viewer on purpose, to see when it takes them up.
class TestPageView : public QObject
{
    Q_OBJECT

private:
    ViewerFixtures::PageViewFixture f;

private slots:
    // When this check fails, Qt Test skips the test functions, so none of them runs on a half-made
    // fixture.
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.resetSettings(); }
    void cleanup() { f.dropViewer(); }
    void cleanupTestCase() { f.tearDown(); }

    // Empty, loading, shown, unavailable.
    void messageStates()
    {
        Viewer *viewer = f.newViewer();
        QCOMPARE(viewer->messageText(), QStringLiteral("Press 'O' to open a comic."));
        // The spies must exist before open(), or the signals sent while the comic loads would be
        // missed.
        QSignalSpy available(viewer, &Viewer::pageAvailable);
        QSignalSpy loaded(viewer, &Viewer::comicLoaded);

        viewer->open(f.comic(QStringLiteral("three.cbz"), 3), 0);
        // Compared without a wait, so the loading text has to be in place by the time open()
        // returns.
        QCOMPARE(viewer->messageText(), QStringLiteral("Loading... please wait!"));
        QVERIFY(f.waitForPage(viewer, 0));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!available.isEmpty());
        // The first signal belongs to the loading state (false) and the last to the shown page
        // (true). The number in between is left open.
        QCOMPARE(available.first().at(0).toBool(), false);
        QCOMPARE(available.last().at(0).toBool(), true);
        QVERIFY(viewer->messageText().isEmpty());

        viewer->setPageUnavailableMessage();
        QCOMPARE(viewer->messageText(), QStringLiteral("Page not available!"));
        QCOMPARE(available.last().at(0).toBool(), false);

        QSignalSpy reset(viewer, &Viewer::reset);
        viewer->resetContent();
        QCOMPARE(viewer->messageText(), QStringLiteral("Press 'O' to open a comic."));
        QCOMPARE(reset.size(), 1);
    }

    // A page whose bytes are no image, and a page the archive cannot give
    // back intact: the view says so in single-page mode.
    void unavailablePages()
    {
        const QString undecodable = f.path(QStringLiteral("undecodable.cbz"));
        // The archive itself is sound here; the 500 bytes of 'x' come out intact and fail only
        // when decoded as an image.
        QVERIFY(TestArchives::writeArchive(undecodable,
                                           { { QStringLiteral("p1.png"), ViewerFixtures::pageImage(0) },
                                             { QStringLiteral("p2.png"), QByteArray(500, 'x') },
                                             { QStringLiteral("p3.png"), ViewerFixtures::pageImage(2) } }));
        Viewer *viewer = f.newViewer();
        viewer->open(undecodable, 1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->messageText(), QStringLiteral("Page not available!"), 10000);
        // One bad page must not block the ones after it: the turn from index 1 has to reach index
        // 2.
        viewer->next();
        QVERIFY(f.waitForPage(viewer, 2));

        // A stored entry with one byte changed fails its CRC check.
        const QString damaged = f.path(QStringLiteral("damaged.cbz"));
        // ZipStored keeps the entry uncompressed, so the image's bytes stand in the archive as
        // they are and a piece of them can be searched for. The piece starts 200 bytes in, which
        // puts the change inside the entry's data and not in the zip headers.
        const QByteArray second = ViewerFixtures::pageImage(1);
        QVERIFY(TestArchives::writeArchive(damaged,
                                           { { QStringLiteral("p1.png"), ViewerFixtures::pageImage(0) },
                                             { QStringLiteral("p2.png"), second },
                                             { QStringLiteral("p3.png"), ViewerFixtures::pageImage(2) } },
                                           TestArchives::Kind::ZipStored));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf(second.mid(200, 64));
        // Without this check a failed search (-1) would change byte 9 of the file, in the zip
        // header, and test some other failure.
        QVERIFY(at > 0);
        // An XOR with a value other than zero is certain to change the byte, and CRC-32 catches
        // every change confined to a single byte.
        bytes[at + 10] = char(bytes[at + 10] ^ 0x55);
        file.seek(0);
        file.write(bytes);
        file.close();
        MessageBoxWatcher boxes;
        viewer->open(damaged, 1);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->messageText(), QStringLiteral("Page not available!"), 10000);
        // The message in the view and the error box are waited for separately, so the test does
        // not depend on which comes first.
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes().isEmpty(), 10000);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("CRC Error"));
        viewer->next();
        QVERIFY(f.waitForPage(viewer, 2));
    }

    // A second comic opened while the first is still being read.
    void openingTwiceInARow()
    {
        Viewer *viewer = f.newViewer();
        viewer->open(f.comic(QStringLiteral("three.cbz"), 3), -1);
        // No event loop runs between the two calls, so the first comic cannot have been finished
        // on this thread. Five pages instead of three show that the second one won.
        viewer->open(f.comic(QStringLiteral("five.cbz"), 5), -1);
        QVERIFY(f.waitForPage(viewer, 0));
        QCOMPARE(viewer->pageBuffer()->numPages(), 5u);
    }

    void errorBoxes_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("missing file") << 0 << "Not found" << "Comic not found" << false;
        QTest::newRow("not an archive") << 1 << "Error opening comic" << "Format not supported" << false;
        // A CRC error concerns one page, so the comic stays open, unlike the two rows above, where
        // opening itself fails.
        QTest::newRow("crc error") << 2 << "CRC Error" << "CRC error on page (2)" << true;
    }
    void errorBoxes()
    {
        QFETCH(int, error);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, stillOpen);
        Viewer *viewer = f.newViewer();
        // A comic is shown first, so that the rows which fail to open have something to clear
        // away.
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("three.cbz"), 3)));
        MessageBoxWatcher boxes;
        QSignalSpy reset(viewer, &Viewer::reset);
        switch (error) {
        case 0:
            viewer->open(f.path(QStringLiteral("gone.cbz")), -1);
            break;
        case 1: {
            const QString fake = f.path(QStringLiteral("fake.cbz"));
            QVERIFY(ViewerFixtures::writeFile(fake, QByteArray(4000, 'z')));
            viewer->open(fake, -1);
            break;
        }
        default:
            // Signals are public, so the test can send this one itself. The row's text is both
            // what is sent and what the box must show unchanged.
            emit viewer->pageBuffer()->crcError(text);
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 10000);
        QCOMPARE(boxes.boxes().at(0).title, title);
        QCOMPARE(boxes.boxes().at(0).text, text);
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(viewer->isShowingPage(), stillOpen);
        if (!stillOpen) {
            QCOMPARE(viewer->messageText(), QStringLiteral("Press 'O' to open a comic."));
            QVERIFY(!reset.isEmpty());
        }
        // A second box for the same error might come late, so the count is taken again after 100
        // ms.
        QTest::qWait(100);
        QCOMPARE(boxes.boxes().size(), 1);
    }

    void fittingTheShownPage_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("label");
        // The expected sizes follow from a view of 400x300. By width, 400 / 600 * 900 = 600; by
        // height, 300 / 900 * 600 = 200.
        QTest::newRow("width") << 1 << true << QSize(600, 900) << QSize(400, 600);
        QTest::newRow("height") << 2 << true << QSize(600, 900) << QSize(200, 300);
        QTest::newRow("full size") << 3 << true << QSize(600, 900) << QSize(600, 900);
        QTest::newRow("page") << 4 << true << QSize(600, 900) << QSize(200, 300);
        QTest::newRow("width, small page kept") << 1 << false << QSize(100, 150) << QSize(100, 150);
        // 300 / 150 = 2 doubles the page although enlarging is off, since fitting the whole page
        // does not heed that setting.
        QTest::newRow("page, small page enlarged") << 4 << false << QSize(100, 150) << QSize(200, 300);
    }
    void fittingTheShownPage()
    {
        QFETCH(int, fitMode);
        QFETCH(bool, enlarge);
        QFETCH(QSize, page);
        QFETCH(QSize, label);
        f.settings()->setValue(QStringLiteral("FITMODE"), fitMode);
        f.settings()->setValue(QStringLiteral("ENLARGE_IMAGES"), enlarge);
        Viewer *viewer = f.newViewer();
        // The page size is part of the file name, for example fit600x900.cbz, so rows with
        // different pages do not share an archive.
        QVERIFY(f.openAndWait(viewer,
                            f.comic(QStringLiteral("fit%1x%2.cbz").arg(page.width()).arg(page.height()), 2, page)));
        QCOMPARE(viewer->pageLabel()->size(), label);
        // Label and pixmap agree in size at ratio 1, so the page was scaled to the target and is
        // not stretched by the label.
        QCOMPARE(viewer->pageLabel()->pixmap().size(), label);
        QCOMPARE(viewer->pageLabel()->pixmap().devicePixelRatio(), 1.0);
    }

    void zoom()
    {
        f.settings()->setValue(QStringLiteral("FITMODE"), 4);
        Viewer *viewer = f.newViewer();
        QSignalSpy zoomed(viewer, &Viewer::zoomUpdated);
        // The limits hold without a comic too, and the signal carries the clamped 30, not the 20
        // asked for.
        viewer->setZoomFactor(20);
        QCOMPARE(viewer->getZoomFactor(), 30);
        QCOMPARE(zoomed.last().at(0).toInt(), 30);
        viewer->setZoomFactor(600);
        QCOMPARE(viewer->getZoomFactor(), 500);
        // Back to 100, so that the page opened next has its plain fitted size of 200x300 as the
        // base for the sums below.
        viewer->setZoomFactor(100);

        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("three.cbz"), 3)));
        QCOMPARE(viewer->pageLabel()->size(), QSize(200, 300));
        zoomed.clear();
        viewer->increaseZoomFactor();
        viewer->increaseZoomFactor();
        // One step is 10, so two steps from 100 give 120, and 200x300 becomes 240x360.
        QCOMPARE(viewer->getZoomFactor(), 120);
        QCOMPARE(zoomed.size(), 2);
        // At once the shown pixmap is stretched; once the zoom rests it is
        // made anew at the final size.
        QCOMPARE(viewer->pageLabel()->size(), QSize(240, 360));
        QCOMPARE(viewer->pageLabel()->pixmap().size(), QSize(200, 300));
        QTRY_COMPARE(viewer->pageLabel()->pixmap().size(), QSize(240, 360));

        viewer->updateZoomRatio(500);
        // 510 lies over the upper limit and must leave the factor at 500.
        viewer->updateZoomRatio(510);
        QCOMPARE(viewer->getZoomFactor(), 500);
        zoomed.clear();
        viewer->increaseZoomFactor();
        // At the limit a further step changes nothing and therefore sends no signal.
        QCOMPARE(zoomed.size(), 0);
        // Five times the fitted 200x300.
        QTRY_COMPARE(viewer->pageLabel()->pixmap().size(), QSize(1000, 1500));
    }

    // Going back shows the bottom of the previous page, going on the top.
    void scrollPositionAfterATurn()
    {
        f.settings()->setValue(QStringLiteral("FITMODE"), 1);
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("five.cbz"), 5)));
        QScrollBar *bar = viewer->verticalScrollBar();
        // Without a scroll range the minimum and maximum would be equal, and the comparisons below
        // would pass whatever the viewer did.
        QVERIFY(bar->maximum() > 0);
        viewer->next();
        QVERIFY(f.waitForPage(viewer, 1));
        QCOMPARE(bar->value(), bar->minimum());
        viewer->prev();
        QVERIFY(f.waitForPage(viewer, 0));
        QCOMPARE(bar->value(), bar->maximum());
        // The bar stands at the bottom after prev(), so finding it at the top afterwards is the
        // work of the jump.
        viewer->goTo(3);
        QVERIFY(f.waitForPage(viewer, 3));
        QCOMPARE(bar->value(), bar->minimum());
        // Going back puts the bar at the bottom again, so the check after goToLastPage() cannot
        // pass on a position left over from goTo(3).
        viewer->prev();
        QVERIFY(f.waitForPage(viewer, 2));
        viewer->goToLastPage();
        QVERIFY(f.waitForPage(viewer, 4));
        QCOMPARE(bar->value(), bar->minimum());
        viewer->goToFirstPage();
        QVERIFY(f.waitForPage(viewer, 0));
    }

    // Double page composes two pages side by side; manga swaps left and
    // right; neither changes the settings when not asked to.
    void displayModes()
    {
        // Full size keeps the view's size out of the sums: two pages of 600x900 side by side must
        // give exactly 1200x900. With COVER_IS_SP off, the first page is paired as well, hence the
        // indices 0 and 1.
        f.settings()->setValue(QStringLiteral("FITMODE"), 3);
        f.settings()->setValue(QStringLiteral("COVER_IS_SP"), false);
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("six.cbz"), 6)));
        QCOMPARE(viewer->pageLabel()->size(), QSize(600, 900));
        viewer->doublePageSwitch();
        QVERIFY(f.settings()->value(QStringLiteral("DOUBLE_PAGE")).toBool());
        viewer->onImageOptionsChanged();
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pageLabel()->size(), QSize(1200, 900), 10000);
        QCOMPARE(viewer->visiblePageIndices(), (QList<int> { 0, 1 }));
        const QImage spread = viewer->pageLabel()->pixmap().toImage();
        // x = 300 is the middle of the left half (0 to 599); in manga order the same colour is
        // looked for at x = 900, the middle of the right half.
        QCOMPARE(spread.pixelColor(300, 200).rgb(), ViewerFixtures::pageColour(0).rgb());

        viewer->setMangaWithoutStoringSetting(true);
        QVERIFY(viewer->getIsMangaMode());
        // The key may be absent or false; both mean that the mode was changed in the viewer alone.
        QVERIFY(!f.settings()->contains(QStringLiteral("DOUBLE_MANGA_PAGE"))
                || !f.settings()->value(QStringLiteral("DOUBLE_MANGA_PAGE")).toBool());
        viewer->updatePage();
        QCOMPARE(viewer->pageLabel()->pixmap().toImage().pixelColor(900, 200).rgb(), ViewerFixtures::pageColour(0).rgb());
        // In manga order the left-hand turn goes forward.
        viewer->left();
        // A turn moves by a whole spread, from pages 0 and 1 to the one starting at 2.
        QVERIFY(f.waitForPage(viewer, 2));
        viewer->right();
        QVERIFY(f.waitForPage(viewer, 0));
        viewer->doubleMangaPageSwitch();
        // The switch goes by the viewer's current mode, not by the stored setting. The setting was
        // not true at this point, so flipping it would have turned manga on.
        QVERIFY(!viewer->getIsMangaMode());
        QCOMPARE(f.settings()->value(QStringLiteral("DOUBLE_MANGA_PAGE")).toBool(), false);
        viewer->doublePageSwitch();
        QVERIFY(!f.settings()->value(QStringLiteral("DOUBLE_PAGE")).toBool());
    }

    void readingState_data()
    {
        QTest::addColumn<bool>("doublePage");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("currentPage");
        // The record counts from 1, so index 6 is stored as 7.
        QTest::newRow("single page") << false << 6 << 7;
        QTest::newRow("last single page") << false << 19 << 20;
        // A spread is recorded by its first page, as in the row below (index 16 gives 17), except
        // when it holds the comic's last page. Then that last page is stored, 20 and not 19, so
        // the comic counts as read to the end.
        QTest::newRow("double 19-20 of 20") << true << 18 << 20;
        QTest::newRow("double 17-18 of 20") << true << 16 << 17;
    }
    void readingState()
    {
        QFETCH(bool, doublePage);
        QFETCH(int, page);
        QFETCH(int, currentPage);
        // With the cover paired, spreads start at even indices, which makes 16 and 18 the first
        // pages of theirs.
        f.settings()->setValue(QStringLiteral("COVER_IS_SP"), false);
        f.settings()->setValue(QStringLiteral("DOUBLE_PAGE"), doublePage);
        Viewer *viewer = f.newViewer();
        QCOMPARE(viewer->isDoublePage(), doublePage);
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("twenty.cbz"), 20, QSize(60, 90)), page));
        // Which number is recorded depends on whether two pages are shown together, so the record
        // waits until the buffer reports a pair.
        if (doublePage)
            QTRY_VERIFY_WITH_TIMEOUT(viewer->pageBuffer()->currentPageIsDoublePage(), 10000);
        ComicDB record;
        viewer->updateComicReadingState(record);
        QCOMPARE(record.info.currentPage, currentPage);
    }

    void readingStateBookmarks()
    {
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("twenty.cbz"), 20, QSize(60, 90)), 9));
        ComicDB record;
        // Starting values that differ from the pages marked below show which fields are written: 4
        // must be replaced, 5 must survive.
        record.info.bookmark2 = 4;
        record.info.bookmark3 = 5;
        viewer->setBookmark(true);
        viewer->goTo(3);
        QVERIFY(f.waitForPage(viewer, 3));
        viewer->setBookmark(true);
        viewer->updateComicReadingState(record);
        // Ascending; a missing third leaves the record's field alone.
        QCOMPARE(record.info.bookmark1, 3);
        QCOMPARE(record.info.bookmark2, 9);
        QCOMPARE(record.info.bookmark3, 5);

        // The bookmarks are set in the order 9, 3, 12, 1. Page 9 is neither the lowest nor the
        // highest, so its loss shows that age decides and not the page number.
        viewer->goTo(12);
        QVERIFY(f.waitForPage(viewer, 12));
        viewer->setBookmark(true);
        viewer->goTo(1);
        QVERIFY(f.waitForPage(viewer, 1));
        viewer->setBookmark(true);
        viewer->updateComicReadingState(record);
        // A fourth bookmark drops the oldest (9).
        QCOMPARE(record.info.bookmark1, 1);
        QCOMPARE(record.info.bookmark2, 3);
        QCOMPARE(record.info.bookmark3, 12);
        // Bookmarks keep the index counted from 0 while currentPage counts from 1, so being on
        // index 1 gives bookmark 1 but current page 2.
        QCOMPARE(record.info.currentPage, 2);
    }

    void readingStateImageAdjustments_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<int>("result");
        // In a record -1 means not set. A neutral setting leaves it so, but replaces a value
        // stored earlier, as the third row shows; otherwise an old adjustment could not be taken
        // back.
        QTest::newRow("neutral keeps not set") << 0 << -1 << -1;
        QTest::newRow("setting over not set") << 10 << -1 << 10;
        QTest::newRow("neutral over a value") << 0 << 5 << 0;
        QTest::newRow("setting over a value") << 20 << 5 << 20;
    }
    void readingStateImageAdjustments()
    {
        QFETCH(int, setting);
        QFETCH(int, recorded);
        QFETCH(int, result);
        Viewer *viewer = f.newViewer();
        QVERIFY(f.openAndWait(viewer, f.comic(QStringLiteral("three.cbz"), 3)));
        // Changed after the comic was opened, so the record has to follow the settings as they are
        // when it is updated.
        f.settings()->setValue(QStringLiteral("BRIGHTNESS"), setting);
        // Neutral is 100 for contrast and gamma but 0 for brightness. The contrast record
        // therefore stays at -1, while the missing GAMMA key counts as 100 and replaces the
        // recorded 90.
        f.settings()->setValue(QStringLiteral("CONTRAST"), 100);
        f.settings()->remove(QStringLiteral("GAMMA"));
        f.settings()->sync();
        ComicDB record;
        record.info.brightness = recorded;
        record.info.contrast = -1;
        record.info.gamma = 90;
        viewer->updateComicReadingState(record);
        QCOMPARE(record.info.brightness, result);
        QCOMPARE(record.info.contrast, -1);
        QCOMPARE(record.info.gamma, 100);
    }

    // Without a comic the comic's operations do nothing.
    void withoutAComic()
    {
        Viewer *viewer = f.newViewer();
        ComicDB record;
        // A value set by hand, so that any write to the record would show.
        record.info.currentPage = 4;
        viewer->next();
        viewer->prev();
        viewer->goToLastPage();
        viewer->setBookmark(true);
        viewer->save();
        viewer->updateComicReadingState(record);
        QCOMPARE(record.info.currentPage, 4);
        QVERIFY(viewer->visiblePageIndices().isEmpty());
        QCOMPARE(viewer->messageText(), QStringLiteral("Press 'O' to open a comic."));
    }

    void background()
    {
        Viewer *viewer = f.newViewer();
        const QColor themeColour = viewer->palette().color(viewer->backgroundRole());
        QVERIFY(themeColour.isValid());
        f.settings()->setValue(QStringLiteral("BACKGROUND_COLOR_10"), QColor(Qt::darkGreen));
        // The stored colour is taken up when the options are updated; updateBackgroundColor()
        // below then applies a colour directly, over the stored one.
        viewer->updateOptions();
        QCOMPARE(viewer->palette().color(viewer->backgroundRole()), QColor(Qt::darkGreen));
        viewer->updateBackgroundColor(Qt::blue);
        QCOMPARE(viewer->palette().color(viewer->backgroundRole()), QColor(Qt::blue));
        // Only the beginning is compared, which leaves open the renderer named after it.
        QVERIFY(viewer->renderingInformation().startsWith(QStringLiteral("\nRENDERING INFORMATION\nReader renderer: ")));
    }
};

// The test class is declared in this source file, so its moc output has to be included below for
// the program to link.
QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
