// The process's budget for pixels being decoded at once: shares that do not
// fit wait, one larger than the whole budget runs alone, and page decodes
// take their share.

#include "comic/pageimage.h"
#include "util/decodepixelbudget.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <atomic>
#include <thread>

class TestDecodePixelBudget : public QObject
{
    Q_OBJECT

private slots:
    void sharesThatFitRunTogether();
    void aShareThatDoesNotFitWaits();
    void aShareLargerThanTheBudgetRunsAlone();
    void aLargeShareIsNotPassedBySmallOnes();
    void pageDecodesLargerThanTheBudgetRunOneAfterTheOther();
};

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

QTEST_GUILESS_MAIN(TestDecodePixelBudget)
#include "tst_decodepixelbudget.moc"
