/*
 * Checks the geometry behind the continuous strip: page sizes and offsets, scrolling, the current
 * page and the mapping to a scroll bar of limited range. The tests drive a bare model through its
 * setters and compare the results with numbers worked out by hand, with no widget involved. A page
 * is as wide as the viewport times the zoom, and its height follows from its shape, 800 x 1200
 * until a size is measured. The order of the setters matters, because setting the page count
 * forgets the measured default and sizes for pages outside the comic are ignored.
 */
#include "continuousviewmodel.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

// Test data columns hold their values in a QVariant, which needs the column type to be known to
// the meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// A size set on a page before the layout is looked at.
struct PageSize
{
    // The 0-based page and its unscaled size. A row's entries are applied in list order, and the
    // first one also becomes the default for unmeasured pages.
    int page;
    QSize size;
};

} // namespace

// Has to follow the definition of PageSize, and stands outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<PageSize>)

class TestContinuousViewModel : public QObject
{
    Q_OBJECT

private:
    // The strip point under the middle of the viewport, as page and the
    // fraction of that page's height above it.
    static QPair<int, double> middlePoint(const ContinuousViewModel &model)
    {
        // With scroll 4000 and a 700 high viewport the middle is 4350. In pages of 1500 that is
        // page 2, which starts at 3000, at the fraction 1350 / 1500 = 0.9. The page under the
        // middle must exist, since its height is the divisor.
        const qint64 middle = model.scrollY() + model.viewportHeight() / 2;
        const int page = model.pageAt(middle);
        return { page, double(middle - model.pageTop(page)) / model.scaledSize(page).height() };
    }

private slots:
    void layout_data()
    {
        // The first four columns are the input; the last three are the expected page sizes, the
        // top of each page and the sum of the heights.
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QList<PageSize>>("known");
        QTest::addColumn<QList<QSize>>("scaled");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::addColumn<qint64>("height");

        QTest::newRow("no pages") << 0 << QSize(1000, 700) << 100 << QList<PageSize>() << QList<QSize>()
                                  << QList<qint64>() << qint64(0);
        QTest::newRow("three unknown pages")
                << 3 << QSize(1000, 700) << 100 << QList<PageSize>()
                << QList<QSize> { { 1000, 1500 }, { 1000, 1500 }, { 1000, 1500 } } << QList<qint64> { 0, 1500, 3000 }
                << qint64(4500);
        // 600 x 900 has the same 2:3 shape as the built-in default, so measuring page 1 changes no
        // height: 1000 * 900 / 600 = 1500.
        QTest::newRow("first size stands for the unknown pages")
                << 3 << QSize(1000, 700) << 100 << QList<PageSize> { { 1, QSize(600, 900) } }
                << QList<QSize> { { 1000, 1500 }, { 1000, 1500 }, { 1000, 1500 } } << QList<qint64> { 0, 1500, 3000 }
                << qint64(4500);
        // The size is measured on page 2 but applies to the two unmeasured pages before it as
        // well: 1000 * 1000 / 500 = 2000 for all three.
        QTest::newRow("first size of another shape")
                << 3 << QSize(1000, 700) << 100 << QList<PageSize> { { 2, QSize(500, 1000) } }
                << QList<QSize> { { 1000, 2000 }, { 1000, 2000 }, { 1000, 2000 } } << QList<qint64> { 0, 2000, 4000 }
                << qint64(6000);
        // Page 0 is measured first and sets the default that page 1 uses. Page 2 then gets 1000 *
        // 500 / 1000 = 500 for itself, and the total is 1500 + 1500 + 500 = 3500.
        QTest::newRow("a later size only for its page")
                << 3 << QSize(1000, 700) << 100
                << QList<PageSize> { { 0, QSize(600, 900) }, { 2, QSize(1000, 500) } }
                << QList<QSize> { { 1000, 1500 }, { 1000, 1500 }, { 1000, 500 } } << QList<qint64> { 0, 1500, 3000 }
                << qint64(3500);
        // The zoom applies to the width first, 1000 * 50 / 100 = 500, and the height follows from
        // the shape, 750.
        QTest::newRow("zoom 50") << 3 << QSize(1000, 700) << 50 << QList<PageSize>()
                                 << QList<QSize> { { 500, 750 }, { 500, 750 }, { 500, 750 } }
                                 << QList<qint64> { 0, 750, 1500 } << qint64(2250);
        // 333 * 3 / 2 = 499.5, which has to become 500.
        QTest::newRow("halves round away from zero")
                << 2 << QSize(333, 100) << 100 << QList<PageSize> { { 0, QSize(2, 3) } }
                << QList<QSize> { { 333, 500 }, { 333, 500 } } << QList<qint64> { 0, 500 } << qint64(1000);
        // A viewport width of 0 would give pages without an extent, so 800 is used in its place.
        QTest::newRow("no viewport yet: the default width")
                << 2 << QSize(0, 0) << 100 << QList<PageSize>() << QList<QSize> { { 800, 1200 }, { 800, 1200 } }
                << QList<qint64> { 0, 1200 } << qint64(2400);
        // 10 * 1 / 10000 rounds to 0, but a page keeps at least one row.
        QTest::newRow("a sliver keeps one pixel")
                << 1 << QSize(10, 100) << 100 << QList<PageSize> { { 0, QSize(10000, 1) } }
                << QList<QSize> { { 10, 1 } } << QList<qint64> { 0 } << qint64(1);
    }
    void layout()
    {
        QFETCH(int, pages);
        QFETCH(QSize, viewport);
        QFETCH(int, zoom);
        QFETCH(QList<PageSize>, known);
        QFETCH(QList<QSize>, scaled);
        QFETCH(QList<qint64>, offsets);
        QFETCH(qint64, height);

        ContinuousViewModel model;
        model.setViewportSize(viewport.width(), viewport.height());
        model.setZoomPercent(zoom);
        model.setPageCount(pages);
        // Sizes come after the page count, because a page beyond the current count would be
        // ignored.
        for (const PageSize &entry : known)
            model.setPageSize(entry.page, entry.size);

        QCOMPARE(model.pageCount(), pages);
        QCOMPARE(model.yOffsets(), offsets);
        for (int i = 0; i < scaled.size(); ++i)
            QCOMPARE(model.scaledSize(i), scaled[i]);
        // The index just past the last page gives an invalid size. For the empty comic this is
        // index 0.
        QCOMPARE(model.scaledSize(pages), QSize(-1, -1));
        QCOMPARE(model.totalHeight(), height);
        if (pages == 0)
            QCOMPARE(model.currentPage(), 0);
    }

