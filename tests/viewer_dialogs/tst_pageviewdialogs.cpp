// The go-to and bookmarks dialogs inside the page view: they learn the page
// count and the bookmarks from the open comic, and what they send moves the
// view, never past the comic's end.

#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include "comic/bookmarks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPageViewDialogs : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, so a comic written by one test can be opened again by a later one.
    // The directory is removed with this object.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Owns the page view as its parent. m_viewer is therefore valid only until cleanup() drops the
    // window or openComic() replaces it.
    std::unique_ptr<QWidget> m_window;
    Viewer *m_viewer = nullptr;

    // Returns null when the page does not appear in time, and the caller checks that with QVERIFY.
    // The macro returns without a value, so it cannot be used in here.
    Viewer *openComic(int pages, int atPage)
    {
        // The name holds the page count, so the two tests with 8 pages share one file, written
        // only once.
        const QString path = m_dir.filePath(QStringLiteral("c%1.cbz").arg(pages));
        if (!QFileInfo::exists(path))
            ViewerFixtures::writeComic(path, pages, QSize(300, 450));
        m_window = std::make_unique<QWidget>();
        m_viewer = new Viewer(m_window.get());
        m_window->resize(400, 300);
        m_viewer->resize(400, 300);
        m_window->show();
        m_viewer->open(path, atPage);
        if (!waitForPage(atPage))
            return nullptr;
        return m_viewer;
    }

    // The index alone is not enough: the page must also be on screen. Gives up after ten seconds.
    bool waitForPage(int page)
    {
        return QTest::qWaitFor(
                [&] { return m_viewer->pageBuffer()->getIndex() == page && m_viewer->isShowingPage(); }, 10000);
    }

    void goToWithDialog(Viewer *viewer, const QString &typed)
    {
        viewer->showGoToDialog();
        QTest::keyClicks(viewer->goToDialog()->pageField(), typed);
        QTest::mouseClick(viewer->goToDialog()->goToButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Tessary::prepareViewerApplication();
        m_settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        // Settings left by an earlier run would otherwise decide how the view behaves.
        m_settings->clear();
        Tessary::Configuration::instance().load(m_settings.get());
    }

    void cleanup() { m_window.reset(); }

    // Takes the settings away from the configuration singleton while they still exist; m_settings
    // is destroyed later, with the test object.
    void cleanupTestCase() { Tessary::Configuration::instance().load(nullptr); }

    void goToDialogMovesWithinTheComic()
    {
        Viewer *viewer = openComic(20, 0);
        QVERIFY(viewer);
        QCOMPARE(viewer->goToDialog()->totalPagesText(), QStringLiteral("Total pages: 20"));
        goToWithDialog(viewer, QStringLiteral("20"));
        QVERIFY(waitForPage(19));
        QVERIFY(!viewer->goToDialog()->isVisible());
        goToWithDialog(viewer, QStringLiteral("21"));
        QVERIFY(viewer->goToDialog()->isVisible());
        // The refused 21 left the dialog open, so the test closes it itself. The view is still on
        // index 19, reached with "20".
        viewer->goToDialog()->close();
        QCOMPARE(viewer->pageBuffer()->getIndex(), 19);
    }

    // A dialog that has not heard the count yet lets any number through; the
    // page view must not move for one beyond the end.
    void goToBeforeThePageCountIsKnown()
    {
        Viewer *viewer = openComic(5, 2);
        QVERIFY(viewer);
        GoToDialog fresh;
        connect(&fresh, &GoToDialog::goToPage, viewer, &Viewer::goTo);
        fresh.open();
        QTest::keyClicks(fresh.pageField(), QStringLiteral("500"));
        QTest::mouseClick(fresh.goToButton(), Qt::LeftButton);
        QVERIFY(!fresh.isVisible());
        // A wrong move could come through the event loop, so it gets some time to happen before
        // the index is compared.
        QTest::qWait(50);
        QCOMPARE(viewer->pageBuffer()->getIndex(), 2);
        QVERIFY(viewer->isShowingPage());
    }

    void bookmarksDialogJumpsToABookmark()
    {
        Viewer *viewer = openComic(8, 3);
        QVERIFY(viewer);
        QCOMPARE(viewer->bookmarksDialog()->parentWidget(), m_window.get());
        // Marks the current page, index 3, which the dialog shows as "4". The view then goes to 6,
        // so that the jump back is a real move.
        viewer->setBookmark(true);
        viewer->goTo(6);
        QVERIFY(waitForPage(6));
        // Fills the dialog with the comic's present bookmarks; the label is read only after this.
        viewer->setBookmarks();
        BookmarksDialog *dialog = viewer->bookmarksDialog();
        QCOMPARE(dialog->textLabel(1)->text(), QStringLiteral("4"));
        dialog->show();
        QTest::mouseClick(dialog->imageLabel(1), Qt::LeftButton);
        QVERIFY(waitForPage(3));
        QVERIFY(!dialog->isVisible());
    }

    void bookmarkBeyondTheEndMovesNothing()
    {
        Viewer *viewer = openComic(8, 5);
        QVERIFY(viewer);
        Bookmarks stale;
        // Both numbers lie past index 7, the last of this comic, as if they had been kept from a
        // longer one. The loop clicks the latest page and the bookmark, and neither may move the
        // view from 5.
        stale.restore({ 40 }, 30);
        BookmarksDialog *dialog = viewer->bookmarksDialog();
        dialog->setBookmarks(stale);
        QCOMPARE(dialog->textLabel(1)->text(), QStringLiteral("41"));
        for (int slot : { 0, 1 }) {
            dialog->show();
            QTest::mouseClick(dialog->imageLabel(slot), Qt::LeftButton);
            QTest::qWait(50);
            QCOMPARE(viewer->pageBuffer()->getIndex(), 5);
            QVERIFY(viewer->isShowingPage());
        }
    }
};

QTEST_MAIN(TestPageViewDialogs)
#include "tst_pageviewdialogs.moc"
