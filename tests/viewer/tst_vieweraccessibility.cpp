// The viewer as a screen reader meets it, read over AT-SPI by another
// process: what floats over the page (the message, the translator panel) is
// in the tree while it is shown, and a popup that closed (the zoom slider,
// the bookmarks dialog) is not. Screenshots of each state go to the
// artefacts.

#include "support/displaytest.h"
#include "viewer/viewerfixtures.h"

#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"
#include "widgets/tessaryslider.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using Tessary::MainWindowViewer;

namespace {

QStringList namesOf(const QList<DisplayTest::AccessibleNode> &tree)
{
    QStringList names;
    for (const DisplayTest::AccessibleNode &node : tree)
        names << node.name;
    return names;
}

QString describe(const QList<DisplayTest::AccessibleNode> &tree)
{
    QStringList lines;
    for (const DisplayTest::AccessibleNode &node : tree)
        lines << QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(": ") + node.name;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestViewerAccessibility : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QList<DisplayTest::AccessibleNode> treeOf(const QWidget &window)
    {
        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(window.windowTitle(), &error);
        if (tree.isEmpty())
            qWarning("no accessibility tree: %s", qPrintable(error));
        return tree;
    }

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(m_dir.isValid());
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
        // The second page's bytes are no image.
        QVERIFY(TestArchives::writeArchive(m_dir.filePath(QStringLiteral("broken.cbz")),
                                           { { QStringLiteral("p1.png"), ViewerFixtures::pageImage(0) },
                                             { QStringLiteral("p2.png"), QByteArray(500, 'x') },
                                             { QStringLiteral("p3.png"), ViewerFixtures::pageImage(2) } }));
    }

    void overlaysAndPopups()
    {
        QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat).clear();
        MainWindowViewer window;
        QVERIFY(DisplayTest::showAndWait(&window));
        window.openComicFromPath(m_dir.filePath(QStringLiteral("broken.cbz")));
        Viewer *view = window.pageView();
        QTRY_VERIFY_WITH_TIMEOUT(view->isShowingPage(), 10000);

        // The tool bar is named as a reader would say it, without a mnemonic.
        QList<DisplayTest::AccessibleNode> tree = treeOf(window);
        QVERIFY(!tree.isEmpty());
        for (const DisplayTest::AccessibleNode &node : tree) {
            if (node.role == QStringLiteral("tool bar"))
                QVERIFY2(!node.name.contains(QLatin1Char('&')), qPrintable(node.name));
        }
        QVERIFY2(namesOf(tree).contains(QStringLiteral("Comic tool bar")), qPrintable(describe(tree)));

        // A page that cannot be shown says so to the reader's tool too.
        window.actionById(QStringLiteral("NEXT_ACTION_T"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(view->messageText(), QStringLiteral("Page not available!"), 10000);
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("01_page_not_available")).isEmpty());
        tree = treeOf(window);
        QVERIFY2(namesOf(tree).contains(QStringLiteral("Page not available!")), qPrintable(describe(tree)));

        // The translator panel and what is in it, while it is open.
        window.actionById(QStringLiteral("SHOW_DICTIONARY_ACTION_T"))->trigger();
        QTRY_VERIFY(view->translatorIsVisible());
        QTest::qWait(400);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("02_translator")).isEmpty());
        tree = treeOf(window);
        for (const char *name : { "Tessary translator", "Text to translate", "Translate", "clear" })
            QVERIFY2(namesOf(tree).contains(QLatin1String(name)), qPrintable(name + QLatin1Char('\n') + describe(tree)));
        // The language boxes are named for what they choose, not by the
        // language they show (Qt's own naming on Linux).
        QStringList combos;
        for (const DisplayTest::AccessibleNode &node : tree) {
            if (node.role == QStringLiteral("combo box"))
                combos << node.name;
        }
        QCOMPARE(combos, QStringList({ QStringLiteral("Source language"), QStringLiteral("Target language") }));
        window.actionById(QStringLiteral("SHOW_DICTIONARY_ACTION_T"))->trigger();
        QTRY_VERIFY(!view->translatorIsVisible());
        tree = treeOf(window);
        QVERIFY2(!namesOf(tree).contains(QStringLiteral("Text to translate")), qPrintable(describe(tree)));

        // The zoom slider while it is open, and after.
        window.zoomSliderAction()->trigger();
        QTRY_VERIFY(window.zoomSlider()->isVisible());
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("03_zoom_slider")).isEmpty());
        tree = treeOf(window);
        QVERIFY2(namesOf(tree).contains(QStringLiteral("Zoom level")), qPrintable(describe(tree)));
        window.zoomSliderAction()->trigger();
        QTRY_VERIFY(!window.zoomSlider()->isVisible());
        tree = treeOf(window);
        QVERIFY2(!namesOf(tree).contains(QStringLiteral("Zoom level")), qPrintable(describe(tree)));
        QVERIFY2(!namesOf(tree).contains(QStringLiteral("Reset")), qPrintable(describe(tree)));

        // The bookmarks dialog: a window of its own while open, gone once closed.
        window.actionById(QStringLiteral("SHOW_BOOKMARKS_ACTION_T"))->trigger();
        BookmarksDialog *bookmarks = view->bookmarksDialog();
        QVERIFY(bookmarks);
        QTRY_VERIFY(bookmarks->isVisible());
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("04_bookmarks")).isEmpty());
        QString error;
        QVERIFY2(DisplayTest::accessibleWindowNames(&error).contains(QStringLiteral("Bookmarks")), qPrintable(error));
        QTest::keyClick(bookmarks, Qt::Key_M);
        QTRY_VERIFY(!bookmarks->isVisible());
        QTRY_VERIFY2(!DisplayTest::accessibleWindowNames(&error).contains(QStringLiteral("Bookmarks")),
                     qPrintable(DisplayTest::accessibleWindowNames().join(QLatin1Char(','))));
        tree = treeOf(window);
        QVERIFY2(!namesOf(tree).contains(QStringLiteral("Latest page thumbnail")), qPrintable(describe(tree)));

        // Shown again, it is back.
        window.actionById(QStringLiteral("SHOW_BOOKMARKS_ACTION_T"))->trigger();
        QTRY_VERIFY(bookmarks->isVisible());
        QTRY_VERIFY(DisplayTest::accessibleWindowNames().contains(QStringLiteral("Bookmarks")));
        bookmarks->hide();

        // The go-to dialog the same way.
        window.actionById(QStringLiteral("GO_TO_PAGE_ACTION_T"))->trigger();
        QTRY_VERIFY(view->goToDialog()->isVisible());
        QTRY_VERIFY(DisplayTest::accessibleWindowNames().contains(QStringLiteral("Go to...")));
        view->goToDialog()->close();
        QTRY_VERIFY2(!DisplayTest::accessibleWindowNames().contains(QStringLiteral("Go to...")),
                     qPrintable(DisplayTest::accessibleWindowNames().join(QLatin1Char(','))));
        window.close();
    }
};

QTEST_MAIN(TestViewerAccessibility)
#include "tst_vieweraccessibility.moc"