    // Sizes outside the comic or not positive leave the layout alone, and a
    // new comic forgets the measured default.
    void ignoredSizesAndNewComic()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(3);
        // Created after the set-up, so the count below covers nothing but the four rejected sizes.
        QSignalSpy changes(&model, &ContinuousViewModel::stateChanged);
        model.setPageSize(3, QSize(600, 900));
        model.setPageSize(-1, QSize(600, 900));
        model.setPageSize(0, QSize(0, 900));
        model.setPageSize(0, QSize(600, -1));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(model.defaultPageSize(), QSize(800, 1200));

        model.setPageSize(0, QSize(500, 1000));
        // The first accepted size becomes the default for all three pages: 3 * 2000 = 6000.
        QCOMPARE(model.totalHeight(), qint64(6000));
        model.setPageCount(2);
        QCOMPARE(model.defaultPageSize(), QSize(800, 1200));
        // With the default back at 800 x 1200, the two pages are 1500 high each.
        QCOMPARE(model.totalHeight(), qint64(3000));
    }

    // The point under the middle of the viewport stays there when the
    // geometry changes around it.
    void keepsTheMiddlePoint_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("scrollBefore");
        QTest::newRow("zoom 50") << QStringLiteral("zoom50") << qint64(4000);
        QTest::newRow("zoom 200") << QStringLiteral("zoom200") << qint64(4000);
        QTest::newRow("narrower window") << QStringLiteral("narrow") << qint64(4000);
        QTest::newRow("a page above gets shorter") << QStringLiteral("shorterAbove") << qint64(4000);
        QTest::newRow("a page above gets taller") << QStringLiteral("tallerAbove") << qint64(4000);
        QTest::newRow("a page below changes") << QStringLiteral("below") << qint64(4000);
    }
    void keepsTheMiddlePoint()
    {
        QFETCH(QString, change);
        QFETCH(qint64, scrollBefore);

        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(10);
        // Fixes the default size before the change under test. Without it, the size given to page
        // 1 or page 7 would be the first one measured and would reshape the other pages too.
        model.setPageSize(0, QSize(800, 1200));
        model.setScrollY(scrollBefore);
        // Confirms that the position was not clamped, so the numbers that follow start from the
        // intended point.
        QCOMPARE(model.scrollY(), scrollBefore);
        const QPair<int, double> before = middlePoint(model);
        QCOMPARE(before.first, 2);

        // The kept point is 0.9 of the way down page 2. At zoom 50 pages are 750 high, so it moves
        // to 1500 + 675 = 2175 and the scroll to 1825. When page 0 shrinks from 1500 to 500, the
        // scroll drops by 1000 to 3000; when page 1 grows to 3000, it rises by 1500 to 5500.
        if (change == QLatin1String("zoom50"))
            model.setZoomPercent(50);
        else if (change == QLatin1String("zoom200"))
            model.setZoomPercent(200);
        else if (change == QLatin1String("narrow"))
            model.setViewportSize(600, 700);
        else if (change == QLatin1String("shorterAbove"))
            model.setPageSize(0, QSize(800, 400));
        else if (change == QLatin1String("tallerAbove"))
            model.setPageSize(1, QSize(800, 2400));
        else
            model.setPageSize(7, QSize(800, 400));

        const QPair<int, double> after = middlePoint(model);
        QCOMPARE(after.first, before.first);
        // Scroll positions are whole pixels, so the fraction can shift slightly. Multiplied by the
        // page height the difference is in pixels, and one pixel is allowed.
        QVERIFY2(qAbs(after.second - before.second) * model.scaledSize(after.first).height() <= 1.0,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before.second).arg(after.second)));
        // Shows that the zoom did take effect; a model that ignored it would keep its middle point
        // as well.
        if (change == QLatin1String("zoom50"))
            QCOMPARE(model.scaledSize(0), QSize(500, 750));
    }

    void currentPage_data()
    {
        QTest::addColumn<qint64>("scroll");
        QTest::addColumn<int>("current");
        // Three pages of 1500 in a 700 high viewport: strip 4500, last page
        // 3000..4500, its middle at 3750; the largest scroll is 3800.
        QTest::newRow("top") << qint64(0) << 0;
        QTest::newRow("middle at the end of the first page") << qint64(1149) << 0;
        // 1150 + 350 = 1500, the first row of page 1. One pixel less is still page 0.
        QTest::newRow("middle at the top of the second page") << qint64(1150) << 1;
        QTest::newRow("middle at the end of the second page") << qint64(2649) << 1;
        // 2650 + 350 = 3000 is the top of the last page. The viewport's bottom row, scroll + 699,
        // reaches that page's middle at 3051, so in these rows the middle of the viewport decides.
        QTest::newRow("middle on the last page") << qint64(2650) << 2;
        QTest::newRow("end") << qint64(3800) << 2;
    }
    void currentPage()
    {
        QFETCH(qint64, scroll);
        QFETCH(int, current);
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(3);
        model.setScrollY(scroll);
        // A clamped position would test another row than the one named, so the scroll is checked
        // first.
        QCOMPARE(model.scrollY(), scroll);
        QCOMPARE(model.currentPage(), current);
    }

    // The last-page rule on its own: the middle of a short viewport on the
    // second page, its bottom past the middle of a short last page.
    void lastPageOnceItsMiddleIsReached()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 1000);
        model.setPageCount(3);
        // Being the first size measured, this one stands in for pages 0 and 1 until they get their
        // own just below.
        model.setPageSize(2, QSize(1000, 200));
        model.setPageSize(0, QSize(1000, 1500));
        model.setPageSize(1, QSize(1000, 1500));
        QCOMPARE(model.totalHeight(), qint64(3200));
        // The last page's middle is at 3100; the viewport's bottom row is
        // scroll + 999.
        model.setScrollY(2100);
        QCOMPARE(model.pageAt(model.scrollY() + 500), 1);
        QCOMPARE(model.currentPage(), 1);
        model.setScrollY(2101);
        // The middle, at 2601, is still on page 1, so the change to page 2 comes from the bottom
        // row reaching 3100.
        QCOMPARE(model.pageAt(model.scrollY() + 500), 1);
        QCOMPARE(model.currentPage(), 2);
    }

    void scrollToPage_data()
    {
        // Ten pages of 1500 make 15000, and with a 2000 high viewport the largest scroll is 13000.
        // Page 8 starts at 12000 and fits under that; page 9 starts at 13500 and does not.
        QTest::addColumn<int>("page");
        QTest::addColumn<qint64>("scroll");
        QTest::newRow("first") << 0 << qint64(0);
        QTest::newRow("middle") << 5 << qint64(7500);
        QTest::newRow("before the end") << 8 << qint64(12000);
        QTest::newRow("near the end stops at the largest position") << 9 << qint64(13000);
        QTest::newRow("outside is ignored") << 10 << qint64(3000);
        QTest::newRow("negative is ignored") << -1 << qint64(3000);
    }
    void scrollToPage()
    {
        QFETCH(int, page);
        QFETCH(qint64, scroll);
        ContinuousViewModel model;
        model.setViewportSize(1000, 2000);
        model.setPageCount(10);
        // A start away from 0 lets the rows with an ignored page show that the scroll stayed where
        // it was.
        model.setScrollY(3000);
        model.scrollToPage(page);
        QCOMPARE(model.scrollY(), scroll);
        // The anchor is the page asked for, even for page 9, whose top cannot reach the top of the
        // viewport. An ignored page leaves it at -1.
        QCOMPARE(model.anchorPage(), page >= 0 && page < 10 ? page : -1);
    }

    // A change of the viewport's height alone keeps the top row: the point
    // kept is the one under the new middle.
    void tallerWindowKeepsTheTop()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(10);
        model.setScrollY(4000);
        // Keeping the old middle, 4350, would move the scroll to 4350 - 450 = 3900. It has to stay
        // at 4000, with the middle now at 4450.
        model.setViewportSize(1000, 900);
        QCOMPARE(model.scrollY(), qint64(4000));
    }

    // The largest scroll is 4500 - 700 = 3800. A viewport of 5000 is taller than the strip, where
    // the same sum would be negative, so the position becomes 0. The last step also shows that a
    // resize clamps a position set earlier.
    void scrollIsClamped()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(3);
        model.setScrollY(-50);
        QCOMPARE(model.scrollY(), qint64(0));
        model.setScrollY(99999);
        QCOMPARE(model.scrollY(), qint64(3800));
        model.setViewportSize(1000, 5000);
        QCOMPARE(model.scrollY(), qint64(0));
    }

    void resetEmptiesTheModel()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(5);
        model.setPageSize(0, QSize(500, 500));
        model.scrollToPage(3);
        // Watches the reset alone: several values change at once, but listeners hear of it in a
        // single signal.
        QSignalSpy changes(&model, &ContinuousViewModel::stateChanged);
        model.reset();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.pageCount(), 0);
        QCOMPARE(model.totalHeight(), qint64(0));
        QCOMPARE(model.scrollY(), qint64(0));
        QCOMPARE(model.anchorPage(), -1);
        QCOMPARE(model.defaultPageSize(), QSize(800, 1200));
        QVERIFY(model.yOffsets().isEmpty());
    }

    // Long comics at a high zoom are far taller than the largest widget and
    // than an int: every page stays reachable, by go-to and by the scroll bar.
    void everyPageOfALongStripIsReachable_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("viewportWidth");
        QTest::addColumn<QSize>("pageSize");
        // 3840 * 5 = 19200 wide gives pages 28800 high, and 3000 of them make 86400000 rows.
        QTest::newRow("3000 pages at zoom 500 in a 3840 wide view") << 3000 << 3840 << QSize(800, 1200);
        QTest::newRow("3000 pages at zoom 500 in a 1920 wide view") << 3000 << 1920 << QSize(800, 1200);
        // Pages are 19200 * 20000 / 800 = 480000 high, and 10000 of them make 4800000000 rows,
        // more than 32 bits can hold.
        QTest::newRow("a strip beyond 2^31 pixels") << 10000 << 3840 << QSize(800, 20000);
    }
    void everyPageOfALongStripIsReachable()
    {
        QFETCH(int, pages);
        QFETCH(int, viewportWidth);
        QFETCH(QSize, pageSize);
        ContinuousViewModel model;
        model.setViewportSize(viewportWidth, 2000);
        model.setZoomPercent(500);
        model.setPageCount(pages);
        model.setPageSize(0, pageSize);
        // Kept as qint64 so that the products with the page count below are computed in 64 bits.
        const qint64 pageHeight = model.scaledSize(0).height();
        QCOMPARE(model.totalHeight(), pageHeight * pages);
        QVERIFY(model.totalHeight() > ContinuousViewModel::maxWidgetHeight);
        QCOMPARE(model.pageTop(pages - 1), pageHeight * (pages - 1));
        QCOMPARE(model.widgetHeight(), ContinuousViewModel::maxWidgetHeight);

        // The last page but one, because a full page below it is taller than the 2000 high
        // viewport; the position is therefore not clamped and has to be the exact page top.
        model.scrollToPage(pages - 2);
        QCOMPARE(model.scrollY(), pageHeight * (pages - 2));
        QCOMPARE(model.currentPage(), pages - 2);
        QVERIFY(model.scrollBarValue() <= model.scrollBarMaximum());
        // The bar's echo of that position keeps it exact.
        model.setScrollBarValue(model.scrollBarValue());
        QCOMPARE(model.scrollY(), pageHeight * (pages - 2));

        // The end of the bar has to reach the exact largest scroll; a rounded conversion could
        // leave the last rows out of reach.
        model.setScrollBarValue(model.scrollBarMaximum());
        QCOMPARE(model.scrollY(), model.maxScrollY());
        QCOMPARE(model.currentPage(), pages - 1);
        QCOMPARE(model.pageAt(model.totalHeight() - 1), pages - 1);

        // The bar's middle is the strip's middle, and the widget row the
        // scroll area shows at the top of the viewport is the strip's scroll
        // position.
        model.setScrollBarValue(model.scrollBarMaximum() / 2);
        // One page of tolerance covers the halved maximum, the coarse bar steps and the viewport's
        // own height.
        QVERIFY(qAbs(model.currentPage() - pages / 2) <= 1);
        QCOMPARE(model.widgetOffset() + model.scrollBarValue(), model.scrollY());
        model.setScrollBarValue(0);
        QCOMPARE(model.scrollY(), qint64(0));
        QCOMPARE(model.currentPage(), 0);
    }

    // While the strip fits in a widget the scroll bar is the strip.
    void shortStripMapsOneToOne()
    {
        ContinuousViewModel model;
        model.setViewportSize(1000, 700);
        model.setPageCount(3);
        // 3 * 1500 = 4500 rows fit in a widget, so the bar's range is the scroll range, 4500 - 700
        // = 3800, and the offset between widget rows and strip rows is 0.
        QCOMPARE(model.widgetHeight(), 4500);
        QCOMPARE(model.scrollBarMaximum(), 3800);
        model.setScrollBarValue(1234);
        QCOMPARE(model.scrollY(), qint64(1234));
        QCOMPARE(model.scrollBarValue(), 1234);
        QCOMPARE(model.widgetOffset(), qint64(0));
    }
};

// The model needs no window or screen, so the tests run on a QCoreApplication without a GUI
// platform.
QTEST_GUILESS_MAIN(TestContinuousViewModel)
#include "tst_continuousviewmodel.moc"
