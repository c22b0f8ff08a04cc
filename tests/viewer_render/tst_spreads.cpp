/*
 * Checks how a page buffer groups comic pages into spreads, moves between them and draws a pair as
 * one picture. The first layout test asks a SpreadLayout directly; the others drive a Render
 * through a ScriptedComic whose pages arrive or fail on the test's command, and call settle before
 * reading results. Pairing depends on the cover setting, on wide pages and on an anchor page, so
 * the cases vary these together with the order in which shapes become known. One settings object
 * serves the whole run, and the cover option is set again before each test.
 */
#include "renderfixtures.h"
#include "scriptedcomic.h"

#include "configuration.h"
#include "spreadlayout.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace RenderFixtures;

namespace {

// "0|1-2|3": the spreads of a layout in page order.
QString describe(SpreadLayout &layout)
{
    QStringList spreads;
    // Jumping to the page after the spread's end names each spread once. This relies on the end
    // never lying before the page asked for, or the loop would not finish. For three portraits
    // with the cover alone, page goes 0, 1, 3 and the result is "0|1-2".
    for (int page = 0; page < layout.pageCount();) {
        const QPair<int, int> spread = layout.spreadOf(page);
        spreads.append(spread.first == spread.second ? QString::number(spread.first)
                                                     : QStringLiteral("%1-%2").arg(spread.first).arg(spread.second));
        page = spread.second + 1;
    }
    return spreads.join(QLatin1Char('|'));
}

// P portrait, W wide, ? unknown.
QList<PageState> pagesOf(const QString &shapes)
{
    QList<PageState> pages;
    for (const QChar shape : shapes) {
        PageState page;
        // Any character other than W or P gives an unknown page, so '?' needs no case of its own.
        page.kind = shape == QLatin1Char('W') ? Wide : shape == QLatin1Char('P') ? Single : Unknown;
        pages.append(page);
    }
    return pages;
}

// An encoded page wider than tall for 'W' and taller than wide for anything else. The index goes
// into the picture: the failure tests read it back from the red value of pixel (1, 1) to tell
// which page is shown.
QByteArray pageOfShape(QChar shape, int index)
{
    return numberedPage(index, shape == QLatin1Char('W') ? QSize(40, 20) : QSize(20, 30));
}

} // namespace

struct SpreadsAccess
{
    static QString layout(Render &render) { return describe(RenderTestAccess::spreads(render)); }
    static QPair<int, int> displayed(Render &render) { return RenderTestAccess::displayed(render); }
};

class TestSpreads : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;

    // Writes to the settings object that the global configuration was loaded with. The tests call
    // it before they create their Render, so the buffer starts out with the chosen value.
    void setCoverAlone(bool alone)
    {
        settings->setValue(QStringLiteral("COVER_IS_SP"), alone);
    }

    // A double-page buffer over a scripted comic of the given shapes, opened
    // at a page; the pages listed arrive, in that order.
    ScriptedComic *open(Render &render, const QString &shapes, int first, const QList<int> &arriving)
    {
        auto *comic = new ScriptedComic();
        render.setComic(comic);
        // One switch puts a new Render into double-page mode. It comes before the page count and
        // the first page, so the spreads are in force from the start.
        render.doublePageSwitch();
        comic->prepare(int(shapes.size()));
        comic->announceCount(int(shapes.size()));
        // The first page also fixes the pairing: opening eight portraits at 4 makes 4 start a
        // spread, which gives 0|1|2-3|4-5|6-7.
        comic->open(first);
        // Pages left out of the list stay unknown, and the returned comic lets the test deliver or
        // fail them later.
        for (const int page : arriving)
            comic->deliver(page, pageOfShape(shapes[page], page));
        settle(render);
        return comic;
    }
    static QList<int> allPages(int count)
    {
        QList<int> pages;
        for (int i = 0; i < count; ++i)
            pages.append(i);
        return pages;
    }

