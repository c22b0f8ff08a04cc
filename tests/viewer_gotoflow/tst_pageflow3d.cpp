// The go-to flow's 3D page flow on the Null graphics backend: which pages the
// loader decodes from their stored bytes, in which window around the centre
// and at which width, what a page that does not decode does, and the
// loader's hand-over and end.
#include "viewer_gotoflow/pageflowinspector.h"

#include "gotoflow/gotoflowwidget.h"
#include "support/windowwait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMap>
#include <QTest>

#include <memory>

namespace {

QByteArray pngBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Page k is 400 pixels wide and 400 + k high, so a slide's height tells
// which page it carries.
QByteArray pageBytes(int k)
{
    return pngBytes(QSize(400, 400 + k), QColor::fromHsv((k * 37) % 360, 200, 220));
}

// Records what the loader was asked for, as it is asked (a page that fails
// to decode may be done before the frame that asked for it ends), and what
// it handed back, as the frames see them.
class RecordingFlow : public TessaryPageFlow3D
{
public:
    QList<int> requests;
    QMap<int, QImage> results;

    RecordingFlow()
    {
        QObject::connect(imageLoader(), &ImageLoaderByteArray3D::requested, this, [this](int page) { requests << page; },
                         Qt::DirectConnection);
    }

    void updateImageData() override
    {
        ImageLoaderByteArray3D *thread = imageLoader();
        {
            QMutexLocker locker(&thread->mutex);
            if (!thread->working && thread->index >= 0 && !thread->result.isNull())
                results.insert(thread->index, thread->result);
        }
        TessaryPageFlow3D::updateImageData();
    }
};

bool showAndRender(TessaryFlow3D &flow)
{
    flow.resize(1280, 720);
    flow.show();
    return QTest::qWaitForWindowExposed(&flow, TestSupport::windowWaitMs)
        && QTest::qWaitFor([&] { return PageFlowInspector::initialized(static_cast<TessaryPageFlow3D &>(flow)); },
                           5000);
}

bool loaderIdle(TessaryPageFlow3D &flow)
{
    ImageLoaderByteArray3D *thread = flow.imageLoader();
    QMutexLocker locker(&thread->mutex);
    return !thread->working;
}

// Gives the frames time to hand over and take back whatever they would.
void settle(TessaryPageFlow3D &flow)
{
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(25);
        (void)QTest::qWaitFor([&] { return loaderIdle(flow); }, 2000);
    }
}

} // namespace

