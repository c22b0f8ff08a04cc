// The information view on a real display, with the stand-in scene: the
// comics toolbar under the scene, the scene drawn in the theme's colours with
// the covers of the rows, the focus handed to the scene, full screen.

#include "infoviewfixture.h"

#include "library_comics_views/gldriver.h"
#include "support/displaytest.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The test finds its window in the accessibility tree by this title, so the window and the lookup
// have to share it.
const QString windowTitle = QStringLiteral("Information comics view");

// Allows each channel to differ by 2, to absorb rounding in drawing: 200 matches 202 but not 203.
// Alpha is not compared.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// A cover of one colour where the model looks for the row's cover.
void writeCovers(const ComicModel &model)
{
    // Rows take the colours in turn, so row 3 gets the first one again.
    const QList<QColor> colors { QColor(200, 60, 50), QColor(60, 120, 200), QColor(70, 160, 90) };
    for (int row = 0; row < model.rowCount(); ++row) {
        const QUrl cover = model.index(row, 0).data(ComicModel::CoverPathRole).toUrl();
        // A row whose cover is not a local file has no path to write to and is left without an
        // image.
        if (!cover.isLocalFile())
            continue;
        // QImage::save does not create missing folders, so the cover's folder has to exist first.
        QDir().mkpath(QFileInfo(cover.toLocalFile()).path());
        QImage image(130, 200, QImage::Format_RGB32);
        image.fill(colors.at(row % colors.size()));
        image.save(cover.toLocalFile(), "JPG");
    }
}

} // namespace

class TestInfoComicsViewDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Drawn with OpenGL on Mesa's software driver, as the program draws
        // its scenes under Xvfb.
        keepGlDriverLoaded();
        ThemeTestSupport::useLibraryApplicationNames();
        useBuiltinTheme(QStringLiteral("light"));
    }

    void viewWithToolBar()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        InfoViewFixture fixture;
        // The paths come from rows the model already holds, so the covers can only be written once
        // the fixture exists. The reload follows, with the files in place.
        writeCovers(fixture.comics);
        fixture.comics.reload();

        // Declared after the fixture, so it is destroyed first and takes the view down while the
        // model still exists, even when a failed check returns early.
        QWidget window;
        window.setWindowTitle(windowTitle);
        window.resize(900, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new SceneInfoView;
        view->loadStubScene();
        layout->addWidget(view);
        view->setModel(&fixture.comics);
        auto *toolBar = new QToolBar;
        toolBar->setAccessibleName(QStringLiteral("Comics toolbar"));
        toolBar->addAction(QStringLiteral("Open"));
        view->setToolBar(toolBar);
        // Index 1 is the second row; the title check below expects its text to begin with "Row
        // 1:".
        view->setCurrentIndex(fixture.comics.index(1, 0));

        QVERIFY(DisplayTest::showAndWait(&window));
        // Being shown does not mean the scene has drawn its content, so the event loop runs a
        // little longer before pixels are read.
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("info_view")).isEmpty());

        const GridAndInfoViewTheme &colors = ThemeManager::instance().currentTheme().gridAndInfoView;
        const QImage screen = DisplayTest::grabScreen();
        // The flow's band on top, the information below it.
        QVERIFY(near(screen.pixelColor(view->container()->mapToGlobal(QPoint(5, 5))),
                     colors.backgroundBlurOverlayColor));
        // With no margins in a 900 wide window, x = 700 falls inside the container; y is 10 pixels
        // above its bottom edge.
        QVERIFY(near(screen.pixelColor(view->container()->mapToGlobal(QPoint(700, view->container()->height() - 10))),
                     colors.infoBackgroundColor));
        QCOMPARE(view->item("currentTitle")->property("text").toString().left(6), QStringLiteral("Row 1:"));
        QVERIFY(toolBar->geometry().top() >= view->container()->geometry().bottom());
        QVERIFY(toolBar->isVisible());
        QVERIFY(DisplayTest::clippedTexts(&window).isEmpty());

        // Focus is first requested elsewhere, so the check below depends on focusView moving it.
        toolBar->setFocus();
        view->focusView(Qt::OtherFocusReason);
        QTRY_VERIFY(view->container()->hasFocus());

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(windowTitle, &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        for (const char *expected : { "Cover flow and comic information", "Comics toolbar" })
            QVERIFY2(names.contains(QLatin1String(expected)), expected);

        view->toFullScreen();
        // Visibility is polled in both directions, as the change may need the event loop to run.
        QTRY_VERIFY(!toolBar->isVisible());
        view->toNormal();
        QTRY_VERIFY(toolBar->isVisible());
    }

};

QTEST_MAIN(TestInfoComicsViewDisplay)
#include "tst_infocomicsviewdisplay.moc"
