// The go-to flow: its sizes, its tool bar, the software list's pages, wheel,
// keys and thumbnails (only the visible range and two on each side are
// decoded), the settings it reads and the renderer it reports. The 3D view
// runs on the Null graphics backend.
#include "viewer_gotoflow/pageflowinspector.h"

#include "configuration.h"
#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/gotoflowwidget.h"
#include "viewerstartup.h"

#include <QBuffer>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The flow is handed encoded image bytes and decodes them itself, so the tests need a real PNG and
// not a QImage.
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

// A wheel event at the middle of the target. The angle is in eighths of a degree, where 120 is one
// notch of a usual mouse; the pixel delta is what touchpads send.
QWheelEvent wheel(QWidget *target, QPoint angle, QPoint pixels)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    return QWheelEvent(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

} // namespace

class TestGoToFlow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QSettings> m_settings;

    // The setting is written before the widget is built, because the widget chooses its kind of
    // flow then. Without bytes the pages exist but have no thumbnails, which is enough for wheel
    // and key tests.
    std::unique_ptr<GoToFlowWidget> softwareFlow(int pages, bool withBytes)
    {
        m_settings->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), true);
        auto flow = std::make_unique<GoToFlowWidget>();
        flow->show();
        flow->setNumSlides(uint(pages));
        if (withBytes) {
            // Each page gets a hue of its own kind; the remainder keeps it within 0 to 359, so
            // page 22 gets 374 - 360 = 14.
            for (int k = 0; k < pages; ++k)
                flow->setImageReady(k, pngBytes(QSize(300, 450), QColor::fromHsv(k * 17 % 360, 200, 200)));
        }
        return flow;
    }

