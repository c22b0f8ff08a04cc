/*
 * Drives Render through page turns, loads, rotations, filters and teardown, then checks which
 * pages were decoded, which signals came out and which pixels sit in the buffer. Many tests hand
 * pages over one at a time through a ScriptedComic, so the order of arrival is under their
 * control. Others write a small cbz into a temporary folder and load it by path, waiting on
 * signals with a timeout. RenderTestAccess shows the decode threads and their serials, which tell
 * a fresh decode from one kept from before. The settings file is shared by the tests and removed
 * before each of them.
 */
#include "renderfixtures.h"
#include "scriptedcomic.h"

#include "db/comicdb.h"

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace RenderFixtures;

namespace {

// Gives the render a comic that produces nothing until the test tells it to. The tests keep the
// raw pointer only to script it and never delete it themselves.
ScriptedComic *scripted(Render &render)
{
    auto *comic = new ScriptedComic();
    render.setComic(comic);
    return comic;
}

// The process's threads other than the shared pool's, which outlive their
// work on purpose.
int threadCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // Linux cuts a thread's name to 15 characters, and this prefix is exactly 15 long, so it
        // still matches in full. A thread that ended after the folder was listed fails to open and
        // is not counted.
        if (name.open(QIODevice::ReadOnly) && !name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// The newest decode of the window around a page.
quint64 newestSerial(const Render &render, int around)
{
    // Stays 0 when no page within four of the given one has a thread. Serials grow with each
    // decode asked for, so a caller can keep this number and later recognise newer decodes by a
    // larger serial.
    quint64 newest = 0;
    for (int page = around - 4; page <= around + 4; ++page) {
        if (const PageRender *thread = RenderTestAccess::thread(render, page))
            newest = std::max(newest, thread->serial());
    }
    return newest;
}

// A missing image gives -1, which no red channel can hold, so comparing the result with a page
// number fails instead of passing by chance on page 0. The comparisons rely on numbered page n
// being painted with red n.
int redAt(const QImage *image)
{
    return image ? qRed(image->pixel(image->width() / 2, image->height() / 2)) : -1;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The init and cleanup slots run around every row, so rows do not inherit each
// other's settings file.
class TestRender : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and deletes its contents with it, so an archive stays
    // readable for as long as a Render in a test may be extracting from it.
    QTemporaryDir dir;

    // Stops the whole program when the archive cannot be written, since a load failing for that
    // reason would look like a fault of the Render under test.
    QString cbz(const QString &name, const QList<QByteArray> &pages)
    {
        const QString path = dir.filePath(name);
        if (!writeCbz(path, pages))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        useViewerSettingsLocation();
        // Zero turns off Qt's cap on the memory one decoded image may take. The 8000 by 12000 page
        // of largePageDecodes has 96 million pixels, about 384 MB at four bytes each.
        QImageReader::setAllocationLimit(0);
    }
    void init() { QFile::remove(settingsPath()); }
    // Objects released with deleteLater go only when their event is delivered. Sending those
    // events here frees them before the next test instead of during it.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The current page first and raised, then its neighbours nearest first:
    // +1, -1, +2, -2 ... +4, -4.
    void decodeRequestOrder()
    {
        Render render;
        ScriptedComic *comic = scripted(render);
        comic->openWith(numberedPages(20), 0);
        // Finishes the window of page 0, pages 0 to 4, before the jump. The window of page 10 is 6
        // to 14 and shares none of them, so all nine pages need a new decode.
        settle(render);
        // Held across goTo so that the decodes it starts are still there to be inspected, with
        // their serials and priorities, when the loop below looks at them.
        QMutexLocker hold(&RenderTestAccess::decodeMutex(render));
        render.goTo(10);
        const QList<int> order { 10, 11, 9, 12, 8, 13, 7, 14, 6 };
        // Each serial must be larger than the one before it in the list, which proves the order of
        // the requests without watching the threads run.
        quint64 previous = 0;
        for (const int page : order) {
            const PageRender *thread = RenderTestAccess::thread(render, page);
            QVERIFY2(thread, qPrintable(QString::number(page)));
            QCOMPARE(thread->getPageIndex(), page);
            QVERIFY2(thread->serial() > previous, qPrintable(QString::number(page)));
            previous = thread->serial();
        }
        QCOMPARE(RenderTestAccess::thread(render, 10)->priority(), QThread::TimeCriticalPriority);
        QVERIFY(RenderTestAccess::thread(render, 11)->priority() != QThread::TimeCriticalPriority);
        // Has to come before settle, which waits for decodes that need this mutex.
        hold.unlock();
        settle(render);
        QCOMPARE(RenderTestAccess::decodedCount(render), 9);
    }

    // The window is the target page and four on each side, cut to pages 0 to 29. The third column
    // counts pages of the new window that the old one lacked, the fourth the size of the new
    // window. From 10 to 18 the windows are 6 to 14 and 14 to 22: only page 14 is shared, so eight
    // decodes start and nine images are held. From 0 to 1 the window grows from 0 to 4 into 0 to
    // 5, giving one and six.
    void windowShift_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("newDecodes");
        QTest::addColumn<int>("decodedAfter");
        QTest::newRow("forward by one keeps eight") << 10 << 11 << 1 << 9;
        QTest::newRow("back by one keeps eight") << 10 << 9 << 1 << 9;
        QTest::newRow("forward by eight keeps one") << 10 << 18 << 8 << 9;
        QTest::newRow("forward by nine keeps none") << 10 << 19 << 9 << 9;
        QTest::newRow("back by twelve keeps none") << 20 << 8 << 9 << 9;
        QTest::newRow("off the first page") << 0 << 1 << 1 << 6;
        QTest::newRow("onto the first page") << 1 << 0 << 0 << 5;
        QTest::newRow("onto the last page") << 28 << 29 << 0 << 5;
        QTest::newRow("back from the last page") << 29 << 28 << 1 << 6;
    }
    void windowShift()
    {
        QFETCH(int, start);
        QFETCH(int, target);
        QFETCH(int, newDecodes);
        QFETCH(int, decodedAfter);
        Render render;
        ScriptedComic *comic = scripted(render);
        comic->openWith(numberedPages(30), start);
        settle(render);
        // Taken once the first window has settled, so a larger serial afterwards can only belong
        // to a decode that the jump started.
        const quint64 before = newestSerial(render, start);
        render.goTo(target);
        settle(render);
        // A page kept from the old window either has no thread now or one with an old serial, and
        // neither adds to the count.
        int started = 0;
        for (int page = target - 4; page <= target + 4; ++page) {
            const PageRender *thread = RenderTestAccess::thread(render, page);
            started += thread && thread->serial() > before ? 1 : 0;
        }
        QCOMPARE(started, newDecodes);
        QCOMPARE(RenderTestAccess::decodedCount(render), decodedAfter);
        // Every page sits in its own slot.
        for (int page = target - 4; page <= target + 4; ++page) {
            if (page < 0 || page >= 30)
                continue;
            QCOMPARE(redAt(render.bufferedImage(page)), page);
        }
        // The pages just outside the window must have been let go. Going from 10 to 9, page 14 was
        // held by the old window 6 to 14 and lies outside the new one, 5 to 13.
        QVERIFY(!render.bufferedImage(target + 5));
        QVERIFY(!render.bufferedImage(target - 5));
    }

    void pagesBeforeTheCountAreDropped()
    {
        Render render;
        ScriptedComic *comic = scripted(render);
        QSignalSpy rendered(&render, &Render::pageRendered);
        // The order of these calls is the test. Pages 0 and 1 arrive while the number of pages is
        // still unannounced and must leave no decode behind; page 2 arrives after the announcement
        // and is the only one rendered.
        comic->prepare(3);
        comic->deliver(0, numberedPage(0));
        comic->deliver(1, numberedPage(1));
        comic->announceCount(3);
        comic->deliver(2, numberedPage(2));
        settle(render);
        QCOMPARE(rendered.count(), 1);
        QCOMPARE(rendered.first().first().toInt(), 2);
        QVERIFY(!RenderTestAccess::decoded(render, 0));
        QVERIFY(!RenderTestAccess::decoded(render, 1));
        QVERIFY(RenderTestAccess::decoded(render, 2));
    }

    void endsOfTheComic()
    {
        Render render;
        ScriptedComic *comic = scripted(render);
        comic->openWith(numberedPages(3), 2);
        settle(render);
        // The spies start after the comic has opened and settled, so signals from opening it are
        // not in the counts below.
        QSignalSpy last(&render, &Render::isLast);
        QSignalSpy cover(&render, &Render::isCover);
        QSignalSpy changed(&render, &Render::pageChanged);
        render.nextPage();
        QCOMPARE(last.count(), 1);
        QCOMPARE(render.getIndex(), 2);
        QCOMPARE(changed.count(), 0);
        render.previousPage();
        render.previousPage();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(render.getIndex(), 0);
        // Arriving on the first page is not announced as the cover. The signal comes only from the
        // further step back, which leaves the page where it is.
        QCOMPARE(cover.count(), 0);
        render.previousPage();
        QCOMPARE(cover.count(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(RenderTestAccess::currentPage(render), 0);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("1/3"));
    }

    void goToTheCurrentPageDoesNothing()
    {
        Render render;
        ScriptedComic *comic = scripted(render);
        comic->openWith(numberedPages(10), 4);
        settle(render);
        QSignalSpy changed(&render, &Render::pageChanged);
        QSignalSpy rendered(&render, &Render::pageRendered);
        QSignalSpy ready(&render, &Render::currentPageReady);
        QSignalSpy processing(&render, &Render::processingPage);
        render.goTo(4);
        settle(render);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals was sent.
        QCOMPARE(changed.count() + rendered.count() + ready.count() + processing.count(), 0);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("5/10"));
    }

    void goToOutsideTheComicIsIgnored_data()
    {
        // Valid indexes run from 0 to one less than the number of pages, so 5 is the first one
        // outside a comic of five. A row with 0 pages leaves the Render without any comic.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("index");
        QTest::newRow("past the end") << 5 << 5;
        QTest::newRow("far past the end") << 5 << 100;
        QTest::newRow("before the start") << 5 << -1;
        QTest::newRow("no comic yet") << 0 << 3;
    }
    void goToOutsideTheComicIsIgnored()
    {
        QFETCH(int, pages);
        QFETCH(int, index);
        Render render;
        if (pages > 0) {
            ScriptedComic *comic = scripted(render);
            comic->openWith(numberedPages(pages), 1);
            settle(render);
        }
        const int before = RenderTestAccess::currentPage(render);
        QSignalSpy changed(&render, &Render::pageChanged);
        QSignalSpy processing(&render, &Render::processingPage);
        render.goTo(index);
        settle(render);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(processing.count(), 0);
        QCOMPARE(RenderTestAccess::currentPage(render), before);
        QCOMPARE(render.getIndex(), pages > 0 ? 1 : 0);
    }

    void rotationSteps()
    {
        Render render;
        QList<int> right;
        for (int i = 0; i < 4; ++i) {
            render.rotateRight();
            right.append(render.getRotation());
        }
        // The angle wraps after a full turn: the fourth right turn gives 0, not 360, and a left
        // turn from 0 gives 270, not -90.
        QCOMPARE(right, QList<int>({ 90, 180, 270, 0 }));
        render.rotateLeft();
        QCOMPARE(render.getRotation(), 270);
        render.rotateLeft();
        QCOMPARE(render.getRotation(), 180);
    }

    // A page red on its left half and blue on its right, turned.
    void rotatedPixels_data()
    {
        // The points lie in the middle of each half after turning. A right turn moves (x, y) of
        // the 40 by 20 page to (19 - y, x), so red at (10, 10) goes to (9, 10) and blue at (30,
        // 10) to (9, 30): red on top, blue below.
        QTest::addColumn<int>("rightTurns");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("blueAt");
        QTest::newRow("0") << 0 << QSize(40, 20) << QPoint(10, 10) << QPoint(30, 10);
        QTest::newRow("90") << 1 << QSize(20, 40) << QPoint(10, 10) << QPoint(10, 30);
        QTest::newRow("180") << 2 << QSize(40, 20) << QPoint(30, 10) << QPoint(10, 10);
        QTest::newRow("270") << 3 << QSize(20, 40) << QPoint(10, 30) << QPoint(10, 10);
    }
    void rotatedPixels()
    {
        QFETCH(int, rightTurns);
        QFETCH(QSize, size);
        // This local variable hides the redAt function for the rest of the test.
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        QImage page(40, 20, QImage::Format_RGB32);
        page.fill(Qt::blue);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                page.setPixel(x, y, qRgb(255, 0, 0));
        Render render;
        // The turns come before the comic is set, so the page is checked with a rotation that was
        // already in force when it was decoded.
        for (int i = 0; i < rightTurns; ++i)
            render.rotateRight();
        ScriptedComic *comic = scripted(render);
        comic->openWith({ encoded(page) }, 0);
        settle(render);
        const QPixmap pixmap = render.getCurrentPage();
        const QImage image = pixmap.toImage();
        QCOMPARE(image.size(), size);
        QCOMPARE(QColor(image.pixel(redAt)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(blueAt)), QColor(Qt::blue));
    }

    // A record's brightness of -1 means it carries no adjustment, and the plain open does not use
    // that column. The expected values fit a brightness that adds its percentage of 255 to grey
    // 100: 20 adds 51 and gives 151, 50 adds 127.5 and gives 227 once the fraction is dropped.
    void filtersOfARecordAndOfThePlainOpen_data()
    {
        QTest::addColumn<bool>("fromLibrary");
        QTest::addColumn<int>("recordBrightness");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain open reads BRIGHTNESS") << false << -1 << 227;
        QTest::newRow("record without adjustments") << true << -1 << 100;
        QTest::newRow("record with brightness") << true << 20 << 151;
    }
    void filtersOfARecordAndOfThePlainOpen()
    {
        QFETCH(bool, fromLibrary);
        QFETCH(int, recordBrightness);
        QFETCH(int, expected);
        {
            // The inner block matters: QSettings writes its values out when it is destroyed, so
            // the file is complete before a Render is created.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("BRIGHTNESS"), 50);
            settings.setValue(QStringLiteral("CONTRAST"), 150);
            settings.setValue(QStringLiteral("GAMMA"), 50);
        }
        const QString path = cbz(QStringLiteral("grey.cbz"), { encoded(solid(QSize(30, 40), QColor(100, 100, 100))) });
        Render render;
        QSignalSpy ready(&render, &Render::currentPageReady);
        if (fromLibrary) {
            ComicDB record;
            record.info.brightness = recordBrightness;
            render.load(path, record);
        } else {
            // The setting's contrast and gamma would move grey 100 too: only
            // brightness is looked at here.
            render.updateFilters(-1, 100, 100);
            // The -1 passed just before leaves brightness to the settings file, which is why 227
            // is expected here and not 100.
            render.load(path, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 20000);
        QCOMPARE(redAt(render.bufferedImage(0)), expected);
    }

    void missingPathFailsOnce()
    {
        Render render;
        // The signal has two overloads, one without and one with a text. Each gets its own spy,
        // because a missing file must send the plain one once and the other not at all.
        QSignalSpy failed(&render, qOverload<>(&Render::errorOpening));
        QSignalSpy failedWithText(&render, qOverload<const QString &>(&Render::errorOpening));
        render.load(dir.filePath(QStringLiteral("nowhere.cbz")), 0);
        // Runs the event loop a little longer, so that a queued second failure would arrive and
        // spoil the count of 1.
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failedWithText.count(), 0);
        QVERIFY(!render.hasLoadedComic());
        QCOMPARE(render.numPages(), 0u);
        QVERIFY(!render.getBookmarks());
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("1/0"));
    }

