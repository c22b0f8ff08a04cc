// The size a page is shown at: fit mode, enlarging, zoom; and the device
// pixels of that size.

#include "pageview/pagefitting.h"

#include <QTest>

// Checks the page sizing arithmetic with plain numbers, without a viewer or a comic. Qt Test runs
// the private slots, and a slot ending in _data fills the table whose rows the slot of the same
// name then takes one by one. A size is fitted to the view first and zoomed after that; device
// pixels and the scaled pixmap are checked separately. Modes 1, 2 and 3 mean width, height and
// full size, and other numbers fit the whole page.
class TestPageFitting : public QObject
{
    Q_OBJECT

private slots:
    void fitting_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("shown");
        const QSize view(800, 600);
        // 800 / 1600 halves the page, so 2400 becomes 1200. That is taller than the view, which
        // mode 1 allows because only the width counts.
        QTest::newRow("width, shrinking") << QSize(1600, 2400) << view << 1 << false << 100 << QSize(800, 1200);
        QTest::newRow("width, narrow page kept") << QSize(400, 600) << view << 1 << false << 100 << QSize(400, 600);
        QTest::newRow("width, narrow page enlarged") << QSize(400, 600) << view << 1 << true << 100 << QSize(800, 1200);
        QTest::newRow("width, exactly as wide") << QSize(800, 1000) << view << 1 << false << 100 << QSize(800, 1000);
        QTest::newRow("height, shrinking") << QSize(1000, 1200) << view << 2 << false << 100 << QSize(500, 600);
        QTest::newRow("height, low page kept") << QSize(300, 200) << view << 2 << false << 100 << QSize(300, 200);
        // 600 / 200 = 3, so the width grows to 900 and runs past the 800 of the view.
        QTest::newRow("height, low page enlarged") << QSize(300, 200) << view << 2 << true << 100 << QSize(900, 600);
        QTest::newRow("full size") << QSize(1600, 2400) << view << 3 << true << 100 << QSize(1600, 2400);
        QTest::newRow("page, shrinking") << QSize(1600, 2400) << view << 4 << true << 100 << QSize(400, 600);
        // Mode 4 ignores the enlarge flag: 600 / 150 = 4 gives 400x600 although the flag is false.
        QTest::newRow("page enlarges without enlarging") << QSize(100, 150) << view << 4 << false << 100
                                                         << QSize(400, 600);
        QTest::newRow("any other mode fits the page") << QSize(1600, 1200) << view << 7 << false << 100
                                                      << QSize(800, 600);
        QTest::newRow("zoom 150 on 1000 px") << QSize(1000, 1500) << QSize(1000, 800) << 1 << false << 150
                                             << QSize(1500, 2250);
        // 1001 * 0.3 = 300.3, and the fraction is dropped from the shown size.
        QTest::newRow("zoom 30 of full size") << QSize(1001, 1001) << view << 3 << false << 30 << QSize(300, 300);
        QTest::newRow("zoom 500 of the page") << QSize(1600, 1200) << view << 4 << false << 500
                                              << QSize(4000, 3000);
    }
    void fitting()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, view);
        QFETCH(int, fitMode);
        QFETCH(bool, enlarge);
        QFETCH(int, zoom);
        QFETCH(QSize, shown);
        QCOMPARE(Tessary::fittedPageSize(page, view, fitMode, enlarge, zoom), shown);
    }

    void zoomRange()
    {
        QCOMPARE(Tessary::clampZoomPercent(20), 30);
        QCOMPARE(Tessary::clampZoomPercent(30), 30);
        QCOMPARE(Tessary::clampZoomPercent(510), 500);
        QCOMPARE(Tessary::clampZoomPercent(140), 140);
    }

    void devicePixels()
    {
        QCOMPARE(Tessary::devicePixelSize(QSize(400, 601), 2), QSize(800, 1202));
        // Halves go up: 3 * 1.5 = 4.5 becomes 5 and 5 * 1.5 = 7.5 becomes 8.
        QCOMPARE(Tessary::devicePixelSize(QSize(3, 5), 1.5), QSize(5, 8));
        QCOMPARE(Tessary::devicePixelSize(QSize(400, 600), 1), QSize(400, 600));
    }

    void scalingMethods_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QSize>("result");
        for (int method : { 0, 1, 2, 3 })
            QTest::addRow("method %d", method) << method << QSize(50, 80);
        // A method outside 0 to 3 must hand back the page at its own 100x160, not an empty pixmap.
        QTest::newRow("unknown method leaves the page") << 9 << QSize(100, 160);
    }
    void scalingMethods()
    {
        QFETCH(int, method);
        QFETCH(QSize, result);
        QImage page(100, 160, QImage::Format_ARGB32);
        page.fill(Qt::red);
        const QPixmap scaled = Tessary::scalePageForDisplay(QPixmap::fromImage(page), QSize(50, 80), method);
        QCOMPARE(scaled.size(), result);
        // The page is one flat red, so whatever a method blends, the middle of the 50x80 result
        // must stay fully red.
        QCOMPARE(scaled.toImage().pixelColor(25, 40).red(), 255);
    }
};

QTEST_MAIN(TestPageFitting)
#include "tst_pagefitting.moc"
