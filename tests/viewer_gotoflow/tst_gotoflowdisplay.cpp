// The go-to flow and the magnifying glass on a real display, in the light
// and the dark theme: the 3D page flow (OpenGL) over a comic of solid-colour
// pages with its tool bar, the software flow, and the rectangular and
// circular glass. The checks are on pixels and state; the screenshots go to
// the artefacts for a person to judge.
#include "support/displaytest.h"
#include "viewer/pageviewfixture.h"

#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/gotoflowwidget.h"
#include "gotoflow/tessarypageflow3d.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "pageview/magnifyingglass.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>

#include <dlfcn.h>

namespace {

void shot(const QString &name)
{
    QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
}

// Pixels inside `area` of the screen within a few levels of `colour`.
int pixelsOfColour(const QRect &area, QColor colour)
{
    const QImage screen = DisplayTest::grabScreen();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = screen.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= 12 && qAbs(c.green() - colour.green()) <= 12
                && qAbs(c.blue() - colour.blue()) <= 12)
                ++count;
        }
    }
    return count;
}

QRect globalRect(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestGoToFlowDisplay : public QObject
{
    Q_OBJECT

private:
    ViewerFixtures::PageViewFixture f;
    QString m_comic;

    void applyScheme(const QString &scheme)
    {
        QApplication::setPalette(ViewerFixtures::desktopPalette(scheme == QLatin1String("dark")));
        const QJsonObject json =
                readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_" + scheme + ".json");
        QVERIFY(!json.isEmpty());
        ThemeManager::instance().applyThemeJson(json);
    }

    Viewer *openViewer(bool software)
    {
        f.settings()->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), software);
        Viewer *viewer = f.newViewer(QSize(900, 700));
        viewer->setWindowTitle(QStringLiteral("Go to flow"));
        if (!DisplayTest::showAndWait(viewer) || !f.openAndWait(viewer, m_comic, 5))
            return nullptr;
        return viewer;
    }

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // Mesa unloads its driver at exit, and LeakSanitizer can then name
        // neither the driver nor its one-time allocations: keep it loaded.
        for (const char *library : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        QVERIFY(f.setUp());
        m_comic = f.path(QStringLiteral("solid.cbz"));
        QVERIFY(ViewerFixtures::writeSolidComic(m_comic, 20));
    }
    void init() { f.resetSettings(); }
    void cleanup() { f.dropViewer(); }
    void cleanupTestCase()
    {
        QApplication::setPalette(ViewerFixtures::desktopPalette(false));
        f.tearDown();
    }

    void flowsAndGlass_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void flowsAndGlass()
    {
        QFETCH(QString, scheme);
        applyScheme(scheme);

        // The 3D flow: the centre thumbnail is page 6's colour.
        Viewer *viewer = openViewer(false);
        QVERIFY(viewer);
        GoToFlowWidget *flow = viewer->goToFlowWidget();
        viewer->showGoToFlow();
        QVERIFY(viewer->goToFlowIsVisible());
        QVERIFY(QTest::qWaitFor([&] { return flow->pageFlow()->isRhiInitialized(); }, 10000));
        QVERIFY(flow->rendererInformation().startsWith(QStringLiteral("Go To Flow renderer: RHI (OpenGL)\n")));
        QCOMPARE(flow->toolBarWidget()->pageField()->text(), QStringLiteral("6"));
        QCOMPARE(flow->pageFlow()->centerIndex(), 5);
        const QRect flowArea = globalRect(flow->pageFlowContainer());
        const QRect centre(flowArea.center().x() - 40, flowArea.top() + flowArea.height() / 4, 80,
                           flowArea.height() / 3);
        QVERIFY2(QTest::qWaitFor([&] { return pixelsOfColour(centre, ViewerFixtures::solidColour(5)) > 300; },
                                 15000),
                 qPrintable(QString::number(pixelsOfColour(centre, ViewerFixtures::solidColour(5)))));
        QTest::qWait(300);
        shot(scheme + QStringLiteral("_01_goto_flow_3d"));

        // Moving in the flow moves the tool bar's page.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(flow->pageFlow(), &right);
        QTRY_COMPARE(flow->toolBarWidget()->pageField()->text(), QStringLiteral("7"));
        QVERIFY(QTest::qWaitFor([&] { return pixelsOfColour(centre, ViewerFixtures::solidColour(6)) > 300; },
                                15000));
        QTest::qWait(300);
        shot(scheme + QStringLiteral("_02_goto_flow_3d_moved"));
        flow->toolBarWidget()->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + scheme
                                           + QStringLiteral("_03_goto_flow_toolbar.png"));
        const QStringList clipped = DisplayTest::clippedTexts(flow->toolBarWidget());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        viewer->goToFlowSwitch();
        QVERIFY(!viewer->goToFlowIsVisible());

        // The rectangular and the circular glass over the page.
        const QPoint over = viewer->mapToGlobal(QPoint(450, 350));
        QCursor::setPos(over);
        QTRY_COMPARE(QCursor::pos(), over);
        viewer->showMagnifyingGlass();
        MagnifyingGlass *glass = viewer->magnifyingGlass();
        QVERIFY(glass->isVisible());
        QTest::qWait(300);
        QVERIFY(pixelsOfColour(globalRect(glass), ViewerFixtures::solidColour(5)) > 1000);
        shot(scheme + QStringLiteral("_04_magnifying_glass"));
        glass->setCircular(true);
        QTest::qWait(300);
        QCOMPARE(glass->size(), QSize(350, 350));
        // The ring, dark grey, at the glass's left edge.
        QCOMPARE(pixelsOfColour(QRect(globalRect(glass).left() + 2, globalRect(glass).center().y() - 1, 3, 3),
                                QColor(30, 30, 30))
                         > 0,
                 true);
        shot(scheme + QStringLiteral("_05_magnifying_glass_circular"));
        glass->setCircular(false);
        viewer->hideMagnifyingGlass();
        f.dropViewer();

        // The software flow, its thumbnails decoded around page 6.
        viewer = openViewer(true);
        QVERIFY(viewer);
        flow = viewer->goToFlowWidget();
        QVERIFY(flow->usesSoftwareFlow());
        viewer->showGoToFlow();
        QTRY_COMPARE(viewer->goToFlowSlideAnimation()->state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(flow->decodedPageSet().contains(5) && flow->decodedPageSet().contains(7));
        QTest::qWait(300);
        const QRect list = globalRect(flow->softwareList());
        const QRect listCentre(list.center().x() - 30, list.top() + 20, 60, list.height() - 40);
        QVERIFY(pixelsOfColour(listCentre, ViewerFixtures::solidColour(5)) > 300);
        shot(scheme + QStringLiteral("_06_goto_flow_software"));
        viewer->goToFlowSwitch();
        QTRY_VERIFY(!viewer->goToFlowIsVisible());
    }
};

QTEST_MAIN(TestGoToFlowDisplay)
#include "tst_gotoflowdisplay.moc"