class TestPageFlow3D : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TESSARY_FLOW_RHI", "null"); }

    void loadWindow_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("centre");
        QTest::addColumn<bool>("decoded");

        QTest::newRow("level 1, 25 away") << 1 << 5 << false;
        QTest::newRow("level 1, 11 away") << 1 << 19 << false;
        QTest::newRow("level 1, 10 away") << 1 << 20 << true;
        QTest::newRow("level 0, 9 away") << 0 << 21 << false;
        QTest::newRow("level 0, 8 away") << 0 << 22 << true;
        QTest::newRow("level 2, 12 away") << 2 << 18 << true;
        QTest::newRow("level 3, 15 away") << 3 << 15 << false;
        QTest::newRow("level 3, 14 away") << 3 << 16 << true;
    }

    // Only page 30 has bytes; the centre decides whether it is decoded.
    void loadWindow()
    {
        QFETCH(int, level);
        QFETCH(int, centre);
        QFETCH(bool, decoded);

        RecordingFlow flow;
        flow.setPerformance(Performance(level));
        flow.setNumSlides(40);
        flow.setCenterIndexWithoutAnimation(centre);
        QVERIFY(showAndRender(flow));
        flow.setImageReady(30, pageBytes(30));
        QCOMPARE(PageFlowInspector::rawImages(flow).at(30), pageBytes(30));
        if (decoded) {
            QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(30), 10000);
            QVERIFY(qAbs(PageFlowInspector::slideHeight(flow, 30) - 430.0f / 400.0f) < 0.01f);
        } else {
            settle(flow);
            QVERIFY(!PageFlowInspector::loaded(flow).at(30));
            QVERIFY(!flow.requests.contains(30));
        }
    }

    // Bytes arriving while the page is out of reach are decoded once the
    // centre comes near.
    void storedPageDecodedWhenTheCentreComes()
    {
        RecordingFlow flow;
        flow.setPerformance(Performance::Medium);
        flow.setNumSlides(40);
        flow.setCenterIndexWithoutAnimation(5);
        QVERIFY(showAndRender(flow));
        flow.setImageReady(30, pageBytes(30));
        settle(flow);
        QVERIFY(!PageFlowInspector::loaded(flow).at(30));
        flow.setCenterIndexWithoutAnimation(20);
        flow.render();
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(30), 10000);
    }

    // A page that does not decode keeps the default cover, its neighbours
    // decode, and it is tried once more after the centre moves.
    void corruptPageAtTheCentre()
    {
        RecordingFlow flow;
        flow.setPerformance(Performance::Low);
        flow.setNumSlides(21);
        flow.setCenterIndexWithoutAnimation(10);
        QVERIFY(showAndRender(flow));
        for (int k = 0; k < 21; ++k)
            flow.setImageReady(k, k == 10 ? QByteArray(300, 'x') : pageBytes(k));
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(2) && PageFlowInspector::loaded(flow).at(18),
                                 20000);
        QVERIFY(!PageFlowInspector::loaded(flow).at(10));
        QVERIFY(PageFlowInspector::failedPages(flow).contains(10));
        QCOMPARE(flow.requests.count(10), 1);
        QCOMPARE(flow.requests.first(), 10);

        flow.showNext();
        // The retry itself, however many frames the move takes.
        QTRY_VERIFY_WITH_TIMEOUT(flow.requests.count(10) == 2, 30000);
        settle(flow);
        QVERIFY(!PageFlowInspector::loaded(flow).at(10));
        QVERIFY(PageFlowInspector::failedPages(flow).contains(10));
    }

    // From level 0 to 3 every page is decoded again, 320 wide, 14 a side.
    void performanceChangeReloads()
    {
        RecordingFlow flow;
        flow.setPerformance(Performance::Low);
        flow.setNumSlides(50);
        flow.setCenterIndexWithoutAnimation(20);
        QVERIFY(showAndRender(flow));
        for (int k = 0; k < 50; ++k)
            flow.setImageReady(k, pageBytes(k));
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(12) && PageFlowInspector::loaded(flow).at(28),
                                 20000);
        settle(flow);
        QVERIFY(!PageFlowInspector::loaded(flow).at(11));
        QCOMPARE(flow.results.value(20).width(), 128);

        flow.results.clear();
        flow.setPerformance(Performance::Ultra);
        QVERIFY(!PageFlowInspector::loaded(flow).at(20));
        // A reload starts the flow over at its first slide.
        flow.setCenterIndexWithoutAnimation(20);
        flow.render();
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(6) && PageFlowInspector::loaded(flow).at(34),
                                 30000);
        settle(flow);
        QVERIFY(!PageFlowInspector::loaded(flow).at(5));
        QVERIFY(!PageFlowInspector::loaded(flow).at(35));
        for (auto it = flow.results.cbegin(); it != flow.results.cend(); ++it)
            QCOMPARE(it.value().width(), 320);
        QCOMPARE(PageFlowInspector::rawImages(flow).at(40), pageBytes(40));
    }

    // A frame drawn between the hand-over and the thread's pick-up waits for
    // the thread instead of taking the empty result for a failed decode.
    void handOversWithFramesBetween()
    {
        TessaryPageFlow3D flow;
        flow.setPerformance(Performance::Low);
        QVERIFY(showAndRender(flow));
        const QByteArray bytes = pngBytes(QSize(40, 60), Qt::red);
        // Nine pages: the centre and the eight after it, all in the window.
        constexpr int pages = 9;
        int handOvers = 0;
        while (handOvers < 1000) {
            flow.setNumSlides(pages);
            for (int k = 0; k < pages; ++k)
                flow.setImageReady(k, bytes);
            for (int k = 0; k < pages; ++k) {
                QElapsedTimer waited;
                waited.start();
                while (!loaderIdle(flow) && waited.elapsed() < 5000)
                    QThread::yieldCurrentThread();
                QVERIFY(loaderIdle(flow));
                flow.updateImageData(); // takes the result, hands the next over
                flow.updateImageData(); // a frame before the thread picks it up
                QVERIFY2(PageFlowInspector::failedPages(flow).isEmpty(),
                         qPrintable(QStringLiteral("after %1 hand-overs").arg(handOvers)));
                ++handOvers;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).count(true) == pages, 10000);
    }

    // The loader ends with the go-to flow, also in the middle of a decode.
    void destroyedWhileDecoding()
    {
        auto widget = std::make_unique<GoToFlowWidget>();
        widget->show();
        TessaryPageFlow3D *flow = widget->pageFlow();
        QVERIFY(flow);
        QVERIFY(QTest::qWaitFor([&] { return PageFlowInspector::initialized(*flow); }, 5000));
        widget->setNumSlides(3);
        widget->setImageReady(0, pngBytes(QSize(5000, 5000), Qt::blue));
        QVERIFY(QTest::qWaitFor(
                [&] {
                    ImageLoaderByteArray3D *thread = flow->imageLoader();
                    QMutexLocker locker(&thread->mutex);
                    return thread->working && thread->index == 0;
                },
                5000));
        ImageLoaderByteArray3D *thread = flow->imageLoader();
        QVERIFY(thread->isRunning());
        widget.reset();
        // Nothing of the loader is left to report into the gone flow.
        QTest::qWait(50);
    }

    // Before the first frame the count is pending; decoding starts with the
    // pages whose bytes arrived.
    void pagesBeforeTheFirstFrame()
    {
        TessaryPageFlow3D flow;
        flow.setNumSlides(12);
        QCOMPARE(PageFlowInspector::pendingCount(flow), 12);
        flow.setImageReady(0, pageBytes(0));
        flow.setImageReady(3, pageBytes(3));
        flow.setImageReady(12, pageBytes(12)); // beyond the end: ignored
        QCOMPARE(PageFlowInspector::imagesReady(flow).count(true), 2);
        QVERIFY(showAndRender(flow));
        QCOMPARE(PageFlowInspector::slideCount(flow), 12);
        QTRY_VERIFY_WITH_TIMEOUT(PageFlowInspector::loaded(flow).at(0) && PageFlowInspector::loaded(flow).at(3),
                                 10000);
        QCOMPARE(PageFlowInspector::loaded(flow).count(true), 2);
    }
};

QTEST_MAIN(TestPageFlow3D)
#include "tst_pageflow3d.moc"
