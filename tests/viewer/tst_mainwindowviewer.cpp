// The viewer's main window on an offscreen screen of 1920 x 1080: its
// placement and stored geometry, full screen, escape, double click, drops,
// the open dialogs and recent files, the folder neighbours, and library mode
// against a library socket of the test's own.

#include "db/tst_dbhelper_fixture.h"
#include "logcapture.h"
#include "testsupport.h"
#include "viewer/fakelibraryserver.h"
#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "continuouspagewidget.h"
#include "library/tessarylibraries.h"
#include "libraryclient/libraryprogramslist.h"
#include "mainwindowviewer.h"
#include "pageview/viewer.h"
#include "render.h"
#include "viewerstartup.h"

#include <QAction>
#include <QDateTime>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <optional>

using Tessary::MainWindowViewer;
using ViewerFixtures::MessageBoxWatcher;

namespace {

// The name is the last segment of the path, so "/Series/b.cbz" gives "b.cbz". An empty path gives
// an empty name, which is how libraryIdOnlyReply builds a record that carries little more than its
// id. The default of 3 pages matches the comics written into the library folder.
ComicDB libraryComic(quint64 id, const QString &path, int numPages = 3)
{
    ComicDB comic;
    comic.id = id;
    comic.path = path;
    comic.name = path.section(QLatin1Char('/'), -1);
    comic.info.numPages = numPages;
    return comic;
}

// The comic record of a reading-state request body.
ComicDB sentComic(const QByteArray &frame, bool *withNext = nullptr, quint64 *nextId = nullptr)
{
    QDataStream in(FakeLibraryServer::bodyOf(frame));
    // Has to come before the first read: settings on a QDataStream only affect what is read after
    // them.
    Tessary::setUpLocalStream(in);
    quint8 type = 9;
    quint64 library = 0;
    ComicDB comic;
    in >> type >> library >> comic;
    // The next comic's id is an optional tail without a flag of its own, so bytes left over after
    // the record are the sign that one was sent.
    if (withNext)
        *withNext = !in.atEnd();
    // Without a next id in the body the caller's variable keeps its old value; withNext tells the
    // two cases apart.
    if (nextId && !in.atEnd())
        in >> *nextId;
    // A request of any other type gives a default-constructed record, not the one decoded above.
    return type == 1 ? comic : ComicDB();
}

// The library programs' list as they write it: under their own name, in
// their own folder. Returns the ids given, in order.
QList<int> writeLibraryProgramsList(const QStringList &folders)
{
    const QString viewerName = QCoreApplication::applicationName();
    // The name is borrowed for the lookup and the save, and given back before the return whether
    // or not the save worked. Left in place, it would apply to the viewer under test as well.
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    TessaryLibraries libraries;
    QList<int> ids;
    for (const QString &folder : folders) {
        // Counts from the ids gathered so far: "Library 1", then "Library 2". The names have to
        // differ, since the id is looked up by name right after adding.
        const QString name = QStringLiteral("Library %1").arg(ids.size() + 1);
        libraries.addLibrary(name, folder);
        ids << libraries.getId(name);
    }
    const bool saved = libraries.save();
    QCoreApplication::setApplicationName(viewerName);
    // A failed save gives an empty list, which the callers catch by comparing the size with the
    // number of folders they passed.
    return saved ? ids : QList<int>();
}

// Plays a drag and drop as two direct events. sendEvent returns after the window has handled the
// event, so the mime data on the stack outlives both. A QVERIFY that fails here normally returns
// from this helper only: the test is marked as failed, but its caller carries on with the next
// line.
void dropUrls(QWidget *window, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

// Each test builds its window through newWindow and steers it by actions, events or direct calls.
// State passes from one window to the next through the viewer's settings file, so closeWindow
// followed by newWindow plays a restart, and a test may edit the file in between. The library
// tests also run a FakeLibraryServer, hand it the reply to the opening request and then read the
// requests it collected.
class TestMainWindowViewer : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase and shared by all tests, which therefore have to leave it as
    // they found it. A stray plain/gone.cbz, for example, would break the missing path row of
    // drops and give "issue 2.cbz" a previous comic.
    QTemporaryDir m_dir;
    // Owns the current window. Pointers handed out by newWindow dangle after the next newWindow or
    // closeWindow.
    std::unique_ptr<MainWindowViewer> m_window;

    // A fresh object for each call. Used as a temporary it ends with the statement, and its
    // destructor writes pending changes to the file.
    QSettings settingsFile() const { return QSettings(Tessary::viewerSettingsFilePath(), QSettings::IniFormat); }

    MainWindowViewer *newWindow(bool show = true)
    {
        // The old window goes before the new one is constructed. With the assignment alone, both
        // would be alive for a moment, sharing one settings file.
        m_window.reset();
        m_window = std::make_unique<MainWindowViewer>();
        if (show)
            m_window->show();
        return m_window.get();
    }

    void closeWindow()
    {
        // A window's close event handler does not run when the object is merely destroyed, and
        // storing the geometry and sending the reading state are expected on closing.
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Page is 0-based, while records count from 1: a record's page 2 is awaited as 1 here. Both
    // conditions have to hold at the same moment, the right index and a page on display. qWaitFor
    // keeps the event loop running meanwhile, and the result is false after ten seconds.
    static bool waitForPage(MainWindowViewer *window, int page)
    {
        return QTest::qWaitFor(
                [&] {
                    return window->pageView()->pageBuffer()->getIndex() == page && window->pageView()->isShowingPage();
                },
                10000);
    }

    // Looks in the current window, so one has to exist. After a restart the action must be asked
    // for again.
    QAction *action(const char *id) const { return m_window->actionById(QLatin1String(id)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
        // Checks that the screen configuration written by main took effect; the fixed positions
        // and sizes below are worked out from this screen.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));

        // A plain folder: two comics in natural order, a note, a folder of images.
        QDir root(m_dir.path());
        QVERIFY(root.mkpath(QStringLiteral("plain/images")));
        QVERIFY(ViewerFixtures::writeComic(path(QStringLiteral("plain/issue 2.cbz")), 3));
        QVERIFY(ViewerFixtures::writeComic(path(QStringLiteral("plain/issue 10.cbz")), 4));
        QVERIFY(ViewerFixtures::writeFile(path(QStringLiteral("plain/notes.txt")), "notes"));
        int page = 0;
        // Written out of order and in mixed case on purpose. Sorted naturally without regard to
        // case, with p3.jpg from below, the folder reads p1, p2, p3, P07, p10. That is why drops
        // expects index 2 for p3.jpg and index 3 for P07.PNG. The number given to pageImage
        // follows the order of writing, not this one.
        for (const char *name : { "p1.png", "p10.png", "p2.png", "P07.PNG" })
            QVERIFY(ViewerFixtures::writeFile(path(QStringLiteral("plain/images/") + QLatin1String(name)),
                                              ViewerFixtures::pageImage(page++, QSize(60, 90))));
        QVERIFY(ViewerFixtures::writeFile(path(QStringLiteral("plain/images/p3.jpg")),
                                          ViewerFixtures::pageImage(9, QSize(60, 90), "JPEG")));

        // A library folder of three comics.
        QVERIFY(root.mkpath(QStringLiteral("library/Series")));
        for (const char *name : { "a.cbz", "b.cbz", "c.cbz" })
            QVERIFY(ViewerFixtures::writeComic(path(QStringLiteral("library/Series/")) + QLatin1String(name), 3));
    }

    void init()
    {
        // Later checks count on this: an empty recent list in drops and recentFiles, the default
        // placement, and keys that must not be stored in the library tests.
        settingsFile().clear();
        // openDialogs installs a hook that refers to its own local variables. It must be gone
        // before another test can reach it.
        MainWindowViewer::setFileDialogHookForTesting({});
    }

    // Runs after the test function has returned, when its local server and box watcher are already
    // destroyed. A test in library mode therefore closes its window itself, while they still
    // exist.
    void cleanup() { closeWindow(); }

    void defaultPlacement()
    {
        MainWindowViewer *window = newWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary"));
        // Centred, with 40 pixels taken off the height first: (1920 - 634) / 2 = 643 and (1080 -
        // 907 - 40) / 2 = 66, rounded down.
        QCOMPARE(window->pos(), QPoint(643, 66));
        // The height is 84% of 1080 and the width 70% of that height, both rounded down: 907 and
        // 634. The same shares of a 600 pixel high screen give 352 x 504.
        QCOMPARE(window->size(), QSize(634, 907));
        QVERIFY(window->toolBar()->isVisible());
        QVERIFY(window->areToolBarsVisible());
        QCOMPARE(window->pageView()->messageText(), QStringLiteral("Press 'O' to open a comic."));
        // Nothing to act on yet; opening is always there.
        QVERIFY(!action("NEXT_ACTION_T")->isEnabled());
        QVERIFY(!action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QVERIFY(!action("SET_BOOKMARK_ACTION_T")->isEnabled());
        QVERIFY(action("OPEN_ACTION_T")->isEnabled());
        QVERIFY(action("OPEN_LATEST_COMIC_T")->isEnabled());
    }

    // Stored at a place no screen shows: centred on the primary screen's
    // available area, the stored size kept.
    void geometryOffEveryScreen()
    {
        {
            // The inner block ends the settings object, and with it writes the file, before the
            // window is constructed and reads the geometry.
            QWidget far;
            far.setGeometry(6000, 5000, 500, 700);
            QSettings file = settingsFile();
            file.setValue(QStringLiteral("GEOMETRY"), far.saveGeometry());
        }
        MainWindowViewer *window = newWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.intersects(window->geometry()));
        QCOMPARE(window->size(), QSize(500, 700));
        // The offset is half of the default size, 634 x 907, not of the stored 500 x 700. With the
        // whole screen available the centre is (959, 539), so the window lands at (642, 86).
        QCOMPARE(window->pos(), QPoint(available.center().x() - 634 / 2, available.center().y() - 907 / 2));
    }

    // Closed in full screen: the geometry from before is stored, and a
    // restart without FULLSCREEN shows the window as it was.
    void fullScreenAndBack()
    {
        MainWindowViewer *window = newWindow();
        // Differs from the default placement in both position and size, so that falling back to
        // the default cannot pass for a restored geometry.
        window->move(100, 120);
        window->resize(700, 800);
        window->toggleFullScreen();
        QVERIFY(window->isFullScreenMode());
        // The mode the window reports and the state of the widget itself are checked separately,
        // as one could change without the other.
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QVERIFY(!window->toolBar()->isVisible());
        // Already in the file while the window is still open: the toggle stores it, not the
        // closing.
        QVERIFY(settingsFile().value(QStringLiteral("FULLSCREEN")).toBool());
        window->toggleFullScreen();
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        QVERIFY(window->toolBar()->isVisible());
        QVERIFY(!settingsFile().value(QStringLiteral("FULLSCREEN")).toBool());

        window->toggleFullScreen();
        closeWindow();
        QVERIFY(settingsFile().value(QStringLiteral("FULLSCREEN")).toBool());

        // Started in full screen again, with the normal geometry behind it.
        window = newWindow();
        QVERIFY(window->isFullScreenMode());
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        QVERIFY(!window->toolBar()->isVisible());
        closeWindow();

        // Edited between two windows, so the next one starts normally. By now the geometry has
        // passed through two closings in full screen, the second by a window that was never in its
        // normal state, and must still be the one set at the top.
        settingsFile().setValue(QStringLiteral("FULLSCREEN"), false);
        window = newWindow();
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
        QCOMPARE(window->pos(), QPoint(100, 120));
        QCOMPARE(window->size(), QSize(700, 800));
        QVERIFY(window->toolBar()->isVisible());
    }

    void toolBars()
    {
        MainWindowViewer *window = newWindow();
        // Hides the bars for this window alone: the restart below shows them again.
        // toggleToolBars, in contrast, stores the choice.
        window->hideToolBars();
        QVERIFY(!window->toolBar()->isVisible());
        closeWindow();
        window = newWindow();
        QVERIFY(window->toolBar()->isVisible());
        window->toggleToolBars();
        QVERIFY(!window->toolBar()->isVisible());
        // A missing key would read as false too. The restart that follows is what shows that the
        // value was really stored.
        QVERIFY(!settingsFile().value(QStringLiteral("SHOW_TOOLBARS")).toBool());
        closeWindow();
        window = newWindow();
        QVERIFY(!window->toolBar()->isVisible());
        QVERIFY(!window->areToolBarsVisible());
    }

    // The last column is the mode after the action, not whether the window can be seen. Closing
    // does not leave full screen, so the second row expects both a closed window and full screen
    // mode.
    void escape_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("fullScreenAfter");
        QTest::newRow("0 closes") << 0 << false << true << false;
        QTest::newRow("0 closes in full screen") << 0 << true << true << true;
        QTest::newRow("1 leaves full screen") << 1 << true << false << false;
        QTest::newRow("1 with nothing active does nothing") << 1 << false << false << false;
        QTest::newRow("2 closes") << 2 << false << true << false;
    }
    void escape()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, fullScreen);
        QFETCH(bool, closes);
        QFETCH(bool, fullScreenAfter);
        // Written before the window is made, so that it starts with the behaviour under test.
        settingsFile().setValue(QStringLiteral("ESCAPE_KEY_BEHAVIOR"), behaviour);
        MainWindowViewer *window = newWindow();
        if (fullScreen)
            window->toggleFullScreen();
        action("CLOSE_ACTION_T")->trigger();
        // A closed window is hidden but still owned by m_window, so it can be asked for its mode
        // on the next line.
        QCOMPARE(!window->isVisible(), closes);
        QCOMPARE(window->isFullScreenMode(), fullScreenAfter);
    }