private slots:
    void initTestCase()
    {
        // Must be set before the first 3D flow is built, so that the flow needs no graphics
        // hardware.
        qputenv("TESSARY_FLOW_RHI", "null");
        Tessary::prepareViewerApplication();
        m_settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    }
    // Runs before every test and every data row, so settings written by one row never reach the
    // next.
    void init()
    {
        m_settings->clear();
        Tessary::Configuration::instance().load(m_settings.get());
    }
    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }

    void sizes_data()
    {
        QTest::addColumn<bool>("software");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<QSize>("expected");
        // Every width is five thumbnails: 5 * 126 = 630. Without the tool bar's 50 pixels the 3D
        // heights are 1.7 thumbnails, rounded down: 200 gives 340, and 125 gives 212 from 212.5.
        // The software heights are the thumbnail plus 24: 200 + 24 + 50 = 274.
        QTest::newRow("3D, default") << false << QSize(126, 200) << QSize(630, 390);
        QTest::newRow("software, default") << true << QSize(126, 200) << QSize(630, 274);
        QTest::newRow("3D, small") << false << QSize(78, 125) << QSize(390, 262);
        QTest::newRow("software, small") << true << QSize(78, 125) << QSize(390, 199);
    }
    void sizes()
    {
        QFETCH(bool, software);
        QFETCH(QSize, thumbnail);
        QFETCH(QSize, expected);
        m_settings->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), software);
        m_settings->setValue(QStringLiteral("GO_TO_FLOW_SIZE"), thumbnail);
        GoToFlowWidget flow;
        QCOMPARE(flow.usesSoftwareFlow(), software);
        QCOMPARE(flow.size(), expected);
        // The same size again after the options change.
        flow.resize(10, 10);
        // The size was spoiled on purpose just before, so only a real recalculation can bring the
        // expected one back.
        flow.updateConfig(m_settings.get());
        QCOMPARE(flow.size(), expected);
    }

    void toolBarGoTo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<int>("emitted");
        QTest::newRow("go, empty") << QString() << false << -1;
        QTest::newRow("go, 0") << QStringLiteral("0") << false << -1;
        QTest::newRow("go, 21 of 20") << QStringLiteral("21") << false << -1;
        QTest::newRow("go, 12 of 20") << QStringLiteral("12") << false << 11;
        QTest::newRow("go, 20 of 20") << QStringLiteral("20") << false << 19;
        QTest::newRow("centre, empty") << QString() << true << -1;
        QTest::newRow("centre, 0") << QStringLiteral("0") << true << -1;
        QTest::newRow("centre, 12") << QStringLiteral("12") << true << 11;
        // Centring does not check the upper end as going does: 40 of 20 is still sent, as 39. Both
        // refuse an empty field and 0.
        QTest::newRow("centre, 40 of 20") << QStringLiteral("40") << true << 39;
    }
    void toolBarGoTo()
    {
        QFETCH(QString, typed);
        QFETCH(bool, centre);
        QFETCH(int, emitted);
        GoToFlowToolBar bar;
        bar.setTop(20);
        // Set directly: the validator would refuse some of these as typed.
        bar.pageField()->setText(typed);
        QSignalSpy goSpy(&bar, &GoToFlowToolBar::goToPage);
        QSignalSpy centreSpy(&bar, &GoToFlowToolBar::setCenter);
        if (centre)
            bar.centerSlide();
        else
            bar.goTo();
        // The signal asked for must come once or not at all, and the other one never: going does
        // not also centre here, nor the other way round.
        QSignalSpy &spy = centre ? centreSpy : goSpy;
        QCOMPARE(spy.size(), emitted < 0 ? 0 : 1);
        if (emitted >= 0)
            QCOMPARE(spy.first().at(0).toUInt(), uint(emitted));
        QCOMPARE((centre ? goSpy : centreSpy).size(), 0);
    }

    void toolBarPages()
    {
        GoToFlowToolBar bar;
        bar.setTop(20);
        // The field counts from 1 and the slider from 0, so 20 pages give 1 to 20 in one and a
        // maximum of 19 in the other.
        QCOMPARE(bar.pageValidator()->bottom(), 1);
        QCOMPARE(bar.pageValidator()->top(), 20);
        QCOMPARE(bar.slider()->maximum(), 19);
        // Takes a page from 0: index 4 reads "5" in the field and stays 4 on the slider.
        bar.setPage(4);
        QCOMPARE(bar.pageField()->text(), QStringLiteral("5"));
        QCOMPARE(bar.slider()->value(), 4);
        QCOMPARE(bar.height(), 50);
        QCOMPARE(bar.pageField()->size(), QSize(54, 50));
        QCOMPARE(bar.centerButton()->size(), QSize(26, 50));
        QCOMPARE(bar.goButton()->size(), QSize(32, 50));

        // Return in the field goes there.
        QSignalSpy go(&bar, &GoToFlowToolBar::goToPage);
        // setPage() left "5" in the field, and typing would be added to it.
        bar.pageField()->clear();
        QTest::keyClicks(bar.pageField(), QStringLiteral("12"));
        QTest::keyClick(bar.pageField(), Qt::Key_Return);
        QCOMPARE(go.size(), 1);
        QCOMPARE(go.first().at(0).toUInt(), 11u);

        // Quick navigation: the slider page, inverted in manga order; moving
        // the slider centres and shows the page.
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), true);
        m_settings->setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), true);
        // The bar does not notice changed settings by itself; it reads them again in this call.
        bar.updateOptions();
        QCOMPARE(bar.currentIndex(), 1);
        QVERIFY(bar.slider()->invertedAppearance());
        QSignalSpy centre(&bar, &GoToFlowToolBar::setCenter);
        // The slider stands at 4 from setPage(), so 7 is a real change. Setting the value it
        // already has would send nothing.
        bar.slider()->setValue(7);
        QCOMPARE(centre.size(), 1);
        QCOMPARE(centre.first().at(0).toUInt(), 7u);
        QCOMPARE(bar.pageField()->text(), QStringLiteral("8"));
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), false);
        m_settings->setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), false);
        // The same bar is switched back, which shows that leaving quick navigation undoes both the
        // slider page and its inverted direction.
        bar.updateOptions();
        QCOMPARE(bar.currentIndex(), 0);
        QVERIFY(!bar.slider()->invertedAppearance());
    }

    void comicWithoutPages_data()
    {
        QTest::addColumn<bool>("software");
        QTest::newRow("3D") << false;
        QTest::newRow("software") << true;
    }
    void comicWithoutPages()
    {
        QFETCH(bool, software);
        m_settings->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), software);
        GoToFlowWidget flow;
        flow.show();
        flow.setNumSlides(0);
        QCOMPARE(flow.toolBarWidget()->pageValidator()->top(), 0);
        // One less than the page count, as with 20 pages, which makes -1 for none.
        QCOMPARE(flow.toolBarWidget()->slider()->maximum(), -1);
        if (software) {
            // The two spacers at the ends are there even without pages, and -1 stands for no
            // current page.
            QCOMPARE(flow.softwareList()->count(), 2);
            QCOMPARE(flow.softwareList()->item(0)->flags(), Qt::NoItemFlags);
            QCOMPARE(flow.currentPage(), -1);
        }
        // Page 0 does not exist here, so both calls must be ignored. For the 3D flow the test asks
        // no more than that they return.
        flow.centerSlide(0);
        flow.setImageReady(0, pngBytes(QSize(10, 10), Qt::red));
        if (software)
            QCOMPARE(flow.currentPage(), -1);
    }

    void softwareList()
    {
        auto flow = softwareFlow(5, false);
        QListWidget *list = flow->softwareList();
        // Five pages and a spacer at each end. The page with index p is therefore item p + 1, and
        // an item's row equals the page number in its tool tip.
        QCOMPARE(list->count(), 7);
        QCOMPARE(list->item(0)->flags(), Qt::NoItemFlags);
        QCOMPARE(list->item(6)->flags(), Qt::NoItemFlags);
        QCOMPARE(list->item(1)->toolTip(), QStringLiteral("1"));
        QCOMPARE(list->item(5)->toolTip(), QStringLiteral("5"));
        QCOMPARE(list->item(3)->sizeHint(), QSize(150, 200));
        QCOMPARE(flow->currentPage(), 0);

        // A click on a page centres it and goes there; one on a spacer does
        // nothing.
        QSignalSpy go(flow.get(), &GoToFlowWidget::goToPage);
        // The list's signal is sent directly, so the test needs no item positions. Item 4 is page
        // index 3.
        emit list->itemClicked(list->item(4));
        QCOMPARE(go.size(), 1);
        QCOMPARE(go.first().at(0).toUInt(), 3u);
        QCOMPARE(flow->currentPage(), 3);
        // Item 6 is the spacer after the last page; the count stays at the one earlier click.
        emit list->itemClicked(list->item(6));
        QCOMPARE(go.size(), 1);
        // There is no index 9 among five pages, so the flow stays where it was instead of moving
        // to the last page.
        flow->centerSlide(9);
        QCOMPARE(flow->currentPage(), 3);
    }

    void softwareWheel_data()
    {
        // One entry per event, with both lists equally long; an empty {} is a null delta of that
        // kind. The flow starts at page 10. Pixel deltas add up across events: two of -60 make a
        // full step of 120, one alone turns nothing.
        QTest::addColumn<QList<QPoint>>("angles");
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::addColumn<int>("page");
        QTest::newRow("one notch towards the reader") << QList<QPoint>{ { 0, -120 } } << QList<QPoint>{ {} } << 11;
        QTest::newRow("one notch away") << QList<QPoint>{ { 0, 120 } } << QList<QPoint>{ {} } << 9;
        QTest::newRow("30 angle units: not yet") << QList<QPoint>{ { 0, -30 } } << QList<QPoint>{ {} } << 10;
        QTest::newRow("two pixel deltas of -60")
                << QList<QPoint>{ {}, {} } << QList<QPoint>{ { 0, -60 }, { 0, -60 } } << 11;
        QTest::newRow("one pixel delta of -60") << QList<QPoint>{ {} } << QList<QPoint>{ { 0, -60 } } << 10;
        // The larger of the two components decides, so -120 sideways wins over 20 upwards and goes
        // one page forward.
        QTest::newRow("sideways, larger component") << QList<QPoint>{ { -120, 20 } } << QList<QPoint>{ {} } << 11;
    }
    void softwareWheel()
    {
        QFETCH(QList<QPoint>, angles);
        QFETCH(QList<QPoint>, pixels);
        QFETCH(int, page);
        auto flow = softwareFlow(20, false);
        // Starts in the middle, so that a step either way has a page to go to.
        flow->centerSlide(10);
        QWidget *viewport = flow->softwareList()->viewport();
        for (qsizetype i = 0; i < angles.size(); ++i) {
            QWheelEvent event = wheel(viewport, angles.at(i), pixels.at(i));
            QCoreApplication::sendEvent(viewport, &event);
            // The event is accepted even when it was too small to turn a page; otherwise it would
            // go on to the parent widget.
            QVERIFY(event.isAccepted());
        }
        QCOMPARE(flow->currentPage(), page);
    }

    // Only the visible range and two pages on each side are decoded and
    // kept; moving on drops what falls out and decodes what comes in, one
    // page per event-loop turn.
    void softwareThumbnails()
    {
        auto flow = softwareFlow(60, true);
        // The visible range depends on the width, so it is fixed here for the numbers below.
        flow->resize(630, 274);
        flow->centerSlide(30);
        const int first = flow->firstVisiblePage();
        const int last = flow->lastVisiblePage();
        // 630 wide at 126: n = 4, so 30 - 2 - 2 to 30 + 1 + 2.
        QCOMPARE(first, 26);
        QCOMPARE(last, 33);
        // Centring only queues the work. The first turn of the event loop decodes one page, and it
        // is the centre page, so the page the reader looks at comes first.
        QVERIFY(flow->decodedPageSet().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(flow->decodedPageSet().size(), 1);
        QCOMPARE(flow->decodedPageSet(), QSet<int>{ 30 });
        // Pages 26 to 33 make 33 - 26 + 1 = 8 thumbnails, and the loop below makes sure that none
        // of them lies outside that range.
        QTRY_COMPARE(flow->decodedPageSet().size(), last - first + 1);
        for (int page : flow->decodedPageSet())
            QVERIFY(page >= first && page <= last);
        // Because of the leading spacer, item 31 is page 30, the centre, and item 25 is page 24,
        // outside the range.
        const QIcon icon = flow->softwareList()->item(31)->icon();
        QVERIFY(!icon.isNull());
        QVERIFY(flow->softwareList()->item(25)->icon().isNull());

        flow->centerSlide(40);
        // The range is now 36 to 43 and shares no page with the old one. No events have run since
        // the move, so the old thumbnails must be dropped within centerSlide() itself, not later.
        for (int page : flow->decodedPageSet())
            QVERIFY(page >= 36 && page <= 43);
        QVERIFY(flow->softwareList()->item(31)->icon().isNull());
        QTRY_COMPARE(flow->decodedPageSet().size(), 8);

        // Hidden: the queue is dropped, the thumbnails stay.
        flow->centerSlide(10);
        // Hidden before the eight pages around 10 could be decoded. If the queue went on running,
        // the wait below would be long enough to fill it up.
        flow->hide();
        QTest::qWait(50);
        QVERIFY(flow->decodedPageSet().size() < 8);
    }

    void keys_data()
    {
        // Every row starts at page 10 with "15" in the field. Arrow keys move from the list's
        // page, while Return, Enter and Space take the field's number, index 14. A goTo of -1
        // means that no page is sent: Space only centres. Right to left swaps the meaning of Left
        // and Right.
        QTest::addColumn<bool>("software");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("goTo");
        QTest::newRow("right") << true << false << int(Qt::Key_Right) << 11 << -1;
        QTest::newRow("left") << true << false << int(Qt::Key_Left) << 9 << -1;
        QTest::newRow("up") << true << false << int(Qt::Key_Up) << 9 << -1;
        QTest::newRow("right, right to left") << true << true << int(Qt::Key_Right) << 9 << -1;
        QTest::newRow("left, right to left") << true << true << int(Qt::Key_Left) << 11 << -1;
        QTest::newRow("return goes and centres") << true << false << int(Qt::Key_Return) << 14 << 14;
        QTest::newRow("enter") << true << false << int(Qt::Key_Enter) << 14 << 14;
        QTest::newRow("space centres") << true << false << int(Qt::Key_Space) << 14 << -1;
        QTest::newRow("other keys dropped") << true << false << int(Qt::Key_A) << 10 << -1;
    }
    void keys()
    {
        QFETCH(bool, software);
        QFETCH(bool, rightToLeft);
        QFETCH(int, key);
        QFETCH(int, page);
        QFETCH(int, goTo);
        auto flow = softwareFlow(20, false);
        // All rows ask for the software flow; keys on the 3D flow have a test of their own below.
        QVERIFY(software);
        flow->setFlowRightToLeft(rightToLeft);
        flow->centerSlide(10);
        // The field says 15 without the list having moved there.
        flow->toolBarWidget()->pageField()->setText(QStringLiteral("15"));
        QSignalSpy go(flow.get(), &GoToFlowWidget::goToPage);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Sent to the widget itself, not to the list or the field, whose own key handling would
        // otherwise come first.
        QCoreApplication::sendEvent(flow.get(), &event);
        QCOMPARE(flow->currentPage(), page);
        QCOMPARE(go.size(), goTo < 0 ? 0 : 1);
        if (goTo >= 0)
            QCOMPARE(go.first().at(0).toUInt(), uint(goTo));
    }

    // Keys on the 3D flow's window: Return goes and centres, Tab leaves.
    void keysOnThe3DFlow()
    {
        GoToFlowWidget flow;
        flow.show();
        TessaryPageFlow3D *pages = flow.pageFlow();
        QVERIFY(pages);
        // The 3D view is set up only after it is shown, through the event loop, so the test waits
        // before it gives it pages.
        QVERIFY(QTest::qWaitFor([&] { return PageFlowInspector::initialized(*pages); }, 5000));
        flow.setNumSlides(20);
        flow.toolBarWidget()->pageField()->setText(QStringLiteral("12"));
        QSignalSpy go(&flow, &GoToFlowWidget::goToPage);
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the 3D view, yet the signal is expected from the surrounding widget,
        // which knows the number in the field.
        QCoreApplication::sendEvent(pages, &returnKey);
        QCOMPARE(go.size(), 1);
        QCOMPARE(go.first().at(0).toUInt(), 11u);
        QCOMPARE(pages->centerIndex(), 11);

        // The shown flow animates to a new centre.
        flow.centerSlide(15);
        // centerIndex() names the target at once, so there is no need to wait for the animation to
        // end.
        QCOMPARE(pages->centerIndex(), 15);
        // Hidden, it jumps.
        flow.hide();
        flow.centerSlide(3);
        QCOMPARE(pages->centerIndex(), 3);
    }

    void updateConfigPerformance_data()
    {
        // Levels 0 to 3 are taken as stored; any other number, above or below, falls back to 1.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("level");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("7 reads as 1") << 7 << 1;
        QTest::newRow("-1 reads as 1") << -1 << 1;
    }
    void updateConfigPerformance()
    {
        QFETCH(int, stored);
        QFETCH(int, level);
        GoToFlowWidget flow;
        // Starts elsewhere so that every row changes the level.
        m_settings->setValue(QStringLiteral("PERFORMANCE"), level == 3 ? 0 : 3);
        flow.updateConfig(m_settings.get());
        m_settings->setValue(QStringLiteral("PERFORMANCE"), stored);
        // The second call makes the change under test. In the row "7 reads as 1" the level goes
        // from 3 to 1, so a value that was simply ignored would leave 3 and fail.
        flow.updateConfig(m_settings.get());
        flow.setNumSlides(40);
        QCOMPARE(int(PageFlowInspector::performance(*flow.pageFlow())), level);
    }

    void updateConfigCustomLook()
    {
        GoToFlowWidget flow;
        // All eleven values differ, so two keys that reached each other's setters would show up.
        // The setters below follow the same order: X_ROTATION is setCF_RX(), ZOOM_LEVEL is
        // setCF_Z().
        const struct
        {
            const char *key;
            int value;
        } keys[] = { { "X_ROTATION", 12 },     { "Y_POSITION", -30 },     { "COVER_DISTANCE", 40 },
                     { "CENTRAL_DISTANCE", 90 }, { "ZOOM_LEVEL", -20 },   { "Y_COVER_OFFSET", 300 },
                     { "Z_COVER_OFFSET", 250 },  { "COVER_ROTATION", 45 }, { "FADE_OUT_DIST", 50 },
                     { "LIGHT_STRENGTH", 3 },    { "MAX_ANGLE", 60 } };
        for (const auto &k : keys)
            m_settings->setValue(QLatin1String(k.key), k.value);
        // Type 5 is the one that takes its look from the keys above.
        m_settings->setValue(QStringLiteral("FLOW_TYPE_GL"), 5);
        flow.updateConfig(m_settings.get());
        const Preset custom = PageFlowInspector::preset(*flow.pageFlow());

        // The same eleven setters on the look it had (classic, the page
        // view's default type) give the same look.
        TessaryPageFlow3D expected(classicPreset);
        expected.setCF_RX(12);
        expected.setCF_Y(-30);
        expected.setX_Distance(40);
        expected.setCenter_Distance(90);
        expected.setCF_Z(-20);
        expected.setY_Distance(300);
        expected.setZ_Distance(250);
        expected.setRotation(45);
        expected.setFadeOutDist(50);
        expected.setLightStrenght(3);
        expected.setMaxAngle(60);
        const Preset wanted = PageFlowInspector::preset(expected);
        // Comparing the bytes covers every field of the look without naming it, including fields
        // added later. This relies on Preset being plain data whose bytes are its values.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&custom), sizeof custom),
                 QByteArray(reinterpret_cast<const char *>(&wanted), sizeof wanted));
        // Guards against an empty success: if neither the keys nor the setters had any effect,
        // both looks would still be classic and equal.
        QVERIFY(custom.cfRX != classicPreset.cfRX);

        // A built-in look replaces it; quick navigation fades at 20.
        m_settings->setValue(QStringLiteral("FLOW_TYPE_GL"), 1);
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), true);
        flow.updateConfig(m_settings.get());
        const Preset stripe = PageFlowInspector::preset(*flow.pageFlow());
        QCOMPARE(stripe.cfRX, stripePreset.cfRX);
        // The expected fade goes through the same setter, so the test does not depend on how the
        // setter stores 20.
        TessaryPageFlow3D faded(stripePreset);
        faded.setFadeOutDist(20);
        QCOMPARE(stripe.fadeOutDist, PageFlowInspector::preset(faded).fadeOutDist);
        QCOMPARE(flow.toolBarWidget()->currentIndex(), 1);

        // An unknown type changes nothing.
        m_settings->setValue(QStringLiteral("FLOW_TYPE_GL"), 9);
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), false);
        flow.updateConfig(m_settings.get());
        // With type 9 the look stays what the last known type made it, stripe, and does not fall
        // back to classic.
        QCOMPARE(PageFlowInspector::preset(*flow.pageFlow()).cfRX, stripePreset.cfRX);
    }

    // Quick navigation stretches the flow across its parent.
    void quickNavigationWidth()
    {
        QWidget parent;
        parent.resize(1000, 700);
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), true);
        // Belongs to the parent widget, which deletes it at the end of the test.
        auto *flow = new GoToFlowWidget(&parent);
        flow->updateSize();
        QCOMPARE(flow->width(), 1000);
        // Only the width follows the parent; the height stays at the 390 of the default thumbnail
        // size.
        QCOMPARE(flow->height(), 390);
        m_settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), false);
        parent.resize(1200, 700);
        flow->updateSize();
        // With quick navigation off the parent's new 1200 is ignored. The flow keeps the width it
        // had and does not return to 630 either.
        QCOMPARE(flow->width(), 1000);
    }

    void rendererInformation()
    {
        {
            // Built in a block of its own, so the 3D flow is gone before the setting changes to
            // the software one.
            GoToFlowWidget flow;
            // Before the first show only the requested backend is known, and the text says so.
            QCOMPARE(flow.rendererInformation(),
                     QStringLiteral("Go To Flow renderer: RHI (Null requested, not initialized)\n"));
            flow.show();
            QVERIFY(QTest::qWaitFor([&] { return flow.pageFlow()->isRhiInitialized(); }, 5000));
            // Only the first line is fixed once the backend runs; details that depend on it may
            // follow.
            QVERIFY(flow.rendererInformation().startsWith(QStringLiteral("Go To Flow renderer: RHI (Null)\n")));
        }
        m_settings->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), true);
        GoToFlowWidget software;
        // The software flow has no graphics backend to wait for, so its text is complete without
        // being shown.
        QCOMPARE(software.rendererInformation(), QStringLiteral("Go To Flow renderer: QWidget (Software)\n"));
    }
};

QTEST_MAIN(TestGoToFlow)
#include "tst_gotoflow.moc"