    void truncatedPageIsReadyAndNull()
    {
        const QByteArray whole = numberedPage(1);
        // Forty bytes are too few for a whole page, so its decode yields no image. The intact
        // second page shows that the failure stays with the page it belongs to.
        const QString path = cbz(QStringLiteral("truncated.cbz"), { whole.left(40), whole });
        Render render;
        QSignalSpy ready(&render, &Render::currentPageReady);
        render.load(path, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 20000);
        const QPixmap pixmap = render.getCurrentPage();
        QVERIFY(pixmap.isNull());
        render.nextPage();
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 1, 20000);
        const QPixmap second = render.getCurrentPage();
        QCOMPARE(second.size(), QSize(20, 30));
    }

    // A current page that never comes is shown as unavailable, not as
    // loading for ever.
    void unextractedCurrentPageIsReported_data()
    {
        QTest::addColumn<bool>("reportedFailed");
        QTest::newRow("extraction failed") << true;
        QTest::newRow("never arrived") << false;
    }
    void unextractedCurrentPageIsReported()
    {
        QFETCH(bool, reportedFailed);
        Render render;
        ScriptedComic *comic = scripted(render);
        QSignalSpy ready(&render, &Render::currentPageReady);
        // The steps are made one by one instead of through openWith, because page 0, the current
        // one, has to stay missing while its neighbours arrive.
        comic->prepare(3);
        comic->announceCount(3);
        comic->open(0);
        comic->deliver(1, numberedPage(1));
        comic->deliver(2, numberedPage(2));
        settle(render);
        QCOMPARE(ready.count(), 0);
        if (reportedFailed)
            comic->fail(0);
        else
            comic->finish();
        settle(render);
        QCOMPARE(ready.count(), 1);
        const QPixmap pixmap = render.getCurrentPage();
        QVERIFY(pixmap.isNull());
        // Coming back to it later says the same at once.
        render.nextPage();
        settle(render);
        // Drops whatever the turn to page 1 announced, so the count below covers only the return
        // to page 0.
        ready.clear();
        render.previousPage();
        settle(render);
        QCOMPARE(ready.count(), 1);
    }

    void rawPageOnlyOnceArrived()
    {
        Render render;
        QVERIFY(render.getRawPage(0).isEmpty());
        ScriptedComic *comic = scripted(render);
        comic->prepare(3);
        comic->announceCount(3);
        QVERIFY(render.getRawPage(1).isEmpty());
        const QByteArray bytes = numberedPage(1);
        comic->deliver(1, bytes);
        QCOMPARE(render.getRawPage(1), bytes);
        QVERIFY(render.getRawPage(0).isEmpty());
        // With three pages, 3 is one past the last index. It must give empty bytes, as must -1.
        QVERIFY(render.getRawPage(3).isEmpty());
        QVERIFY(render.getRawPage(-1).isEmpty());
    }

    // Decodes of a comic that was replaced while they ran never announce a
    // page of the new one.
    void replacedComicsResultsAreDropped()
    {
        const QString slow = cbz(QStringLiteral("slow.cbz"), { encoded(solid(QSize(2500, 3000), Qt::red)),
                                                             numberedPage(1), numberedPage(2) });
        const QString quick = cbz(QStringLiteral("quick.cbz"), { encoded(solid(QSize(30, 40), Qt::blue)),
                                                               numberedPage(1) });
        Render render;
        // Some work per pixel keeps the slow page's decode running a while.
        render.updateFilters(30, 120, 100);
        QList<QColor> shown;
        // Records the colour on show at every announcement. A null pixmap is stored as an invalid
        // colour, so an announcement without an image would also break the final comparison.
        connect(&render, &Render::currentPageReady, this, [&render, &shown] {
            const QPixmap pixmap = render.getCurrentPage();
            shown.append(pixmap.isNull() ? QColor() : QColor(pixmap.toImage().pixel(1, 1)));
        });
        render.load(slow, 0);
        // Replacing the comic makes sense only once the slow page's decode has been started, so
        // the test waits for its thread to exist.
        QTRY_VERIFY_WITH_TIMEOUT(RenderTestAccess::thread(render, 0), 20000);
        // Back to neutral filters, so that the second comic's blue comes out exactly.
        render.updateFilters(0, 100, 100);
        render.load(quick, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        settle(render);
        // Leaves time for late signals of the first comic. The list must then hold a single blue:
        // a red entry or a second one fails the test.
        QTest::qWait(100);
        QCOMPARE(shown, QList<QColor>({ QColor(Qt::blue) }));
        QCOMPARE(render.numPages(), 2u);
    }

    void pageFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char *format : { "PNG", "JPEG", "WEBP", "TIFF", "BMP" })
            QTest::newRow(format) << QByteArray(format);
    }
    void pageFormats()
    {
        QFETCH(QByteArray, format);
        // A missing format plugin fails the row here, with the format's name, instead of as an
        // unexplained null image later. Qt lists the formats in lower case.
        QVERIFY2(QImageWriter::supportedImageFormats().contains(format.toLower()), format.constData());
        Render render;
        ScriptedComic *comic = scripted(render);
        comic->openWith({ encoded(solid(QSize(64, 48), QColor(0, 0, 255)), format.constData()) }, 0);
        settle(render);
        const QImage *image = render.bufferedImage(0);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(64, 48));
        // JPEG and WEBP may lose a little, so the blue of 255 only has to stay above 240.
        QVERIFY(qBlue(image->pixel(32, 24)) > 240);
    }

    void largePageDecodes()
    {
        QImage big(8000, 12000, QImage::Format_Grayscale8);
        big.fill(200);
        const QString path = cbz(QStringLiteral("large.cbz"), { encoded(big, "JPEG"), numberedPage(1) });
        // Releases the source picture's 96 MB before the page is decoded.
        big = QImage();
        Render render;
        QSignalSpy ready(&render, &Render::currentPageReady);
        render.load(path, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 120000);
        const QImage *image = render.bufferedImage(0);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(8000, 12000));
        QVERIFY(qAbs(qGray(image->pixel(4000, 6000)) - 200) <= 2);
    }

    // The buffer waits for every thread it started, the replaced comics'
    // extraction included, when it goes away at any moment.
    void destroyedWhileThreadsRun_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("right after the load") << 0;
        QTest::newRow("once the page count is known") << 1;
        QTest::newRow("once the first page is shown") << 2;
        QTest::newRow("after replacing the comic") << 3;
    }
    void destroyedWhileThreadsRun()
    {
        QFETCH(int, moment);
        QList<QByteArray> pages;
        // Many pages keep extraction and decoding busy, so the Render has work under way when it
        // is destroyed.
        for (int i = 0; i < 150; ++i)
            pages.append(encoded(solid(QSize(300, 400), QColor(i, 50, 50))));
        const QString path = cbz(QStringLiteral("many.cbz"), pages);
        // Counted before the Render exists, so the number at the end shows whether any thread
        // outlived it.
        const int threadsBefore = threadCount();
        {
            // The inner block sets the moment of destruction. The spies are declared after the
            // Render and so go first, while the object they watch is still alive.
            auto render = std::make_unique<Render>();
            QSignalSpy count(render.get(), qOverload<unsigned int>(&Render::numPages));
            QSignalSpy ready(render.get(), &Render::currentPageReady);
            render->load(path, 0);
            if (moment == 1)
                QTRY_VERIFY_WITH_TIMEOUT(count.count() > 0, 20000);
            if (moment == 2)
                QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 20000);
            if (moment == 3) {
                QTRY_VERIFY_WITH_TIMEOUT(count.count() > 0, 20000);
                render->load(path, 3);
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The threads have returned; the system lets their tasks go a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 5000);
    }
};

// Render hands out QPixmap, which needs a GUI application object, so the guiless variant would not
// do.
QTEST_MAIN(TestRender)
#include "tst_render.moc"