private slots:
    void initTestCase()
    {
        useViewerSettingsLocation();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Tessary.ini")), QSettings::IniFormat);
        // The configuration keeps working on this object during the tests, which is why later
        // writes to it in setCoverAlone take effect.
        Tessary::Configuration::instance().load(settings.get());
    }
    void cleanupTestCase()
    {
        // The configuration is a singleton that outlives this class, so it must let go of the
        // settings before they are destroyed on the next line.
        Tessary::Configuration::instance().load(nullptr);
        settings.reset();
    }
    // Some tests pair the cover; setting the option here keeps that choice from leaking into the
    // next test or data row.
    void init() { setCoverAlone(true); }
    // Objects released with deleteLater are destroyed here, before the next test begins, instead
    // of piling up until an event loop handles them.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void layouts_data()
    {
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<bool>("coverAlone");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portraits, cover alone") << "PPPPPP" << true << 0 << "0|1-2|3-4|5";
        QTest::newRow("portraits, cover paired") << "PPPPPP" << false << 0 << "0-1|2-3|4-5";
        QTest::newRow("a wide page alone") << "PPPWPP" << true << 0 << "0|1-2|3|4-5";
        // Pairs are counted both ways from the anchor: 4-5 and 6-7 forwards, 2-3 backwards. Page 1
        // is then left without a partner, because the cover stays alone.
        QTest::newRow("backwards before the anchor") << "PPPPPPPP" << true << 4 << "0|1|2-3|4-5|6-7";
        QTest::newRow("unknown shapes pair like portraits") << "??????" << true << 0 << "0|1-2|3-4|5";
        // An anchor of -1 matches no page, so pairing runs from the start. Page 0 stands alone
        // because 1 is wide, 2-3 pair up to the wide page 4, and 5-6 leave 7 over.
        QTest::newRow("wide pages and an odd run") << "PWPPWPPP" << false << -1 << "0|1|2-3|4|5-6|7";
        // Being the anchor does not force a pair: page 3 would start one, but its neighbour 4 is
        // wide, so both stand alone and 5 has no page after it.
        QTest::newRow("wide page after the anchor") << "PPPPWP" << true << 3 << "0|1-2|3|4|5";
    }
    void layouts()
    {
        QFETCH(QString, shapes);
        QFETCH(bool, coverAlone);
        QFETCH(int, anchor);
        QFETCH(QString, expected);
        const QList<PageState> pages = pagesOf(shapes);
        SpreadLayout layout(pages);
        layout.coverIsSinglePage = coverAlone;
        layout.anchorPage = anchor;
        QCOMPARE(describe(layout), expected);
    }

    // The layout a buffer learns does not depend on the order the pages'
    // shapes arrive in.
    void layoutsLearntInAnyOrder_data()
    {
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<bool>("coverAlone");
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("arriving");
        QTest::addColumn<QString>("expected");
        const QList<int> up { 0, 1, 2, 3, 4, 5 };
        const QList<int> down { 5, 4, 3, 2, 1, 0 };
        const QList<int> mixed { 3, 0, 5, 1, 4, 2 };
        QTest::newRow("wide page, ascending") << "PPPWPP" << true << 0 << up << "0|1-2|3|4-5";
        QTest::newRow("wide page, descending") << "PPPWPP" << true << 0 << down << "0|1-2|3|4-5";
        QTest::newRow("wide page, mixed") << "PPPWPP" << true << 0 << mixed << "0|1-2|3|4-5";
        QTest::newRow("cover paired, mixed") << "PPPPPP" << false << 0 << mixed << "0-1|2-3|4-5";
        // The last two rows expect the same result as the anchored row in layouts_data, here
        // reached by opening at page 4 and not by setting the anchor directly.
        QTest::newRow("opened at 4, descending") << "PPPPPPPP" << true << 4 << QList<int>({ 7, 6, 5, 4, 3, 2, 1, 0 })
                                                  << "0|1|2-3|4-5|6-7";
        QTest::newRow("opened at 4, current first") << "PPPPPPPP" << true << 4
                                                    << QList<int>({ 4, 5, 0, 7, 1, 6, 2, 3 }) << "0|1|2-3|4-5|6-7";
    }
    void layoutsLearntInAnyOrder()
    {
        QFETCH(QString, shapes);
        QFETCH(bool, coverAlone);
        QFETCH(int, first);
        QFETCH(QList<int>, arriving);
        QFETCH(QString, expected);
        setCoverAlone(coverAlone);
        Render render;
        open(render, shapes, first, arriving);
        QCOMPARE(SpreadsAccess::layout(render), expected);
        // Learning shapes must not move the reader: the page opened first is still the current
        // one, even when every other page arrived before it.
        QCOMPARE(RenderTestAccess::currentPage(render), first);
    }

    // Walks 0|1-2|3-4|5 to the end and back. Counters are one-based, so spread 1-2 reads "2-3/6".
    // Each direction makes one move more than there are spreads to go to, which shows that the
    // extra move leaves the position alone and is reported once, through isLast or isCover.
    void movesBySpreads()
    {
        Render render;
        open(render, QStringLiteral("PPPPPP"), 0, allPages(6));
        QSignalSpy last(&render, &Render::isLast);
        QSignalSpy cover(&render, &Render::isCover);
        QStringList counters { render.getCurrentPagesInformation() };
        for (int i = 0; i < 4; ++i) {
            render.nextPage();
            settle(render);
            counters.append(render.getCurrentPagesInformation());
        }
        QCOMPARE(counters, QStringList({ "1/6", "2-3/6", "4-5/6", "6/6", "6/6" }));
        QCOMPARE(last.count(), 1);
        counters.clear();
        for (int i = 0; i < 4; ++i) {
            render.previousPage();
            settle(render);
            counters.append(render.getCurrentPagesInformation());
        }
        QCOMPARE(counters, QStringList({ "4-5/6", "2-3/6", "1/6", "1/6" }));
        QCOMPARE(cover.count(), 1);
        // Manga mode swaps the two numbers in the counter only; the move from the cover still
        // lands on pages 1 and 2.
        render.setManga(true);
        render.nextPage();
        settle(render);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("3-2/6"));
    }

    void lastPagePairsFromTheStart_data()
    {
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("counter");
        QTest::newRow("even count") << "PPPPPP" << 0 << 5 << "6/6";
        QTest::newRow("odd count") << "PPPPPPP" << 0 << 5 << "6-7/7";
        // The anchor of a jump no longer counts.
        QTest::newRow("after a jump") << "PPPPPPP" << 2 << 5 << "6-7/7";
    }
    void lastPagePairsFromTheStart()
    {
        QFETCH(QString, shapes);
        QFETCH(int, first);
        QFETCH(int, expectedPage);
        QFETCH(QString, counter);
        Render render;
        open(render, shapes, first, allPages(int(shapes.size())));
        render.goToLastPage();
        settle(render);
        QCOMPARE(RenderTestAccess::currentPage(render), expectedPage);
        QCOMPARE(render.getCurrentPagesInformation(), counter);
    }

    // An offset of one moves the start of the current spread from page 1 to page 2 and pairs the
    // rest around it.
    void offsetShiftsThePairing()
    {
        Render render;
        open(render, QStringLiteral("PPPPPP"), 1, allPages(6));
        QCOMPARE(SpreadsAccess::layout(render), QStringLiteral("0|1-2|3-4|5"));
        render.offsetDoublePage(1);
        settle(render);
        QCOMPARE(SpreadsAccess::layout(render), QStringLiteral("0|1|2-3|4-5"));
        render.goToLastPage();
        settle(render);
        // The spies are made after the jump has settled, so they count only what the second offset
        // causes. Going to the end pairs from the start again, which leaves page 5 alone; there is
        // no page after it to shift to, so isLast is emitted and nothing moves.
        QSignalSpy last(&render, &Render::isLast);
        QSignalSpy changed(&render, &Render::pageChanged);
        const int page = RenderTestAccess::currentPage(render);
        render.offsetDoublePage(1);
        QCOMPARE(last.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(RenderTestAccess::currentPage(render), page);
    }

    // The spread on screen keeps its pairing when a page before it turns
    // out wide later.
    void shownSpreadSurvivesALateWidePage()
    {
        setCoverAlone(false);
        Render render;
        ScriptedComic *comic = open(render, QStringLiteral("WPPPPP"), 0, {});
        // No shape is known yet, so all pages pair like portraits, 0-1|2-3|4-5, and the last
        // spread begins at 4.
        render.goToLastPage();
        settle(render);
        QCOMPARE(RenderTestAccess::currentPage(render), 4);
        QSignalSpy ready(&render, &Render::currentPageReady);
        comic->deliver(4, pageOfShape(QLatin1Char('P'), 4));
        comic->deliver(5, pageOfShape(QLatin1Char('P'), 5));
        settle(render);
        QVERIFY(ready.count() >= 1);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("5-6/6"));
        // Paired from the start, a wide page 0 would give 0|1-2|3-4|5 and tear the shown pair 4-5
        // apart. The spread on screen holds instead.
        comic->deliver(0, pageOfShape(QLatin1Char('W'), 0));
        settle(render);
        QCOMPARE(RenderTestAccess::currentPage(render), 4);
        QCOMPARE(SpreadsAccess::displayed(render), qMakePair(4, 5));
        QVERIFY(render.currentPageIsDoublePage());
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("5-6/6"));
        comic->deliver(1, pageOfShape(QLatin1Char('P'), 1));
        comic->deliver(2, pageOfShape(QLatin1Char('P'), 2));
        comic->deliver(3, pageOfShape(QLatin1Char('P'), 3));
        settle(render);
        // Counting back from 4 gives 2-3; page 1 is then alone because 0 is wide.
        QCOMPARE(SpreadsAccess::layout(render), QStringLiteral("0|1|2-3|4-5"));
        // Moving back goes by the pinned pairing.
        render.previousPage();
        settle(render);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("3-4/6"));
    }

    // A move still waiting for its pages follows what their shapes say.
    void pendingMovesFollowNewShapes()
    {
        // Forward: the next spread's second page turns out wide, so the
        // target is shown alone without waiting for that page's decode.
        {
            Render render;
            ScriptedComic *comic = open(render, QStringLiteral("PPPPWP"), 1, { 0, 1, 2 });
            render.nextPage();
            settle(render);
            QCOMPARE(RenderTestAccess::currentPage(render), 3);
            // Page 4 is still unknown and counts as a portrait, so the move first expects the pair
            // 3-4.
            QCOMPARE(SpreadsAccess::displayed(render), qMakePair(3, 4));
            QSignalSpy ready(&render, &Render::currentPageReady);
            comic->deliver(3, pageOfShape(QLatin1Char('P'), 3));
            settle(render);
            // One half of an expected pair is not enough: nothing is ready until the shape or the
            // failure of the other half is known.
            QCOMPARE(ready.count(), 0);
            comic->deliver(4, pageOfShape(QLatin1Char('W'), 4));
            settle(render);
            QCOMPARE(SpreadsAccess::displayed(render), qMakePair(3, 3));
            QVERIFY(ready.count() >= 1);
            QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("4/6"));
        }
        // Backward: the page the move landed on turns out wide, so the move
        // goes on to the page it was aiming at.
        {
            Render render;
            ScriptedComic *comic = open(render, QStringLiteral("PWPPPP"), 3, { 3, 4 });
            QCOMPARE(SpreadsAccess::layout(render), QStringLiteral("0|1-2|3-4|5"));
            // The move back from 3 aims at page 2 but lands on 1, the start of the presumed pair
            // 1-2.
            render.previousPage();
            settle(render);
            QCOMPARE(RenderTestAccess::currentPage(render), 1);
            QSignalSpy changed(&render, &Render::pageChanged);
            comic->deliver(1, pageOfShape(QLatin1Char('W'), 1));
            settle(render);
            // A wide page 1 cannot pair with 2, so 2 becomes a spread of its own. Staying on 1
            // would have skipped a page on the way back; the correction is announced by a single
            // pageChanged.
            QCOMPARE(RenderTestAccess::currentPage(render), 2);
            QCOMPARE(changed.count(), 1);
            comic->deliver(2, pageOfShape(QLatin1Char('P'), 2));
            settle(render);
            QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("3/6"));
        }
    }

    // Opened at 1, the buffer waits for the pair 1-2. When 2 fails, the wait ends once with page 1
    // as a single page, and the double picture is null.
    void failedSecondPageShowsTheFirstAlone()
    {
        Render render;
        ScriptedComic *comic = open(render, QStringLiteral("PPPPPP"), 1, { 1, 3 });
        QSignalSpy ready(&render, &Render::currentPageReady);
        comic->fail(2);
        settle(render);
        QCOMPARE(ready.count(), 1);
        QVERIFY(!render.currentPageIsDoublePage());
        QVERIFY(render.getCurrentDoublePage().isNull());
        const QPixmap page = render.getCurrentPage();
        QCOMPARE(qRed(page.toImage().pixel(1, 1)), 1);
    }

    // The mirror case: the first page of the pair fails, so its partner is shown alone and the
    // counter names page 2, as "3/6".
    void failedCurrentPageShowsTheNext()
    {
        Render render;
        ScriptedComic *comic = open(render, QStringLiteral("PPPPPP"), 1, { 2, 3 });
        QSignalSpy ready(&render, &Render::currentPageReady);
        comic->fail(1);
        settle(render);
        QCOMPARE(ready.count(), 1);
        const QPixmap page = render.getCurrentPage();
        QCOMPARE(qRed(page.toImage().pixel(1, 1)), 2);
        QCOMPARE(render.getCurrentPagesInformation(), QStringLiteral("3/6"));
    }

    void composition_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("manga");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("currentAt");
        QTest::addColumn<QRect>("nextAt");
        QTest::addColumn<double>("seam");
        QTest::addColumn<int>("orientation");
        // Unrotated pages of 20 x 30 and 30 x 60; turned pages of 30 x 20 and
        // 60 x 30, so that both stand upright once turned.
        const int v = Qt::Vertical;
        const int h = Qt::Horizontal;
        // The smaller page is enlarged to the height of the taller one: 20 x 30 becomes 40 x 60
        // beside 30 x 60, a canvas of 70 x 60. The seam is the share of the width left of the
        // join, here 40/70.
        QTest::newRow("0") << 0 << false << QSize(70, 60) << QRect(0, 0, 40, 60) << QRect(40, 0, 30, 60) << 40.0 / 70 << v;
        // Manga order puts the current page on the right, so the seam follows the width of the
        // next page, 30/70. A half turn has the same effect, and with both together the two swaps
        // cancel out.
        QTest::newRow("0 manga") << 0 << true << QSize(70, 60) << QRect(30, 0, 40, 60) << QRect(0, 0, 30, 60) << 30.0 / 70 << v;
        QTest::newRow("180") << 180 << false << QSize(70, 60) << QRect(30, 0, 40, 60) << QRect(0, 0, 30, 60) << 30.0 / 70 << v;
        QTest::newRow("180 manga") << 180 << true << QSize(70, 60) << QRect(0, 0, 40, 60) << QRect(40, 0, 30, 60) << 40.0 / 70 << v;
        // A quarter turn stacks the pages, so they share a width and not a height: the turned 20 x
        // 30 page grows to 30 x 45, above 30 x 60, in all 105 high with the join at 45/105.
        QTest::newRow("90") << 90 << false << QSize(30, 105) << QRect(0, 0, 30, 45) << QRect(0, 45, 30, 60) << 45.0 / 105 << h;
        QTest::newRow("90 manga") << 90 << true << QSize(30, 105) << QRect(0, 60, 30, 45) << QRect(0, 0, 30, 60) << 60.0 / 105 << h;
        QTest::newRow("270") << 270 << false << QSize(30, 105) << QRect(0, 60, 30, 45) << QRect(0, 0, 30, 60) << 60.0 / 105 << h;
        QTest::newRow("270 manga") << 270 << true << QSize(30, 105) << QRect(0, 0, 30, 45) << QRect(0, 45, 30, 60) << 45.0 / 105 << h;
    }
    void composition()
    {
        QFETCH(int, rotation);
        QFETCH(bool, manga);
        QFETCH(QSize, canvas);
        QFETCH(QRect, currentAt);
        QFETCH(QRect, nextAt);
        QFETCH(double, seam);
        QFETCH(int, orientation);
        // With the cover paired, the comic's two pages form one spread; otherwise page 0 would
        // stand alone and there would be no double page to draw.
        setCoverAlone(false);
        const bool turned = rotation == 90 || rotation == 270;
        Render render;
        // Each step is a quarter turn, so 270 takes three calls and 0 takes none.
        for (int r = 0; r < rotation; r += 90)
            render.rotateRight();
        auto *comic = new ScriptedComic();
        render.setComic(comic);
        render.doublePageSwitch();
        render.setManga(manga);
        comic->openWith({ encoded(solid(turned ? QSize(30, 20) : QSize(20, 30), Qt::red)),
                          encoded(solid(turned ? QSize(60, 30) : QSize(30, 60), Qt::blue)) });
        settle(render);
        QVERIFY(render.currentPageIsDoublePage());
        // Neither start value is a possible result: a ratio is not negative, and 0 is neither
        // Horizontal nor Vertical. A call that left them unset would fail the comparisons below.
        qreal seamRatio = -1;
        Qt::Orientation seamOrientation = Qt::Orientation(0);
        const QPixmap pixmap = manga ? render.getCurrentDoubleMangaPage(&seamRatio, &seamOrientation)
                                     : render.getCurrentDoublePage(&seamRatio, &seamOrientation);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), canvas);
        QCOMPARE(seamRatio, seam);
        QCOMPARE(int(seamOrientation), orientation);
        const QImage image = pixmap.toImage();
        QCOMPARE(QColor(image.pixel(currentAt.center())), QColor(Qt::red));
        // Besides the centre, a point one pixel inside an outer corner is checked, so a page that
        // is drawn too small or shifted is noticed as well.
        QCOMPARE(QColor(image.pixel(currentAt.topLeft() + QPoint(1, 1))), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(nextAt.center())), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(nextAt.bottomRight() - QPoint(1, 1))), QColor(Qt::blue));
        // The overloads without out-values give the same picture.
        const QPixmap plain = manga ? render.getCurrentDoubleMangaPage() : render.getCurrentDoublePage();
        QCOMPARE(plain.toImage(), image);
        QCOMPARE(render.getCurrentPagesInformation(), manga ? QStringLiteral("2-1/2") : QStringLiteral("1-2/2"));
    }
};

QTEST_MAIN(TestSpreads)
#include "tst_spreads.moc"
