// The page view's notices and information text: "Last page!" and "Cover!"
// and the second try that opens the next or previous comic, the page
// information badge's text, the zoom notices and the fold shadow switch.

#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "pageview/comicpagelabel.h"
#include "pageview/notificationslabelwidget.h"
#include "pageview/pagelabelwidget.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test opens a generated comic in its own viewer and checks what the viewer shows or signals.
// Settings are emptied and reloaded before each test, so a test that needs other values stores
// them and loads the configuration again before it calls openComic.
class TestPageOverlays : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The configuration is loaded from this same object, so tests can read back through it what
    // the viewer stores.
    std::unique_ptr<QSettings> m_settings;
    // Declared last and so destroyed first, before the settings and the directory that holds its
    // comic.
    std::unique_ptr<Viewer> m_viewer;

    // Writes the comic once per page count and reuses the file in later tests. The page index
    // counts from 0. Returns null when the page does not come up in time, so callers check the
    // pointer before using it. The viewer stays owned by m_viewer.
    Viewer *openComic(int pages, int atPage)
    {
        const QString path = m_dir.filePath(QStringLiteral("c%1.cbz").arg(pages));
        if (!QFileInfo::exists(path))
            ViewerFixtures::writeComic(path, pages, QSize(300, 450));
        m_viewer = std::make_unique<Viewer>();
        m_viewer->resize(600, 400);
        m_viewer->show();
        m_viewer->open(path, atPage);
        if (!waitForPage(atPage))
            return nullptr;
        return m_viewer.get();
    }

    // Runs the event loop for up to ten seconds until the buffer stands on the page and the view
    // shows it. The index alone would not prove that the page is on screen.
    bool waitForPage(int page)
    {
        // The strip of continuous mode is not the page label.
        return QTest::qWaitFor([&] {
            return m_viewer->pageBuffer()->getIndex() == page && (m_viewer->isShowingPage() || m_viewer->isContinuous());
        }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Tessary::prepareViewerApplication();
        m_settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    }

    void init()
    {
        // Loading after the clear makes the configuration drop what the previous test had set.
        m_settings->clear();
        Tessary::Configuration::instance().load(m_settings.get());
    }

    // Runs after a failed test too, so no viewer is still alive when init clears the settings.
    void cleanup() { m_viewer.reset(); }

    // Takes the settings object away from the shared configuration before the object is destroyed
    // with this test class.
    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }

    // L: the buffer says there is no page after, C: none before, P / N: a
    // real move back / forward in between.
    void noticeSequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("nextComics");
        QTest::addColumn<int>("previousComics");

        const QString last = QStringLiteral("Last page!");
        const QString cover = QStringLiteral("Cover!");
        // The first signal shows the notice. The second one in a row opens the next comic and
        // shows nothing.
        QTest::newRow("last twice") << "LL" << QStringList { last } << 1 << 0;
        // A real move back forgets the first signal, so the second L only shows the notice again.
        QTest::newRow("last, back, last") << "LPL" << QStringList { last, last } << 0 << 0;
        // Opening the next comic also starts the count over: L shows, L opens, L shows again.
        QTest::newRow("last three times") << "LLL" << QStringList { last, last } << 1 << 0;
        QTest::newRow("last then cover") << "LC" << QStringList { last, cover } << 0 << 0;
        // Each end cancels the other's pending second try, so three alternating signals give three
        // notices and open nothing.
        QTest::newRow("last, cover, last") << "LCL" << QStringList { last, cover, last } << 0 << 0;
        QTest::newRow("cover twice") << "CC" << QStringList { cover } << 0 << 1;
        QTest::newRow("cover, forward, cover") << "CNC" << QStringList { cover, cover } << 0 << 0;
        QTest::newRow("cover then last") << "CL" << QStringList { cover, last } << 0 << 0;
        // A move forward does not cancel a pending last page, just as a move back would: compare
        // "last, back, last".
        QTest::newRow("last, forward, last") << "LNL" << QStringList { last } << 1 << 0;
    }

    void noticeSequences()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, notices);
        QFETCH(int, nextComics);
        QFETCH(int, previousComics);

        // Page index 2 of 6 has neighbours on both sides, so the single P or N in a row is a real
        // move and raises no end signal of its own.
        Viewer *viewer = openComic(6, 2);
        QVERIFY(viewer);
        QSignalSpy next(viewer, &Viewer::openNextComic);
        QSignalSpy previous(viewer, &Viewer::openPreviousComic);
        NotificationsLabelWidget *notice = viewer->notificationsLabel();
        QStringList seen;
        for (QChar step : steps) {
            // Cleared before each step, so a notice seen afterwards was raised by that step and is
            // not left from an earlier one.
            notice->hide();
            notice->setText(QString());
            if (step == QLatin1Char('L'))
                emit viewer->pageBuffer()->isLast();
            else if (step == QLatin1Char('C'))
                emit viewer->pageBuffer()->isCover();
            else if (step == QLatin1Char('P'))
                viewer->prev();
            else
                viewer->next();
            if (notice->isVisible())
                seen << notice->text();
        }
        QCOMPARE(seen, notices);
        QCOMPARE(next.size(), nextComics);
        QCOMPARE(previous.size(), previousComics);
    }

    // The real thing: the reader turns past the end, then past the start.
    void turningPastTheEnds()
    {
        // Index 2 is the last of three pages, so the first next() already runs past the end.
        Viewer *viewer = openComic(3, 2);
        QVERIFY(viewer);
        QSignalSpy next(viewer, &Viewer::openNextComic);
        QSignalSpy previous(viewer, &Viewer::openPreviousComic);
        NotificationsLabelWidget *notice = viewer->notificationsLabel();

        viewer->next();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Last page!"));
        // The notice is centred in the view: 200 by 120 inside 600 by 400 puts it at (200, 140).
        QCOMPARE(notice->pos(), QPoint((600 - 200) / 2, (400 - 120) / 2));
        QCOMPARE(next.size(), 0);
        viewer->next();
        QCOMPARE(next.size(), 1);

        viewer->goTo(0);
        // The buffer must have reached the first page, or prev() would be an ordinary move.
        QVERIFY(waitForPage(0));
        viewer->resize(800, 500);
        viewer->prev();
        QCOMPARE(notice->text(), QStringLiteral("Cover!"));
        // Centred for the new size: (300, 190) in 800 by 500.
        QCOMPARE(notice->pos(), QPoint((800 - 200) / 2, (500 - 120) / 2));
        viewer->prev();
        QCOMPARE(previous.size(), 1);
        // The notice fades out and hides itself.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 3000);
    }

    void informationText_data()
    {
        QTest::addColumn<int>("mode"); // 0 single, 1 double, 2 manga, 3 continuous
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("pattern");
        // The comic is opened at index 4, which the badge counts from 1 as page 5. Manga order
        // names the higher page of the spread first, as 6-5.
        QTest::newRow("single") << 0 << false << QStringLiteral("^5/12$");
        QTest::newRow("single, time") << 0 << true << QStringLiteral("^5/12 - \\d\\d:\\d\\d$");
        QTest::newRow("spread") << 1 << false << QStringLiteral("^5-6/12$");
        QTest::newRow("manga spread, time") << 2 << true << QStringLiteral("^6-5/12 - \\d\\d:\\d\\d$");
        QTest::newRow("continuous, time") << 3 << true << QStringLiteral("^5/12 - \\d\\d:\\d\\d$");
    }

    void informationText()
    {
        QFETCH(int, mode);
        QFETCH(bool, withTime);
        QFETCH(QString, pattern);
        m_settings->setValue(QStringLiteral("SHOW_TIME_IN_INFO"), withTime);
        // Manga needs both switches, the double page and the manga order, so mode 2 sets the two
        // of them.
        m_settings->setValue(QStringLiteral("DOUBLE_PAGE"), mode == 1 || mode == 2);
        m_settings->setValue(QStringLiteral("CONTINUOUS_SCROLL"), mode == 3);
        m_settings->setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), mode == 2);
        Tessary::Configuration::instance().load(m_settings.get());

        Viewer *viewer = openComic(12, 4);
        QVERIFY(viewer);
        const QRegularExpression expected(pattern);
        // The text may settle only after the page is shown, so the match is retried.
        QTRY_VERIFY2(expected.match(viewer->informationLabel()->text()).hasMatch(),
                     qPrintable(viewer->informationLabel()->text()));
    }

    void informationFollowsMovesAndSwitch()
    {
        // Without the time the text is fixed and can be compared whole.
        m_settings->setValue(QStringLiteral("SHOW_TIME_IN_INFO"), false);
        Tessary::Configuration::instance().load(m_settings.get());
        Viewer *viewer = openComic(12, 0);
        QVERIFY(viewer);
        PageLabelWidget *badge = viewer->informationLabel();
        QTRY_COMPARE(badge->text(), QStringLiteral("1/12"));
        viewer->next();
        QTRY_COMPARE(badge->text(), QStringLiteral("2/12"));

        QVERIFY(badge->y() < 0);
        viewer->informationSwitch();
        // The switch is stored at once, before the badge has finished sliding.
        QCOMPARE(m_settings->value(QStringLiteral("SHOW_INFO")).toBool(), true);
        QTRY_VERIFY(!badge->isAnimating());
        QCOMPARE(badge->pos(), QPoint(viewer->width() - badge->width(), 0));
        viewer->resize(700, 450);
        // At rest in view, the badge follows the resize straight away, with no wait for an
        // animation.
        QCOMPARE(badge->pos(), QPoint(700 - badge->width(), 0));
        viewer->informationSwitch();
        QCOMPARE(m_settings->value(QStringLiteral("SHOW_INFO")).toBool(), false);
        QTRY_VERIFY(!badge->isAnimating());
        QCOMPARE(badge->y(), -badge->height());

        // Stored on: the next opening brings the badge back by itself.
        viewer->informationSwitch();
        QTRY_VERIFY(!badge->isAnimating());
        // The old viewer goes before the new one is built, so only the stored SHOW_INFO can carry
        // the badge over.
        m_viewer.reset();
        viewer = openComic(12, 3);
        QVERIFY(viewer);
        QTRY_VERIFY(!viewer->informationLabel()->isAnimating() && viewer->informationLabel()->y() == 0);
        QTRY_COMPARE(viewer->informationLabel()->text(), QStringLiteral("4/12"));
    }

    void zoomNotices()
    {
        Viewer *viewer = openComic(3, 0);
        QVERIFY(viewer);
        // One step up from the starting zoom of 100 gives 110%.
        viewer->increaseZoomFactor();
        QCOMPARE(viewer->notificationsLabel()->text(), QStringLiteral("110%"));
        QVERIFY(viewer->notificationsLabel()->isVisible());
        QVERIFY(!viewer->zoomIndicatorLabel()->isVisible());

        // A zoom from the slider shows neither.
        viewer->notificationsLabel()->hide();
        viewer->updateZoomRatio(150);
        QVERIFY(!viewer->zoomIndicatorLabel()->isVisible());
        QVERIFY(!viewer->notificationsLabel()->isVisible());
        // The indicator's text and place are kept up to date even while it is hidden. At 100 by 60
        // with a margin of 16 it sits at (484, 324) in the 600 by 400 view.
        QCOMPARE(viewer->zoomIndicatorLabel()->text(),
                 QStringLiteral("<span style=\"color:white; font-size:12px;\">150%</span>"));
        QCOMPARE(viewer->zoomIndicatorLabel()->pos(), QPoint(600 - 100 - 16, 400 - 60 - 16));
    }

    void foldShadowOnlyOnComposedDoublePages_data()
    {
        QTest::addColumn<bool>("doublePage");
        QTest::addColumn<bool>("shadowSetting");
        QTest::addColumn<bool>("shadow");
        // The shadow needs both the double page mode and its own setting; either one alone leaves
        // it off.
        QTest::newRow("double, on") << true << true << true;
        QTest::newRow("double, off") << true << false << false;
        QTest::newRow("single, on") << false << true << false;
    }

    void foldShadowOnlyOnComposedDoublePages()
    {
        QFETCH(bool, doublePage);
        QFETCH(bool, shadowSetting);
        QFETCH(bool, shadow);
        m_settings->setValue(QStringLiteral("DOUBLE_PAGE"), doublePage);
        m_settings->setValue(QStringLiteral("DOUBLE_PAGE_SHADOW"), shadowSetting);
        Tessary::Configuration::instance().load(m_settings.get());
        Viewer *viewer = openComic(6, 2);
        QVERIFY(viewer);
        auto *label = qobject_cast<Tessary::ComicPageLabel *>(viewer->pageLabel());
        QVERIFY(label);
        QTRY_COMPARE(label->shadowEnabled(), shadow);
        if (shadow) {
            // Both pages of the spread are 300 wide, so the seam falls in the middle.
            QCOMPARE(label->seamRatio(), 0.5);
            QCOMPARE(label->seamOrientation(), Qt::Vertical);
        }
    }
};

QTEST_MAIN(TestPageOverlays)
#include "tst_pageoverlays.moc"
