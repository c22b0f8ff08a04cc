// The process's budget for pixels being decoded at once: shares that do not
// fit wait, one larger than the whole budget runs alone, and page decodes
// take their share.

#include "comic/pageimage.h"
#include "util/sharebudget.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

class TestDecodePixelBudget : public QObject
{
    Q_OBJECT

private slots:
    // The programs lift the reader's allocation limit, real pages being large.
    void initTestCase() { QImageReader::setAllocationLimit(0); }
    void sharesThatFitRunTogether();
    void aShareThatDoesNotFitWaits();
    void aShareLargerThanTheBudgetRunsAlone();
    void aLargeShareIsNotPassedBySmallOnes();
    void pageDecodesLargerThanTheBudgetRunOneAfterTheOther();
    void aHolderBringsItsPageDownWhilePoolThreadsWait_data();
    void aHolderBringsItsPageDownWhilePoolThreadsWait();
    void aPageBroughtDownInsideItsDecodeAveragesItsPixels();
};

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Above the size a decode brings down inside its share: left half red,
// right half columns of four black and four white pixels.
QImage halvesPage()
{
    QImage page(4200, 4200, QImage::Format_RGB32);
    page.fill(Qt::red);
    for (int y = 0; y < page.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = page.width() / 2; x < page.width(); ++x)
            line[x] = (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return page;
}

} // namespace

void TestDecodePixelBudget::sharesThatFitRunTogether()
{
    DecodePixelBudget budget(100);
    DecodePixelBudget::Share a = budget.take(40);
    DecodePixelBudget::Share b = budget.take(60);
    QCOMPARE(budget.inUse(), 100);
    QCOMPARE(budget.peakHolders(), 2);
    a.release();
    b = DecodePixelBudget::Share();
    QCOMPARE(budget.inUse(), 0);
}

void TestDecodePixelBudget::aShareThatDoesNotFitWaits()
{
    DecodePixelBudget budget(100);
    DecodePixelBudget::Share held = budget.take(70);
    std::atomic<bool> got { false };
    std::thread other([&] {
        DecodePixelBudget::Share share = budget.take(50);
        got.store(true);
    });
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 1, 10000);
    QVERIFY(!got.load());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(got.load(), 10000);
    other.join();
    QCOMPARE(budget.peakHolders(), 1);
    QCOMPARE(budget.inUse(), 0);
}

void TestDecodePixelBudget::aShareLargerThanTheBudgetRunsAlone()
{
    DecodePixelBudget budget(100);
    // Nothing else decodes: it goes at once, whatever its size.
    {
        DecodePixelBudget::Share alone = budget.take(1000);
        QCOMPARE(budget.inUse(), 1000);
    }
    DecodePixelBudget::Share small = budget.take(10);
    std::atomic<bool> got { false };
    std::thread large([&] {
        DecodePixelBudget::Share share = budget.take(1000);
        got.store(true);
    });
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 1, 10000);
    QVERIFY(!got.load());
    small.release();
    QTRY_VERIFY_WITH_TIMEOUT(got.load(), 10000);
    large.join();
    QCOMPARE(budget.peakHolders(), 1);
}

void TestDecodePixelBudget::aLargeShareIsNotPassedBySmallOnes()
{
    DecodePixelBudget budget(100);
    DecodePixelBudget::Share first = budget.take(60);
    std::atomic<bool> largeGot { false };
    std::atomic<bool> smallGot { false };
    std::thread large([&] {
        DecodePixelBudget::Share share = budget.take(90);
        largeGot.store(true);
    });
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 1, 10000);
    // Would fit beside the first, but comes after the large one.
    std::thread small([&] {
        DecodePixelBudget::Share share = budget.take(10);
        smallGot.store(true);
    });
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 2, 10000);
    QVERIFY(!smallGot.load());
    first.release();
    QTRY_VERIFY_WITH_TIMEOUT(largeGot.load() && smallGot.load(), 10000);
    large.join();
    small.join();
}