    // Only mode 0 lets a double click toggle full screen, and only mode 1 takes away the context
    // menu; mode 2 does neither.
    void mouseModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("doubleClickToggles");
        QTest::newRow("0") << 0 << int(Qt::ActionsContextMenu) << true;
        QTest::newRow("1") << 1 << int(Qt::NoContextMenu) << false;
        QTest::newRow("2") << 2 << int(Qt::ActionsContextMenu) << false;
    }
    void mouseModes()
    {
        QFETCH(int, mode);
        QFETCH(int, policy);
        QFETCH(bool, doubleClickToggles);
        settingsFile().setValue(QStringLiteral("MOUSE_MODE"), mode);
        MainWindowViewer *window = newWindow();
        QCOMPARE(int(window->pageView()->contextMenuPolicy()), policy);
        // Sent straight to the main window, so its own handler is tested without the page view in
        // between.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &click);
        QCOMPARE(window->isFullScreenMode(), doubleClickToggles);
        QMouseEvent right(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(window, &right);
        // The same expectation as after the left click: the right button must change nothing. In
        // mode 0 the window stays in full screen, in modes 1 and 2 it stays out of it. A handler
        // that ignored the button would flip the mode back in mode 0.
        QCOMPARE(window->isFullScreenMode(), doubleClickToggles);
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("title");
        // The 0-based page expected to be shown, or -1 where nothing opens and the window keeps
        // its opening message.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("inRecent");
        // A dropped image opens its whole folder at that image. It is not entered in the recent
        // list, whereas the folder dropped as such, further down, is.
        QTest::newRow("jpeg image") << QStringList { "plain/images/p3.jpg" } << "Tessary - images" << 2 << false;
        QTest::newRow("upper-case png") << QStringList { "plain/images/P07.PNG" } << "Tessary - images" << 3 << false;
        QTest::newRow("comic") << QStringList { "plain/issue 10.cbz" } << "Tessary - issue 10.cbz" << 0 << true;
        QTest::newRow("two files open the first")
                << QStringList { "plain/issue 2.cbz", "plain/issue 10.cbz" } << "Tessary - issue 2.cbz" << 0 << true;
        QTest::newRow("folder") << QStringList { "plain/images" } << "Tessary - images" << 0 << true;
        QTest::newRow("missing path") << QStringList { "plain/gone.cbz" } << "Tessary" << -1 << false;
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, title);
        QFETCH(int, page);
        QFETCH(bool, inRecent);
        MainWindowViewer *window = newWindow();
        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls << QUrl::fromLocalFile(path(name));
        dropUrls(window, urls);
        // The title is set by the time the drop event returns. The pages are loaded afterwards, so
        // the check of the page has to wait.
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(!window->isLibraryClient());
        if (page >= 0)
            QVERIFY(waitForPage(window, page));
        else
            QCOMPARE(window->pageView()->messageText(), QStringLiteral("Press 'O' to open a comic."));
        QCOMPARE(!Tessary::Configuration::instance().openRecentList().isEmpty(), inRecent);
    }

    void openDialogs()
    {
        QString caption;
        QString folder;
        QString filter;
        QString answer;
        // Takes the place of the file dialog: it notes what the dialog would have been given and
        // returns the current answer. The captures are references, so changing the answer between
        // two triggers changes what the next dialog returns.
        MainWindowViewer::setFileDialogHookForTesting([&](const QString &c, const QString &f, const QString &fl) {
            caption = c;
            folder = f;
            filter = fl;
            return answer;
        });
        MainWindowViewer *window = newWindow();
        QCOMPARE(window->currentDirectory(), QStringLiteral("."));
        // The answer is still a null string, which is also what a cancelled file dialog returns.
        // Nothing may open, so the title stays as it was.
        action("OPEN_ACTION_T")->trigger();
        QCOMPARE(caption, QStringLiteral("Open Comic"));
        QCOMPARE(folder, QStringLiteral("."));
        QCOMPARE(filter,
                 QStringLiteral("Comic files (*.cbr *.cbz *.epub *.rar *.zip *.tar *.7z *.cb7 *.arj *.cbt *.pdf)"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary"));

        answer = path(QStringLiteral("plain/issue 2.cbz"));
        action("OPEN_ACTION_T")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - issue 2.cbz"));
        QVERIFY(waitForPage(window, 0));
        // The folder of a comic file is its parent; for a folder of images, further down, it is
        // that folder itself. The next dialog starts from here.
        QCOMPARE(window->currentDirectory(), path(QStringLiteral("plain")));

        answer = path(QStringLiteral("plain/images"));
        action("OPEN_FOLDER_ACTION_T")->trigger();
        QCOMPARE(caption, QStringLiteral("Open folder"));
        QCOMPARE(folder, path(QStringLiteral("plain")));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - images"));
        QCOMPARE(window->currentDirectory(), path(QStringLiteral("plain/images")));
    }

    // The folder's comics in natural order; a folder of images has no
    // previous comic and the parent's first comic as the next.
    void folderNeighbours()
    {
        MessageBoxWatcher boxes;
        MainWindowViewer *window = newWindow();
        window->openComicFromPath(path(QStringLiteral("plain/issue 2.cbz")));
        QCOMPARE(window->previousComicPath(), QString());
        // Numbers are compared as numbers, so 2 comes before 10, where plain text order would put
        // "issue 10" first. The note and the image folder beside them do not count as neighbours.
        QCOMPARE(window->nextComicPath(), path(QStringLiteral("plain/issue 10.cbz")));
        QVERIFY(!action("OPEN_PREVIOUS_COMIC_ACTION_T")->isEnabled());
        QVERIFY(action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QVERIFY(action("NEXT_ACTION_T")->isEnabled());

        action("OPEN_NEXT_COMIC_ACTION_T")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - issue 10.cbz"));
        QCOMPARE(window->previousComicPath(), path(QStringLiteral("plain/issue 2.cbz")));
        QCOMPARE(window->nextComicPath(), QString());
        QVERIFY(action("OPEN_PREVIOUS_COMIC_ACTION_T")->isEnabled());
        QVERIFY(!action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QVERIFY(waitForPage(window, 0));

        window->openFolderFromPath(path(QStringLiteral("plain/images")));
        QCOMPARE(window->previousComicPath(), QString());
        QCOMPARE(window->nextComicPath(), path(QStringLiteral("plain/issue 2.cbz")));

        // Manga order swaps the two actions and their tool tips.
        settingsFile().setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), true);
        window->openComicFromPath(path(QStringLiteral("plain/issue 2.cbz")));
        QVERIFY(window->pageView()->getIsMangaMode());
        QVERIFY(action("DOUBLE_MANGA_PAGE_ACTION_T")->isChecked());
        // This comic has a next one and no previous one. In manga order that makes the previous
        // action the enabled one, and triggering it leads on to issue 10.
        QVERIFY(action("OPEN_PREVIOUS_COMIC_ACTION_T")->isEnabled());
        QVERIFY(!action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QCOMPARE(action("OPEN_PREVIOUS_COMIC_ACTION_T")->toolTip(), QStringLiteral("Open next comic"));
        QCOMPARE(action("PREV_ACTION_T")->toolTip(), QStringLiteral("Go to next page"));
        action("OPEN_PREVIOUS_COMIC_ACTION_T")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - issue 10.cbz"));
        QVERIFY(waitForPage(window, 0));
        // Held from the start of the test: none of the moves between neighbours may have raised a
        // message.
        QCOMPARE(boxes.boxes().size(), 0);
    }

    void recentFiles()
    {
        MessageBoxWatcher boxes;
        MainWindowViewer *window = newWindow();
        // Nothing has been opened since init cleared the settings, so there is no latest comic to
        // find.
        window->openLatestComic();
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Not found"));
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Comic not found"));
        // Starts the count afresh, so that the second half can expect exactly one box again.
        boxes.clear();

        const QString first = path(QStringLiteral("plain/issue 2.cbz"));
        const QString second = path(QStringLiteral("plain/issue 10.cbz"));
        window->openComicFromPath(first);
        window->openComicFromPath(second);
        window->openComicFromPath(first);
        // The latest comes first. Opening the first comic again moves it to the front and adds no
        // second entry: three openings leave two.
        QCOMPARE(Tessary::Configuration::instance().openRecentList(), (QStringList { first, second }));

        // A vanished entry says so and stays.
        const QString gone = path(QStringLiteral("plain/gone.cbz"));
        // Works on a copy, so the comics shared with the other tests survive the removal below.
        QVERIFY(QFile::copy(first, gone));
        window->openComicFromPath(gone);
        QVERIFY(waitForPage(window, 0));
        QVERIFY(QFile::remove(gone));
        // A restart, so the path of the vanished comic comes from the stored list and no comic is
        // open when the latest one is asked for.
        closeWindow();
        window = newWindow();
        window->openLatestComic();
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Comic not found"));
        QCOMPARE(window->nextComicPath(), QString());
        QCOMPARE(Tessary::Configuration::instance().openRecentList().first(), gone);

        // No check follows: the call with a null action passes if it returns without a crash.
        window->openComicFromRecentAction(nullptr);
    }

    // Both tries fail: the box, and nothing opened.
    void libraryUnreachable()
    {
        // Clears away a socket file that a crashed server may have left under this name, so that
        // there is nothing to connect to.
        QLocalServer::removeServer(Tessary::localServerName());
        MessageBoxWatcher boxes;
        LogCapture log(Tessary::LogLevel::Error);
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 5, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Connection Error"));
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Unable to connect to TessaryLibrary"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Information);
        // One line per try: the first and the one retry.
        QCOMPARE(log.linesContaining(QStringLiteral("Requesting Comic Info : unable to connect to the server")).size(),
                 2);
        QVERIFY(!window->isLibraryClient());
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary"));
        QCOMPARE(window->pageView()->messageText(), QStringLiteral("Press 'O' to open a comic."));
    }

    // A library that does not know the comic: nothing opened, plain mode,
    // no reading state sent for it.
    void libraryIdOnlyReply()
    {
        // The record has an id but no path, no siblings come with it, and the index is -1.
        FakeLibraryServer server({ comicInfoReplyFrame(libraryComic(5, QString()), {}, -1) });
        MessageBoxWatcher boxes;
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 5, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Not found"));
        QVERIFY(!window->isLibraryClient());
        QCOMPARE(window->pageView()->messageText(), QStringLiteral("Press 'O' to open a comic."));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary"));
        closeWindow();
        // The absence of a request cannot be polled for, so the test gives a late one time to
        // arrive. The single request counted below is the one that opened the comic.
        QTest::qWait(200);
        QCOMPARE(server.requests().size(), 1);
    }

    // The whole walk: opened with the record's title, the reading state sent
    // before moving on, the last page's next sibling marked, the state just
    // left shown on the way back.
    void libraryWalk()
    {
        ComicDB a = libraryComic(11, QStringLiteral("/Series/a.cbz"));
        ComicDB b = libraryComic(12, QStringLiteral("/Series/b.cbz"));
        ComicDB c = libraryComic(13, QStringLiteral("/Series/c.cbz"));
        b.info.title = QStringLiteral("The Second");
        b.info.currentPage = 2;
        // The siblings come in reading order, and 1 is the place of b among them, counted from 0.
        FakeLibraryServer server({ comicInfoReplyFrame(b, { a, b, c }, 1) });
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 12, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->isLibraryClient());
        // The record's title wins over the file name. c has no title and is shown as "c.cbz"
        // further down.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - The Second"));
        QCOMPARE(window->currentComicPath(), path(QStringLiteral("library/Series/b.cbz")));
        QCOMPARE(window->currentDirectory(), path(QStringLiteral("library")));
        // The record's page, 1-based.
        QVERIFY(waitForPage(window, 1));
        QVERIFY(action("OPEN_PREVIOUS_COMIC_ACTION_T")->isEnabled());
        QVERIFY(action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QCOMPARE(server.requests().size(), 1);

        // To the last page, then on: the next sibling's id goes with the record.
        window->pageView()->next();
        QVERIFY(waitForPage(window, 2));
        window->openNextComic();
        // Sending is not awaited by the window, so the arrival is polled for; the second request
        // is at index 1, behind the one that opened the comic.
        QTRY_COMPARE(server.requests().size(), 2);
        bool withNext = false;
        quint64 nextId = 0;
        ComicDB sent = sentComic(server.requests().at(1), &withNext, &nextId);
        QCOMPARE(sent.id, quint64(12));
        // Counted from 1 again: the view was at index 2, the last of three pages.
        QCOMPARE(sent.info.currentPage, 3);
        QVERIFY(withNext);
        QCOMPARE(nextId, quint64(13));
        // An empty or unset time converts to 0 and fails here.
        QVERIFY(sent.info.lastTimeOpened.toLongLong() > 1700000000);
        QCOMPARE(window->libraryComicIndex(), 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary - c.cbz"));
        // The mark is set in the window's own list of siblings as well as being sent to the
        // library.
        QVERIFY(window->libraryComicSiblings().at(2).info.hasBeenOpened);
        QVERIFY(!action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QVERIFY(waitForPage(window, 0));

        // Back, without having reached the end: no next id; the state of b
        // as it was left.
        window->openPreviousComic();
        QTRY_COMPARE(server.requests().size(), 3);
        sent = sentComic(server.requests().at(2), &withNext);
        QCOMPARE(sent.id, quint64(13));
        QVERIFY(!withNext);
        QCOMPARE(window->libraryComicIndex(), 1);
        // The server's record said page 2. The 3 can only come from the window's own copy, updated
        // when b was left, and it makes b reopen at index 2.
        QCOMPARE(window->currentLibraryComic().info.currentPage, 3);
        QVERIFY(waitForPage(window, 2));

        // The first sibling has no previous one: the progress still goes.
        window->openPreviousComic();
        QVERIFY(waitForPage(window, 0));
        QCOMPARE(window->libraryComicIndex(), 0);
        window->openPreviousComic();
        // Five by now: the opening, then the states of b, c, b again, and a. The last one is sent
        // although there is no comic to move to.
        QTRY_COMPARE(server.requests().size(), 5);
        QCOMPARE(window->libraryComicIndex(), 0);

        // Closing sends the state once more.
        closeWindow();
        QTRY_COMPARE(server.requests().size(), 6);
        QCOMPARE(sentComic(server.requests().at(5)).id, quint64(11));
    }

    // A manga record opens right to left: the previous-comic action leads on.
    void libraryManga()
    {
        ComicDB a = libraryComic(11, QStringLiteral("/Series/a.cbz"));
        ComicDB b = libraryComic(12, QStringLiteral("/Series/b.cbz"));
        // In these tests type 1 opens as manga, and type 3, used below, as a web comic.
        a.info.type = 1;
        FakeLibraryServer server({ comicInfoReplyFrame(a, { a, b }, 0) });
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 11, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->pageView()->getIsMangaMode());
        // The direction comes from the record alone; the reader's stored setting stays off.
        QVERIFY(!settingsFile().value(QStringLiteral("DOUBLE_MANGA_PAGE")).toBool());
        // a is the first of two siblings, so there is only a next one, and in manga order it
        // belongs to the previous action.
        QVERIFY(action("OPEN_PREVIOUS_COMIC_ACTION_T")->isEnabled());
        QVERIFY(!action("OPEN_NEXT_COMIC_ACTION_T")->isEnabled());
        QCOMPARE(action("OPEN_PREVIOUS_COMIC_ACTION_T")->toolTip(), QStringLiteral("Open next comic"));
        QCOMPARE(action("OPEN_NEXT_COMIC_ACTION_T")->toolTip(), QStringLiteral("Open previous comic"));
        QCOMPARE(action("NEXT_ACTION_T")->toolTip(), QStringLiteral("Go to previous page"));
        action("OPEN_PREVIOUS_COMIC_ACTION_T")->trigger();
        QCOMPARE(window->libraryComicIndex(), 1);
        // b is an ordinary comic, so the order and the tool tips return to normal as soon as it
        // opens.
        QVERIFY(!window->pageView()->getIsMangaMode());
        QCOMPARE(action("OPEN_PREVIOUS_COMIC_ACTION_T")->toolTip(), QStringLiteral("Open previous comic"));
        // While the library still answers.
        closeWindow();
    }

    // A web comic record opens as a continuous strip without storing the mode.
    void libraryWebComicOpensContinuous()
    {
        ComicDB a = libraryComic(11, QStringLiteral("/Series/a.cbz"));
        ComicDB b = libraryComic(12, QStringLiteral("/Series/b.cbz"));
        a.info.type = 3;
        FakeLibraryServer server({ comicInfoReplyFrame(a, { a, b }, 0) });
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 11, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->pageView()->isContinuous());
        // Asks whether the key exists at all, since a stored false would also count as storing the
        // mode.
        QVERIFY(!settingsFile().contains(QStringLiteral("CONTINUOUS_SCROLL")));
        QVERIFY(action("CONTINUOUS_SCROLL_ACTION_T")->isChecked());
        // The strip takes its place in the view some time after the opening, hence the long wait.
        // The cast gives both sides the same type, which QCOMPARE needs.
        QTRY_COMPARE_WITH_TIMEOUT(window->pageView()->widget(),
                                  static_cast<QWidget *>(window->pageView()->continuousPageWidget()), 10000);
        // The next sibling is not a web comic: the stored mode again.
        action("OPEN_NEXT_COMIC_ACTION_T")->trigger();
        QCOMPARE(window->libraryComicIndex(), 1);
        QVERIFY(!window->pageView()->isContinuous());
        QVERIFY(!settingsFile().contains(QStringLiteral("CONTINUOUS_SCROLL")));
        closeWindow();
    }

    // The library manager closed before the viewer: no library program
    // answers, and the reading state goes into the library's database by
    // the library's rule, the next comic marked on the last page.
    void libraryClosedFirst()
    {
        DBHelperTest::Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
        QList<quint64> ids;
        for (int n = 1; n <= 3; ++n)
            ids << library.addComic(folder, QStringLiteral("%1.cbz").arg(QChar(u'a' + n - 1)), n, n, {}, 3);
        // Lets go of the database, so that the viewer can open it for writing. The same goes for
        // each later release; reopen takes it back for the checks.
        library.release();
        const QList<int> libraries = writeLibraryProgramsList({ library.path() });
        QCOMPARE(libraries.size(), 1);
        // As the program starts; the fixture put its own list in place.
        Tessary::installLibraryProgramsList();

        const ComicDB a = libraryComic(ids.at(0), QStringLiteral("/Series/a.cbz"));
        const ComicDB b = libraryComic(ids.at(1), QStringLiteral("/Series/b.cbz"));
        const ComicDB c = libraryComic(ids.at(2), QStringLiteral("/Series/c.cbz"));
        // Held by pointer so that the library can go away in the middle of the test.
        auto server = std::make_unique<FakeLibraryServer>(QList<QByteArray> { comicInfoReplyFrame(b, { a, b, c }, 1) });
        MessageBoxWatcher boxes;
        MainWindowViewer *window = newWindow();
        // Two folders are in play. The comic files are read from the library folder in m_dir,
        // while the library id leads through the programs' list to the fixture's folder, whose
        // database receives the reading state.
        window->open(path(QStringLiteral("library")), b.id, LibraryId(libraries.at(0)),
                     Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->isLibraryClient());
        QVERIFY(waitForPage(window, 0));
        server.reset();

        // Starts after the opening, so what it collects belongs to the sending.
        LogCapture log(Tessary::LogLevel::Error);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // One page at a time, each awaited, because a turn asked for too early could be lost and
        // the state would then not be that of the last page.
        window->pageView()->next();
        QVERIFY(waitForPage(window, 1));
        window->pageView()->next();
        QVERIFY(waitForPage(window, 2));
        window->openNextComic();
        QCOMPARE(window->libraryComicIndex(), 2);
        // The first try and its retry, as when opening. Only then does the state go into the
        // database.
        QCOMPARE(log.linesContaining(QStringLiteral("Sending Comic Info : unable to connect to the server")).size(), 2);

        library.reopen();
        // The reading state is kept in comic_info under an id of its own, so the comic's id is
        // translated first. A column name cannot be a bound value and is put into the text of the
        // query.
        const auto stored = [&](const char *column, quint64 comicId) {
            return library.scalar(QStringLiteral("SELECT %1 FROM comic_info WHERE id = %2")
                                          .arg(QLatin1String(column))
                                          .arg(library.comicInfoIdOf(comicId)));
        };
        // Index 2 is stored as page 3 of 3, and reaching the last page is what makes the comic
        // count as read.
        QCOMPARE(stored("currentPage", b.id).toInt(), 3);
        QCOMPARE(stored("read", b.id).toInt(), 1);
        QCOMPARE(stored("hasBeenOpened", b.id).toInt(), 1);
        QVERIFY(stored("lastTimeOpened", b.id).toLongLong() >= before);
        // The next comic as the local server marks it: opened now, not read.
        QCOMPARE(stored("hasBeenOpened", c.id).toInt(), 1);
        QCOMPARE(stored("read", c.id).toInt(), 0);
        QVERIFY(stored("lastTimeOpened", c.id).toLongLong() >= before);
        library.release();

        // Closing in the middle of the next one: its page, without a next
        // comic. A turn asked before the comic has loaded goes nowhere.
        QVERIFY(waitForPage(window, 0));
        window->pageView()->next();
        QVERIFY(waitForPage(window, 1));
        closeWindow();
        library.reopen();
        // Left at index 1, so page 2 of 3 is stored and the comic stays unread.
        QCOMPARE(stored("currentPage", c.id).toInt(), 2);
        QCOMPARE(stored("read", c.id).toInt(), 0);
        QCOMPARE(stored("hasBeenOpened", a.id).toInt(), 0);
        library.release();
        // Storing in the database is a full substitute for the library program: the reader sees no
        // message and the log holds no storing error.
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY2(log.linesContaining(QStringLiteral("Storing Comic Info")).isEmpty(),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // Neither a library program nor the library's database takes the
    // reading state: the reader is told that the page was not stored.
    void libraryClosedFirstAndDatabaseUnwritable_data()
    {
        QTest::addColumn<QString>("library"); // what the list names for the id
        QTest::addColumn<QString>("logged");
        QTest::newRow("not listed") << "none"
                                    << "is not listed or has no database";
        QTest::newRow("no database") << "empty folder"
                                     << "is not listed or has no database";
        QTest::newRow("not a database") << "damaged"
                                        << "unable to write the library's database";
        QTest::newRow("comic gone") << "other comics"
                                    << "the library has no comic";
    }
    void libraryClosedFirstAndDatabaseUnwritable()
    {
        QFETCH(QString, library);
        QFETCH(QString, logged);
        // Set in the last row alone; the other rows must not have a usable database. Declared out
        // here so that its folder lasts until the end of the test.
        std::optional<DBHelperTest::Library> database;
        QTemporaryDir folder;
        // An existing but empty folder, used as it is for "no database". In the row "not listed"
        // it is listed too, but under another id than the one the viewer is given.
        QString listed = folder.path();
        if (library == QLatin1String("damaged")) {
            QVERIFY(QDir().mkpath(libraryDataFolderPath(folder.path())));
            // The file exists at the expected place, but 4096 times the letter x is not a database
            // that SQLite accepts.
            QVERIFY(ViewerFixtures::writeFile(libraryDbFilePath(folder.path()), QByteArray(4096, 'x')));
        } else if (library == QLatin1String("other comics")) {
            database.emplace();
            database->addComic(1, QStringLiteral("other.cbz"), 1);
            database->release();
            listed = database->path();
        }
        const QList<int> libraries = writeLibraryProgramsList({ listed });
        QCOMPARE(libraries.size(), 1);
        // One above the single id in the list, so it names no library there.
        const LibraryId libraryId
                = library == QLatin1String("none") ? LibraryId(libraries.at(0) + 1) : LibraryId(libraries.at(0));
        Tessary::installLibraryProgramsList();

        // An id that the database with the one other comic does not hold, which makes this the
        // missing comic in the last row.
        const ComicDB a = libraryComic(4242, QStringLiteral("/Series/a.cbz"));
        auto server = std::make_unique<FakeLibraryServer>(QList<QByteArray> { comicInfoReplyFrame(a, { a }, 0) });
        MessageBoxWatcher boxes;
        LogCapture log(Tessary::LogLevel::Error);
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), a.id, libraryId, Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->isLibraryClient());
        server.reset();
        closeWindow();

        // Compared at once and not polled: closing the window must have raised the message by the
        // time it returns, since afterwards there is no window left to do so.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Reading progress not saved"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Warning);
        QVERIFY2(boxes.boxes().at(0).text.contains(QLatin1String("a.cbz")), qPrintable(boxes.boxes().at(0).text));
        // The message is the same in all rows, so the log line is what tells the causes apart. On
        // failure the captured lines are printed.
        QVERIFY2(!log.linesContaining(logged).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // A drop ends library mode: closing sends nothing afterwards.
    void dropLeavesLibraryMode()
    {
        ComicDB a = libraryComic(11, QStringLiteral("/Series/a.cbz"));
        FakeLibraryServer server({ comicInfoReplyFrame(a, { a }, 0) });
        MainWindowViewer *window = newWindow();
        window->open(path(QStringLiteral("library")), 11, 2, Tessary::OpenComicSource { 0, 33, 0 });
        QVERIFY(window->isLibraryClient());
        // The dropped file does not exist. Even a drop that opens nothing has to end library mode.
        dropUrls(window, { QUrl::fromLocalFile(path(QStringLiteral("plain/gone-too.cbz"))) });
        QVERIFY(!window->isLibraryClient());
        closeWindow();
        QTest::qWait(200);
        // Still just the opening request: neither the drop nor the closing sent a reading state.
        // The wait above gives a late one the chance to show up.
        QCOMPARE(server.requests().size(), 1);
    }
};

int main(int argc, char **argv)
{
    // One offscreen screen of 1920 x 1080, as a common desktop has.
    const QString config = QDir::temp().filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    // Equal logical and base dpi and a ratio of 1 keep the platform from scaling, so the positions
    // and sizes in the tests are plain pixels.
    file.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    // Closing writes out what is still buffered; the platform plugin reads the file while
    // QApplication is being constructed.
    file.close();
    // Has to be set before the next line, as the platform is chosen once, in the constructor of
    // QApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestMainWindowViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowviewer.moc"
