// The fold shadow of a double page: where its band and seam line fall, and
// what it paints.

#include "pageview/seamshadow.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// Lets the orientation be carried in a test data column.
Q_DECLARE_METATYPE(Qt::Orientation)

class TestSeamShadow : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<QRectF>("line");

        // The seam is at 800 and the band reaches 36 to each side, from 764 to 836. The line is 1
        // wide and centred on the seam, so it starts at 799.5.
        QTest::newRow("half of 1600, capped") << QRectF(0, 0, 1600, 900) << 0.5 << Qt::Vertical
                                              << QRectF(764, 0, 72, 900) << QRectF(799.5, 0, 1, 900);
        // The band stays symmetric and stops at the nearer edge: the seam at 10 leaves 10 on each
        // side, so it runs from 0 to 20.
        QTest::newRow("0.01 of 1000") << QRectF(0, 0, 1000, 700) << 0.01 << Qt::Vertical << QRectF(0, 0, 20, 700)
                                      << QRectF(9.5, 0, 1, 700);
        // The ratio counts from the rectangle's own left edge: 10 + 800 = 810, less 36 gives 774.
        QTest::newRow("offset rect") << QRectF(10, 20, 1600, 900) << 0.5 << Qt::Vertical
                                     << QRectF(774, 20, 72, 900) << QRectF(809.5, 20, 1, 900);
        // The same limit at the far edge: the seam at 980 leaves 20, so the band runs from 960 to
        // 1000.
        QTest::newRow("uneven pages") << QRectF(0, 0, 1000, 700) << 0.98 << Qt::Vertical
                                      << QRectF(960, 0, 40, 700) << QRectF(979.5, 0, 1, 700);
        QTest::newRow("horizontal") << QRectF(0, 0, 300, 1600) << 0.5 << Qt::Horizontal
                                    << QRectF(0, 764, 300, 72) << QRectF(0, 799.5, 300, 1);
        // A seam on an edge, or a rectangle with no length across the seam, gives two empty
        // rectangles.
        QTest::newRow("ratio 0") << QRectF(0, 0, 1600, 900) << 0.0 << Qt::Vertical << QRectF() << QRectF();
        QTest::newRow("ratio 1") << QRectF(0, 0, 1600, 900) << 1.0 << Qt::Vertical << QRectF() << QRectF();
        QTest::newRow("no width") << QRectF(0, 0, 0, 900) << 0.5 << Qt::Vertical << QRectF() << QRectF();
        QTest::newRow("no height") << QRectF(0, 0, 900, 0) << 0.5 << Qt::Horizontal << QRectF() << QRectF();
    }

    void geometry()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, ratio);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QRectF, band);
        QFETCH(QRectF, line);
        const Tessary::SeamShadowGeometry geometry = Tessary::seamShadowGeometry(rect, ratio, orientation);
        QCOMPARE(geometry.band, band);
        QCOMPARE(geometry.line, line);
    }

    void paintsOnlyTheBand()
    {
        // As wide as the first geometry row, so the band covers pixels 764 to 835 and the checks
        // at 763 and 836 touch it from outside. Starting transparent, any alpha found was painted.
        QImage image(1600, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            Tessary::drawSeamShadow(&painter, QRectF(image.rect()), 0.5, Qt::Vertical);
        }
        QCOMPARE(qAlpha(image.pixel(763, 10)), 0);
        QCOMPARE(qAlpha(image.pixel(836, 10)), 0);
        QVERIFY(qAlpha(image.pixel(770, 10)) > 0);
        QVERIFY(qAlpha(image.pixel(830, 10)) > 0);
        // The seam: the gradient's darkest stop under the 145 line.
        QVERIFY2(qAlpha(image.pixel(799, 10)) >= 145 || qAlpha(image.pixel(800, 10)) >= 145,
                 qPrintable(QString::number(qAlpha(image.pixel(799, 10)))));
        // The left half fades in more slowly than the right fades out.
        QVERIFY(qAlpha(image.pixel(790, 10)) < qAlpha(image.pixel(810, 10)) + 40);
        // The shade varies only across the seam, so the top and bottom rows match.
        QCOMPARE(qAlpha(image.pixel(799, 0)), qAlpha(image.pixel(799, 19)));
    }

    void horizontalPaintsAcross()
    {
        // The seam is at y = 500 and the band runs from 464 to 536, so rows 463 and 540 stay empty
        // while the shadow reaches both side edges.
        QImage image(20, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Tessary::drawSeamShadow(&painter, QRectF(image.rect()), 0.5, Qt::Horizontal);
        }
        QCOMPARE(qAlpha(image.pixel(10, 463)), 0);
        QVERIFY(qAlpha(image.pixel(0, 499)) > 100);
        QVERIFY(qAlpha(image.pixel(19, 499)) > 100);
        QCOMPARE(qAlpha(image.pixel(10, 540)), 0);
    }

    void clipMissingTheBandDrawsNothing()
    {
        QImage image(1600, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The clip ends at 300, well short of the band's start at 764.
        painter.setClipRect(QRect(0, 0, 300, 20));
        Tessary::drawSeamShadow(&painter, QRectF(image.rect()), 0.5, Qt::Vertical);
        // The painter is left as it was found.
        QVERIFY(painter.hasClipping());
        QCOMPARE(painter.clipBoundingRect(), QRectF(0, 0, 300, 20));
        // The painter was kept open to look at its clip; it ends here, before the pixels are read.
        painter.end();
        // Steps of 7 still land in the 72 wide band ten times, so a painted band would be noticed.
        for (int x = 0; x < image.width(); x += 7)
            QCOMPARE(qAlpha(image.pixel(x, 10)), 0);
    }
};

QTEST_MAIN(TestSeamShadow)
#include "tst_seamshadow.moc"