void TestDecodePixelBudget::pageDecodesLargerThanTheBudgetRunOneAfterTheOther()
{
    QImage page(1200, 1600, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(page.save(&buffer, "PNG"));

    DecodePixelBudget &budget = DecodePixelBudget::process();
    const qint64 capacity = budget.capacity();
    budget.setCapacity(1000000); // below one page's 1.92 million pixels
    budget.resetPeak();
    QImage decoded[4];
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&, i] { decoded[i] = decodePageImage(png); });
    for (std::thread &thread : threads)
        thread.join();
    const int peak = budget.peakHolders();
    budget.setCapacity(capacity);
    for (const QImage &image : decoded)
        QCOMPARE(image.size(), QSize(1200, 1600));
    QCOMPARE(peak, 1);
    QCOMPARE(budget.inUse(), 0);
}

// Every thread of Qt's pool waits for a share while another thread holds
// the whole budget and brings a large page down: it must not need the pool
// to do so.
void TestDecodePixelBudget::aHolderBringsItsPageDownWhilePoolThreadsWait_data()
{
    // Each kind of PNG a reader decodes into a format of its own.
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("colour") << QImage::Format_RGB32;
    QTest::newRow("with alpha") << QImage::Format_ARGB32;
    QTest::newRow("grey") << QImage::Format_Grayscale8;
    QTest::newRow("palette") << QImage::Format_Indexed8;
    QTest::newRow("16 bits a channel") << QImage::Format_RGBA64;
}

void TestDecodePixelBudget::aHolderBringsItsPageDownWhilePoolThreadsWait()
{
    QFETCH(QImage::Format, format);
    const QByteArray large = pngOf(halvesPage().convertToFormat(format));
    const QByteArray small = pngOf(QImage(8, 8, QImage::Format_RGB32));
    DecodePixelBudget &budget = DecodePixelBudget::process();
    const qint64 capacity = budget.capacity();
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    budget.setCapacity(1);

    // Held here first, so that the holder is served before the pool's
    // threads and they all wait behind it.
    DecodePixelBudget::Share first = budget.take(1);
    std::promise<QImage> reduced;
    std::future<QImage> done = reduced.get_future();
    std::thread holder([&] { reduced.set_value(decodePageImageAtLeast(large, QSize(480, 480))); });
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 1, 10000);
    std::atomic<int> smallDecoded { 0 };
    for (int i = 0; i < 2; ++i) {
        pool->start([&] {
            if (!decodePageImage(small).isNull())
                ++smallDecoded;
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(budget.waiting(), 3, 10000);
    first.release();
    // Bounded only so that a deadlock ends the run with a message.
    if (done.wait_for(std::chrono::minutes(15)) != std::future_status::ready)
        qFatal("a decode holding the budget waited for the pool waiting for the budget");
    holder.join();
    pool->waitForDone();
    budget.setCapacity(capacity);
    pool->setMaxThreadCount(threads);

    const QImage image = done.get();
    QCOMPARE(image.size(), QSize(525, 525));
    QCOMPARE(smallDecoded.load(), 2);
    QCOMPARE(budget.inUse(), 0);
}

void TestDecodePixelBudget::aPageBroughtDownInsideItsDecodeAveragesItsPixels()
{
    QSize original;
    const QImage image = decodePageImageAtLeast(pngOf(halvesPage()), QSize(480, 480), &original);
    QCOMPARE(original, QSize(4200, 4200));
    QCOMPARE(image.size(), QSize(525, 525));
    // Each pixel stands for 8 x 8: red on the left, one black and one white
    // column pair, so mid grey, on the right.
    for (int y = 0; y < image.height(); y += 37) {
        QCOMPARE(QColor(image.pixel(0, y)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(261, y)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(263, y)), QColor(128, 128, 128));
        QCOMPARE(QColor(image.pixel(524, y)), QColor(128, 128, 128));
    }
}

QTEST_GUILESS_MAIN(TestDecodePixelBudget)
#include "tst_decodepixelbudget.moc"
