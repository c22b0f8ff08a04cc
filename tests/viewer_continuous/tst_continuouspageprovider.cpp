/*
 * Puts a ContinuousPageProvider through page requests, arriving bytes, resets and closed comics,
 * and checks which pages it decodes, keeps, announces or drops. Strip joins a scripted comic, a
 * page buffer and the provider, so that bytes arrive only when a test delivers them. Decodes run
 * on the provider's pool and their results need the event loop, so tests settle before they look
 * at images. Ranges include both ends and count from 0, and every decode belongs to a generation
 * that resetDecodes ends. Where timing would decide the outcome, the pool is blocked or a result
 * is handed in directly.
 */
#include "continuousfixtures.h"

#include "imagefilters.h"
#include "pagerender.h"
#include "render.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ContinuousFixtures;
using namespace RenderFixtures;

namespace {

// Gives -1 for a missing image, which no red value can equal. The numbered pages carry their index
// in the red channel, so the result tells which page an image came from.
int redOf(const QImage *image)
{
    return image ? qRed(image->pixel(image->width() / 2, image->height() / 2)) : -1;
}

// Sorted because pool threads finish in no fixed order. Duplicates stay in the list, so a page
// announced twice makes a comparison fail.
QList<int> readyPages(const QSignalSpy &spy)
{
    QList<int> pages;
    for (const QList<QVariant> &call : spy)
        pages.append(call.at(0).toInt());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// A page buffer on a scripted comic whose pages the test delivers, and a
// provider on it with the comic's page count.
struct Strip
{
    Strip()
    {
        comic = new ScriptedComic();
        render.setComic(comic);
        provider.setPageBuffer(&render);
    }
    // Count and first page announced; no bytes yet.
    void open(int pages)
    {
        // The count is announced before the comic opens, and the provider gets the same count.
        // Events are run at the end so that anything queued by the opening is over before the test
        // goes on.
        comic->prepare(pages);
        comic->announceCount(pages);
        comic->open(0);
        provider.setPageCount(pages);
        provider.resetDecodes();
        QCoreApplication::processEvents();
    }
    void deliver(int page, const QByteArray &bytes)
    {
        // Running the events lets the arrival of the bytes reach the provider before the test
        // looks at it.
        comic->deliver(page, bytes);
        QCoreApplication::processEvents();
    }
    void deliverAll(const QList<QByteArray> &pages)
    {
        // Opening comes first, as it announces the count the deliveries belong to. The events run
        // once after the last page.
        open(int(pages.size()));
        for (int i = 0; i < pages.size(); ++i)
            comic->deliver(i, pages[i]);
        QCoreApplication::processEvents();
    }

    // Declared before the provider, so it is destroyed after it and the provider does not lose its
    // page buffer first.
    Render render;
    ScriptedComic *comic = nullptr;
    ContinuousPageProvider provider;
};

} // namespace

class TestContinuousPageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useViewerSettingsLocation(); }
    // Settings written by one test must not change how the next one decodes.
    void init() { QFile::remove(settingsPath()); }

    void requestsThatDoNothing()
    {
        // A provider without a page buffer ignores the request altogether: the range stays the
        // empty one, from 0 to -1.
        ContinuousPageProvider alone;
        alone.setPageCount(10);
        alone.requestPages(0, 3);
        QCOMPARE(alone.requestedLast(), -1);

        Strip strip;
        strip.deliverAll(numberedPages(10));
        // A range whose end lies before its start is ignored as well, although the bytes of all
        // ten pages are there.
        strip.provider.requestPages(5, 3);
        QCOMPARE(strip.provider.requestedFirst(), 0);
        QCOMPARE(strip.provider.requestedLast(), -1);
        QCOMPARE(strip.provider.pendingCount(), 0);

        strip.provider.setPageCount(0);
        strip.provider.requestPages(0, 3);
        QCOMPARE(strip.provider.pendingCount(), 0);
    }

    // Only the asked-for pages are decoded, clamped to the comic; each
    // announced once, with its own image.
    void decodesTheRequestedPages()
    {
        Strip strip;
        strip.deliverAll(numberedPages(20));
        QSignalSpy ready(&strip.provider, &ContinuousPageProvider::pageReady);
        strip.provider.requestPages(4, 6);
        // Decodes count as pending as soon as requestPages returns, before any event is run.
        QCOMPARE(strip.provider.pendingCount(), 3);
        QVERIFY(settle(strip.provider));
        QCOMPARE(readyPages(ready), (QList<int> { 4, 5, 6 }));
        QCOMPARE(strip.provider.decodedCount(), 3);
        for (int page = 4; page <= 6; ++page)
            QCOMPARE(redOf(strip.provider.imageForPage(page)), page);
        QVERIFY(!strip.provider.imageForPage(3));
        QVERIFY(!strip.provider.imageForPage(7));

        // Asking again decodes nothing twice.
        strip.provider.requestPages(4, 6);
        QCOMPARE(strip.provider.pendingCount(), 0);

        strip.provider.requestPages(17, 40);
        QCOMPARE(strip.provider.requestedFirst(), 17);
        // The request went up to 40, but the comic ends at page 19, so the range is cut there and
        // three pages remain.
        QCOMPARE(strip.provider.requestedLast(), 19);
        QVERIFY(settle(strip.provider));
        // The spy still holds the first three pages, and none of them was announced a second time.
        QCOMPARE(readyPages(ready), (QList<int> { 4, 5, 6, 17, 18, 19 }));
        // 4 .. 6 are more than two pages away from 17 .. 19.
        QCOMPARE(strip.provider.decodedCount(), 3);
    }

    void evictionKeepsTwoPagesAroundTheRange()
    {
        Strip strip;
        strip.deliverAll(numberedPages(20));
        strip.provider.requestPages(0, 12);
        QVERIFY(settle(strip.provider));
        QCOMPARE(strip.provider.decodedCount(), 13);
        strip.provider.requestPages(6, 8);
        // Checked without settling, since the request itself evicts. The range 6 to 8 with two
        // pages on either side is 4 to 10, so 7 of the 13 images stay.
        QCOMPARE(strip.provider.decodedCount(), 7);
        for (int page = 4; page <= 10; ++page)
            QVERIFY2(strip.provider.imageForPage(page), qPrintable(QString::number(page)));
    }

    void resultsOfTheRangeAndAround_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("kept");
        QTest::newRow("0, two above the range") << 0 << true;
        QTest::newRow("1, first") << 1 << true;
        QTest::newRow("3, last") << 3 << true;
        QTest::newRow("5, two below") << 5 << true;
        QTest::newRow("6, three below") << 6 << false;
        QTest::newRow("9, far below") << 9 << false;
    }
    void resultsOfTheRangeAndAround()
    {
        QFETCH(int, page);
        QFETCH(bool, kept);
        Strip strip;
        // No bytes are delivered, so the request starts no decode and the result handed in below
        // is the only one.
        strip.open(10);
        strip.provider.requestPages(1, 3);
        QSignalSpy ready(&strip.provider, &ContinuousPageProvider::pageReady);
        // The current generation is used so that only the distance from the range 1 to 3 decides:
        // up to page 5 a result is stored and announced, from page 6 on it is dropped without a
        // signal.
        ContinuousPageProviderTestAccess::finish(strip.provider, page, strip.provider.currentGeneration(),
                                                 solid(QSize(4, 4), Qt::red));
        QCOMPARE(strip.provider.imageForPage(page) != nullptr, kept);
        QCOMPARE(ready.size(), kept ? 1 : 0);
    }

    // A result of an older generation is dropped even when the page was
    // asked for again, and it does not end the new generation's decode.
    void staleResultsAreDropped()
    {
        Strip strip;
        strip.deliverAll(numberedPages(10));
        // Keeps the first decode waiting in the queue, so that the reset surely comes before its
        // result. Being declared after the strip, it also releases the threads first if a check
        // fails and the test returns early; the pool could not finish otherwise.
        PoolBlocker blocker(ContinuousPageProviderTestAccess::pool(strip.provider));
        strip.provider.requestPages(2, 2);
        const qint64 old = strip.provider.currentGeneration();
        strip.provider.resetDecodes();
        QCOMPARE(strip.provider.currentGeneration(), old + 1);
        QCOMPARE(strip.provider.pendingCount(), 0);
        strip.provider.requestPages(2, 2);
        QVERIFY(strip.provider.isPending(2));

        QSignalSpy ready(&strip.provider, &ContinuousPageProvider::pageReady);
        // The page is right and wanted, only the generation is old, so nothing else can be the
        // reason for dropping it.
        ContinuousPageProviderTestAccess::finish(strip.provider, 2, old, solid(QSize(4, 4), Qt::green));
        QVERIFY(!strip.provider.imageForPage(2));
        QCOMPARE(ready.size(), 0);
        // Were the old result to clear this mark, the page would look idle and a further request
        // could start a second decode.
        QVERIFY(strip.provider.isPending(2));

        blocker.release();
        QVERIFY(settle(strip.provider));
        // Whatever becomes of the first task once the pool runs, only the second one may announce
        // the page, with the real image and not the green one.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(redOf(strip.provider.imageForPage(2)), 2);
    }

    // Rotation set between a decode and its result: only images of the new
    // rotation are ever stored or announced.
    void rotationChangeMidDecode()
    {
        Strip strip;
        strip.deliverAll(numberedPages(8, QSize(20, 30)));
        QList<QSize> announced;
        // The size is read inside the signal, so this also requires the image to be stored before
        // the page is announced.
        connect(&strip.provider, &ContinuousPageProvider::pageReady, this,
                [&](int page) { announced.append(strip.provider.imageForPage(page)->size()); });
        strip.provider.requestPages(0, 7);
        // The setter returns whether the value changed and does not end the running decodes; that
        // takes the resetDecodes call below. Pages of 20x30 turned by 90 degrees must then come
        // out as 30x20.
        QVERIFY(strip.provider.setDecodeRotation(90));
        QVERIFY(!strip.provider.setDecodeRotation(90));
        strip.provider.resetDecodes();
        strip.provider.requestPages(0, 7);
        QVERIFY(settle(strip.provider));
        QCOMPARE(announced.size(), 8);
        for (const QSize &size : announced)
            QCOMPARE(size, QSize(30, 20));
    }

    // Bytes arriving inside the range start their decode at once; outside it
    // they are remembered for a later request.
    void rawBytesArriving()
    {
        Strip strip;
        strip.open(10);
        strip.provider.requestPages(2, 4);
        // The range is remembered although nothing can start yet, and that is what lets page 3
        // begin by itself when its bytes come.
        QCOMPARE(strip.provider.pendingCount(), 0);

        strip.deliver(3, numberedPage(3));
        // Delivering runs the event loop, so a quick decode may already be finished here; either
        // state is right.
        QVERIFY(strip.provider.isPending(3) || strip.provider.imageForPage(3));
        strip.deliver(8, numberedPage(8));
        QVERIFY(!strip.provider.isPending(8));
        QVERIFY(settle(strip.provider));
        QVERIFY(!strip.provider.imageForPage(8));

        strip.provider.requestPages(7, 9);
        // No second delivery was needed: the earlier arrival of page 8 is enough for the request
        // to start it at once.
        QVERIFY(strip.provider.isPending(8));
        QVERIFY(settle(strip.provider));
        QCOMPARE(redOf(strip.provider.imageForPage(8)), 8);
    }

    // The same steps as the page buffer: rotation, then the filters.
    void decodesLikeThePageBuffer()
    {
        Strip strip;
        const QByteArray bytes = encoded(solid(QSize(20, 30), QColor(80, 120, 160)));
        strip.deliverAll({ bytes, bytes });
        // As with the rotation, true means a change, and setting the same amounts again gives
        // false. The images only follow after the reset below.
        QVERIFY(strip.provider.setFilterAmounts(30, 150, 120));
        QVERIFY(!strip.provider.setFilterAmounts(30, 150, 120));
        QVERIFY(strip.provider.setDecodeRotation(270));
        strip.provider.resetDecodes();
        strip.provider.requestPages(0, 0);
        QVERIFY(settle(strip.provider));
        const QImage *image = strip.provider.imageForPage(0);
        QVERIFY(image);

        BrightnessFilter brightness(30);
        ContrastFilter contrast(150);
        GammaFilter gamma(120);
        // Built from the same bytes with the same rotation and amounts. The order of the filters
        // matters, as each works on the output of the one before.
        const QImage expected = PageRender::renderPage(bytes, 270, { &brightness, &contrast, &gamma });
        QCOMPARE(image->size(), QSize(30, 20));
        // Both sides are brought to one format, so that only the pixels are compared and not the
        // way they are stored.
        QCOMPARE(image->convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        // Without this the comparison would also pass if neither side applied any filter.
        QVERIFY(image->pixel(5, 5) != qRgb(80, 120, 160));
    }

    // A page whose bytes do not decode is failed for this generation: not
    // started again at every request, started again after a reset.
    void undecodablePageIsNotRetried()
    {
        Strip strip;
        strip.deliverAll({ numberedPage(0), QByteArray("not an image"), numberedPage(2) });
        QSignalSpy ready(&strip.provider, &ContinuousPageProvider::pageReady);
        strip.provider.requestPages(0, 2);
        QVERIFY(settle(strip.provider));
        // The broken page ends without an announcement, so a listener has to ask isPageFailed to
        // tell it from one still loading.
        QCOMPARE(readyPages(ready), (QList<int> { 0, 2 }));
        QVERIFY(strip.provider.isPageFailed(1));
        QVERIFY(!strip.provider.isPageFailed(0));

        strip.provider.requestPages(0, 2);
        QVERIFY(!strip.provider.isPending(1));
        QCOMPARE(strip.provider.pendingCount(), 0);

        // A reset forgets the failure, so the page gets one new attempt, which fails again as its
        // bytes are the same.
        strip.provider.resetDecodes();
        QVERIFY(!strip.provider.isPageFailed(1));
        strip.provider.requestPages(1, 1);
        QVERIFY(strip.provider.isPending(1));
        QVERIFY(settle(strip.provider));
        QVERIFY(strip.provider.isPageFailed(1));
    }

    // A new comic: nothing of the old one survives, its late results
    // included; pages without bytes of the new comic are not decoded.
    void clearedForANewComic()
    {
        Strip strip;
        strip.deliverAll(numberedPages(10));
        // Holds the decodes of the old comic back, so that their results can only come after
        // clearComic.
        PoolBlocker blocker(ContinuousPageProviderTestAccess::pool(strip.provider));
        strip.provider.requestPages(0, 3);
        const qint64 old = strip.provider.currentGeneration();
        strip.provider.clearComic();
        QCOMPARE(strip.provider.pageCount(), 0);
        QCOMPARE(strip.provider.requestedFirst(), 0);
        QCOMPARE(strip.provider.requestedLast(), -1);
        QCOMPARE(strip.provider.pendingCount(), 0);
        blocker.release();
        // Both steps are needed: the tasks must have ended and their queued results must have been
        // handled before the checks below can show that nothing got through.
        ContinuousPageProviderTestAccess::pool(strip.provider).waitForDone();
        QCoreApplication::processEvents();

        strip.provider.setPageCount(10);
        strip.provider.requestPages(0, 3);
        // The old comic's bytes are forgotten until the new comic sends its own.
        QCOMPARE(strip.provider.pendingCount(), 0);
        // Page 1 lies in the requested range, so only its old generation keeps it out.
        ContinuousPageProviderTestAccess::finish(strip.provider, 1, old, solid(QSize(4, 4), Qt::red));
        QVERIFY(!strip.provider.imageForPage(1));
    }

    // The comic closed and the provider destroyed while large pages decode:
    // the tasks work on copies, the results are dropped (AddressSanitizer
    // watches the memory).
    void closedMidDecode_data()
    {
        QTest::addColumn<bool>("destroyProvider");
        QTest::newRow("comic closed") << false;
        QTest::newRow("provider destroyed") << true;
    }
    void closedMidDecode()
    {
        QFETCH(bool, destroyProvider);
        // Large and uneven, so that the decodes take long enough to be still running when the
        // comic or the provider goes away.
        QImage big(1600, 2400, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
        const QByteArray bytes = encoded(big, "JPG");

        // Held by pointers so that each can be destroyed at a chosen moment, which the fixed order
        // of Strip does not allow.
        auto render = std::make_unique<Render>();
        auto provider = std::make_unique<ContinuousPageProvider>();
        auto *comic = new ScriptedComic();
        render->setComic(comic);
        provider->setPageBuffer(render.get());
        comic->openWith(QList<QByteArray>(6, bytes), 0);
        QCoreApplication::processEvents();
        provider->setPageCount(6);
        provider->resetDecodes();
        QSignalSpy ready(provider.get(), &ContinuousPageProvider::pageReady);
        provider->requestPages(0, 5);
        QVERIFY(provider->pendingCount() > 0);

        if (destroyProvider) {
            // The provider goes while tasks may still be running, and the page buffer after it.
            // There is nothing left to compare: the case passes if no late result touches freed
            // memory.
            provider.reset();
            render.reset();
            QCoreApplication::processEvents();
            return;
        }
        render.reset();
        // The provider notices by itself that its page buffer is gone and gives null, so it holds
        // no dangling pointer.
        QVERIFY(!provider->pageBuffer());
        provider->clearComic();
        QVERIFY(settle(*provider));
        // Results of the decodes begun before clearComic are neither announced nor stored, even
        // after the pool has run empty.
        QCOMPARE(ready.size(), 0);
        QCOMPARE(provider->decodedCount(), 0);
        // Without a page buffer nothing starts.
        provider->setPageCount(6);
        provider->requestPages(0, 5);
        QCOMPARE(provider->pendingCount(), 0);
    }
};

QTEST_MAIN(TestContinuousPageProvider)
#include "tst_continuouspageprovider.moc"
