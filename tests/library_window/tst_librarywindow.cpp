// The library window as it is built: the construction variants (no library,
// one library loaded once, saved geometries, the tray settings, the help
// pages), the coordinators' signals wired to the pages and actions, the
// library states and the outside updates, and screenshots of the window's
// pages for a person to look at.

#include "windowfixture.h"

#include "trayhost.h"
#include "windowsettings.h"

#include "folder_management/foldermanagementcoordinator.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/widgets/busyindicator.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "headers/contentheader.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "http/tessaryhttpserver.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "library_management/librarydatabasemaintenancecoordinator.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "models/outsidechangequeue.h"
#include "operation_pages/importwidget.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "server/requestmapper.h"
#include "shell/kdstringsignaldebouncer.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QtCore/private/qobject_p.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>

#include <atomic>

namespace {

// Counts the signals of one name that any object emits, also those emitted
// while the window is being built, before a QSignalSpy could be attached.
struct SignalCounter
{
    // The callback runs in whichever thread emits the signal, so the count is atomic. It is static
    // like the rest of the state because the callback is a plain function that gets no pointer to
    // a SignalCounter. All counters therefore share one count and one name.
    static inline std::atomic_int count { 0 };
    static inline QByteArray name;
    // Qt keeps the pointer it is given and not a copy of the set, so the set has to live as long
    // as it is registered. As a static it also outlives every counter.
    static inline QSignalSpyCallbackSet callbacks {};

    // Must run before the object under test is built, or the signals of its constructor are
    // missed. A second counter takes over from the first: it replaces the name and sets the shared
    // count back to zero, so a result still needed has to be copied out before the next counter is
    // made.
    explicit SignalCounter(const QByteArray &signalName)
    {
        name = signalName;
        count = 0;
        callbacks.signal_begin_callback = &SignalCounter::begin;
        qt_register_signal_spy_callbacks(&callbacks);
    }
    // Unregisters the callbacks for the whole process, whichever counter registered them last.
    // When two counters overlap, counting ends with the first one destroyed.
    ~SignalCounter() { qt_register_signal_spy_callbacks(nullptr); }

    static void begin(QObject *caller, int signalIndex, void **)
    {
        const QMetaMethod method = caller->metaObject()->method(signalIndex);
        // Qt reports the signals of all objects here, so the name alone is not enough. The cast
        // keeps out other classes that happen to have a signal of the same name, and only
        // emissions of the library management coordinator are counted.
        if (method.name() == name && qobject_cast<LibraryManagementCoordinator *>(caller))
            ++count;
    }
};

// Finds the dialogs by their class name as text, so the dialog's type need not be known here.
// Visibility is not looked at: a dialog that was hidden but still exists as a child of the window
// counts too.
QList<QWidget *> whatsNewDialogs(QWidget *window)
{
    QList<QWidget *> found;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->isWindow() && child->inherits("Tessary::WhatsNewDialog"))
            found << child;
    return found;
}

// Undoes the markWhatsNewSeen() that init() runs before each case. Has to be called before the
// window is built, and the sync() puts the removal into the file for the settings objects that are
// opened afterwards.
void forgetWhatsNewSeen()
{
    QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
    common.remove(QStringLiteral("LAST_VERSION_INSTALLED"));
    common.sync();
}

// Empties the stored list of libraries by loading it, removing each name and saving it again. It
// works on an object of its own, so a window has to be built after this call to see the empty
// list.
void unregisterLibraries()
{
    TessaryLibraries libraries;
    libraries.load();
    for (const QString &name : libraries.getNames())
        libraries.remove(name);
    libraries.save();
}

// Takes one action each for the comics, the library and the folders as a sample and is true when
// all three are off. A false result says merely that at least one of them is on, so the cases use
// it to prove "disabled" and check single actions to prove "enabled".
bool actionGroupsDisabled(LibraryWindowActions *actions)
{
    return !actions->selectAllComicsAction->isEnabled() && !actions->updateLibraryAction->isEnabled()
            && !actions->setRootIndexAction->isEnabled();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs init() again before each
// row of a data-driven case. The order matters: the tray host started by startsHiddenWithTray()
// stays known to the process, so the case without a host comes before it, and the two cases that
// quit the program stand at the end. A new case belongs above those two.
class TestLibraryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startWindowTestCase();
        // Building and using the window wires every signal it names.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect")));
    }

    void init()
    {
        // A skip raised in init() also skips the case that would follow, so no window is built
        // where there is no display for it.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // Each case starts from empty window settings, so a geometry or tray choice written by one
        // case can't decide how the next window opens. Cases that need a setting write it
        // themselves before they build their window.
        clearWindowSettings();
        WindowFixture::markWhatsNewSeen();
    }

    void noLibraries()
    {
        unregisterLibraries();
        // Without this the missing dialog would prove nothing, since init() has marked the news as
        // seen.
        forgetWhatsNewSeen();
        LibraryWindow window;
        // The stack's pages are told apart by index throughout: 0 shows a library, 1 is the page
        // for having no library, 2 is the import page with the progress of an operation.
        QCOMPARE(window.parts().mainStack->currentIndex(), 1);
        QVERIFY(whatsNewDialogs(&window).isEmpty());
        QVERIFY(actionGroupsDisabled(window.parts().actions));
        QVERIFY(!window.parts().headerModel->isSearchEnabled());
        // A library can still be made or added.
        QVERIFY(window.parts().actions->createLibraryAction->isEnabled());
        QVERIFY(window.parts().actions->openLibraryAction->isEnabled());
    }

    void oneLibraryLoadedOnce()
    {
        NavigationLibrary library;
        // Made before the window because the load starts inside the window's constructor, where no
        // QSignalSpy could be attached to the coordinator yet.
        SignalCounter started("loadStarted");
        LibraryWindow window;
        // Copied here because the next counter resets the shared count to zero.
        const int startedCount = started.count;
        SignalCounter ready("libraryReady");
        // Lets the event loop run, so that a second load queued by the constructor would finish
        // and be counted. The count below has to stay at 0 because the one load was already
        // complete when the constructor returned.
        QTest::qWait(200);
        QCOMPARE(startedCount, 1);
        QCOMPARE(window.parts().mainStack->currentIndex(), 0);
        QVERIFY(window.parts().context->treesShowLibraryModels());
        QCOMPARE(ready.count.load(), 0);
        QCOMPARE(window.parts().headerModel->folderName(), libraryName);
    }

    void savedGeometry_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("fullScreen");
        // The first row tests the position: a window saved at 9000,9000 has to come back onto the
        // screen and still measure 900 by 600. The second tests the state: a window saved in full
        // screen must not open in full screen.
        QTest::newRow("on a screen that is gone") << QRect(9000, 9000, 900, 600) << false;
        QTest::newRow("in full screen") << QRect(100, 100, 900, 600) << true;
    }

    void savedGeometry()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, fullScreen);
        NavigationLibrary library;
        {
            // The saved geometry is an opaque byte array of Qt's, so a plain widget that is never
            // shown produces it. The rectangle is set before the full screen state, which makes it
            // the normal geometry that is stored along with that state.
            QWidget former;
            former.setGeometry(saved);
            if (fullScreen)
                former.setWindowState(Qt::WindowFullScreen);
            writeWindowSetting(QStringLiteral("MAIN_WINDOW_GEOMETRY"), former.saveGeometry());
        }
        LibraryWindow window;
        QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // An overlap with the primary screen is enough; the window need not lie wholly inside it.
        // The message prints the position, which a plain failure would not show.
        QVERIFY2(available.intersects(window.geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(window.geometry().x()).arg(window.geometry().y())));
        if (!fullScreen)
            QCOMPARE(window.geometry().size(), saved.size());
    }

    void trayWithoutHost()
    {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a tray host is running on this display");
        NavigationLibrary library;
        // Both tray settings are on, so the missing tray host is the one thing left that keeps the
        // window from starting hidden. They are written before the window is built because it
        // decides this in its constructor.
        writeWindowSetting(QStringLiteral("START_TO_TRAY"), true);
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        LibraryWindow window;
        QVERIFY(!window.parts().startsHiddenInTray);
        // Without a saved geometry the window shows itself, maximized.
        QVERIFY(window.isVisible());
    }

    // Last of the tray cases: the host stays known to the process.
    void startsHiddenWithTray()
    {
        TrayHost tray;
        // Needs the external tray program, so a machine without it skips the case instead of
        // failing it.
        if (!tray.start())
            QSKIP("trayer is not installed or no tray host came up");
        NavigationLibrary library;
        forgetWhatsNewSeen();
        writeWindowSetting(QStringLiteral("START_TO_TRAY"), true);
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        LibraryWindow window;
        QVERIFY(window.parts().startsHiddenInTray);
        QVERIFY(!window.isVisible());
        // The window takes on the maximized state while still hidden, so that the first show()
        // from the tray opens it maximized.
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        // A dialog over a hidden window would have nothing to belong to on the screen, so the news
        // waits for the first show(). The lines below check that it comes then, and that hiding
        // and showing again brings no second one.
        QVERIFY(whatsNewDialogs(&window).isEmpty());
        window.show();
        QTRY_COMPARE(whatsNewDialogs(&window).size(), 1);
        window.hide();
        window.show();
        // A fixed wait and not a QTRY check: the count is already 1, so a QTRY check would pass at
        // once and miss a second dialog that came a moment later.
        QTest::qWait(100);
        QCOMPARE(whatsNewDialogs(&window).size(), 1);
    }

    // The test runs in the C locale, for which no page is translated.
    void helpPagesFallBack()
    {
        NavigationLibrary library;
        LibraryWindow window;
        const QString about = window.parts().helpAboutDialog->aboutBrowser()->toPlainText();
        const QString help = window.parts().helpAboutDialog->helpBrowser()->toPlainText();
        QVERIFY(about.contains(QStringLiteral("Tessary Library")));
        // A "%1" left in the text would mean that the page was loaded but its placeholder was not
        // filled in.
        QVERIFY(!about.contains(QStringLiteral("%1")));
        QVERIFY(help.contains(QStringLiteral("Using Tessary Library")));
        QVERIFY(window.parts().helpAboutDialog->systemReport().contains(QStringLiteral("Library renderer: QWidget")));
    }

    // A coordinator's signal and what the window shows afterwards.
    void wiring_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("lookTitle");
        // An empty title goes with the rows that don't end on the import page, where it is not
        // compared. "operation reset" and "operation finished" expect page 0, which is also where
        // the window starts, so wiring() treats them specially.
        QTest::newRow("creation") << "creationStarted" << 2 << "Importing comics";
        QTest::newRow("update") << "updateStarted" << 2 << "Updating the library";
        QTest::newRow("upgrade") << "upgradeStarted" << 2 << "Upgrading the library";
        QTest::newRow("xml scan") << "xmlScanStarted" << 2 << "Scanning the library";
        QTest::newRow("repair") << "repairStarted" << 2 << "Repair covers";
        QTest::newRow("operation reset") << "operationUiResetRequested" << 0 << "";
        QTest::newRow("no libraries") << "noLibrariesRequested" << 1 << "";
        QTest::newRow("operation finished") << "operationFinished" << 0 << "";
    }

    void wiring()
    {
        QFETCH(QString, signal);
        QFETCH(int, page);
        QFETCH(QString, lookTitle);
        WindowFixture f;
        // Every signal of the table comes from the library management coordinator except
        // repairStarted, which the repair coordinator emits.
        QObject *sender = f.window->parts().libraryManagementCoordinator;
        if (signal == QLatin1String("repairStarted"))
            sender = f.window->parts().repairCoordinator;
        // A window with a loaded library is on page 0 already, so a signal connected to nothing
        // would pass. Starting an operation first moves the window to page 2, and the signal under
        // test has to bring it back.
        if (page == 0)
            emit f.window->parts().libraryManagementCoordinator->creationStarted();
        // Emits the signal by its name without arguments. The call returns false when the sender
        // has no such signal, so a misspelt row fails here and not in a later comparison.
        QVERIFY(QMetaObject::invokeMethod(sender, qPrintable(signal)));
        QCOMPARE(f.window->parts().mainStack->currentIndex(), page);
        if (page == 2) {
            // Compares the beginning only, as the label may go on after the words in the table.
            QVERIFY(f.window->parts().importWidget->titleLabel()->text().startsWith(lookTitle));
            QVERIFY(!f.window->parts().headerModel->isEnabled());
        }
        if (page != 0)
            QVERIFY(actionGroupsDisabled(f.window->parts().actions));
        else
            QVERIFY(f.window->parts().headerModel->isEnabled());
    }

    // Which library actions each maintenance outcome leaves usable.
    void maintenanceOutcomes_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("enabled");
        // Each list names which of rename, remove and restore stay usable, and a name left out
        // means that the action has to be off. For "salvage failed" that gives rename off, remove
        // off and restore on.
        QTest::newRow("restore of an invalid database cancelled")
                << "invalidDatabaseRestoreCancelled" << QStringList { "rename", "remove", "restore" };
        QTest::newRow("database unavailable after restore")
                << "databaseUnavailableAfterRestore" << QStringList { "remove", "restore" };
        QTest::newRow("salvage failed") << "databaseSalvageFailed" << QStringList { "restore" };
    }

    void maintenanceOutcomes()
    {
        QFETCH(QString, signal);
        QFETCH(QStringList, enabled);
        WindowFixture f;
        LibraryWindowActions *actions = f.window->parts().actions;
        // Puts the window into the state in which the outcomes arrive: the trees are detached from
        // the library's models and the sampled actions are off. What is on afterwards was turned
        // on by the outcome itself.
        emit f.window->parts().maintenanceCoordinator->maintenanceStarted();
        QVERIFY(!f.window->parts().context->treesShowLibraryModels());
        QVERIFY(actionGroupsDisabled(actions));
        QVERIFY(QMetaObject::invokeMethod(f.window->parts().maintenanceCoordinator, qPrintable(signal)));
        // Comparing with contains() checks both directions, so an action that is wrongly on fails
        // as well as one that is wrongly off.
        QCOMPARE(actions->renameLibraryAction->isEnabled(), enabled.contains(QStringLiteral("rename")));
        QCOMPARE(actions->removeLibraryAction->isEnabled(), enabled.contains(QStringLiteral("remove")));
        QCOMPARE(actions->restoreLibraryAction->isEnabled(), enabled.contains(QStringLiteral("restore")));
        // Backup and update stay off after each of the three outcomes, so they have no column in
        // the table.
        QVERIFY(!actions->backupLibraryAction->isEnabled());
        QVERIFY(!actions->updateLibraryAction->isEnabled());
        // Loading the library again attaches it.
        emit f.window->parts().maintenanceCoordinator->libraryReloadRequested(libraryName);
        QTRY_VERIFY(f.window->parts().context->treesShowLibraryModels());
        QVERIFY(actions->updateLibraryAction->isEnabled());
    }

    // The folder coordinator's requests: going to a folder, deleting a
    // top-level one, creating one while search results are shown.
    void folderRequests()
    {
        WindowFixture f;
        FolderManagementCoordinator *folders = f.window->parts().folderCoordinator;
        // One request has to move everything together: the tree's current item, the title, the
        // comics (Vol 1 holds two) and the history, which is why the back action is on afterwards.
        emit folders->folderNavigationRequested(f.folder("Vol 1"));
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QCOMPARE(f.window->parts().comicModel->rowCount(), 2);
        QVERIFY(f.window->parts().actions->backAction->isEnabled());

        f.foldersTree()->setCurrentIndex(f.proxyFolder("Series"));
        // The invalid index stands for the root, the parent of a top-level folder. The window goes
        // there before the folder disappears, which shows the library's name as title and leaves
        // nothing selected in the tree.
        emit folders->folderAboutToBeDeleted(QModelIndex());
        QCOMPARE(f.title(), libraryName);
        QVERIFY(!f.foldersTree()->selectionModel()->hasSelection());

        LibrarySearchCoordinator *search = f.window->parts().searchCoordinator;
        // The search ends some time after the text is set, so the spy is attached first and then
        // waited on for up to 20 seconds.
        QSignalSpy results(search, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        f.window->parts().headerModel->setSearchText(QStringLiteral("filename:vol"), true);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QTRY_VERIFY(search->searchResultsShown());
        emit folders->folderCreationStarted();
        // Checked without waiting: the results have to be gone as soon as the signal has been
        // handled, since the new folder is made in the folder view.
        QVERIFY(!search->searchResultsShown());
    }

    void loadClearsHistory()
    {
        WindowFixture f;
        // Two folders are visited so that there is certainly an earlier place to go back to.
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        f.navigation->selectedFolder(f.proxyFolder("Parents"));
        QVERIFY(f.window->parts().actions->backAction->isEnabled());
        f.window->parts().libraryManagementCoordinator->loadLibrary(libraryName);
        // The history is cleared at once, while the models are waited for below. Its entries point
        // into the models of the former load and must not be followed in between.
        QVERIFY(!f.window->parts().actions->backAction->isEnabled());
        QTRY_VERIFY(f.window->parts().context->treesShowLibraryModels());
    }

    // The comic actions stay off while an update of the libraries runs, and
    // its end reloads the library.
    void updateKeepsComicActionsOff()
    {
        WindowFixture f;
        LibrariesUpdateCoordinator *updates = f.window->librariesUpdateCoordinator();
        // Shared with the job by value: the job runs on a pool thread, and the semaphore has to
        // exist for as long as the job holds it.
        auto release = std::make_shared<QSemaphore>();
        // Replaces the real update with one that blocks until the test lets it go, so "while an
        // update runs" lasts as long as the checks need. The test has to release it, or the update
        // never ends.
        updates->setUpdateJob([release](const QString &, QSettings &, LibrariesUpdateCoordinator::JobControl &) {
            release->acquire();
            return LibrariesUpdateCoordinator::JobOutcome { true, {}, {} };
        });
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QVERIFY(f.comicActionsEnabled());
        // Attached before the update starts, so the end is counted no matter how soon it comes.
        QSignalSpy ended(updates, &LibrariesUpdateCoordinator::updateEnded);
        QCOMPARE(updates->updateLibraries(), LibrariesUpdateCoordinator::Started);
        QTRY_VERIFY(!f.comicActionsEnabled());
        QTRY_VERIFY(f.window->parts().sideBar->librariesTitle()->busyIndicator()->isVisible());
        // A request to turn the comic actions on does not win over a running update. The two
        // reasons for being off are kept apart, and the actions come back when neither holds.
        f.window->setComicActionsDisabled(false);
        QVERIFY(!f.comicActionsEnabled());
        // Ten permits are more than the single update needs, so a job that is run again for some
        // reason finds one and does not block.
        release->release(10);
        // The pool thread may end the update before this line is reached: a
        // wait for the next signal would then miss the one already counted.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
        QTRY_VERIFY(!f.window->parts().sideBar->librariesTitle()->busyIndicator()->isVisible());
        QTRY_VERIFY(f.comicActionsEnabled());
    }

    void searchDebounced()
    {
        WindowFixture f;
        // Three texts arrive within one debounce period, as from fast typing. Only the last,
        // "filename:vol", may come out, and just once.
        QSignalSpy triggered(f.window->parts().searchDebouncer, &KDToolBox::KDStringSignalDebouncer::triggered);
        for (const char *text : { "f", "fi", "filename:vol" })
            f.window->parts().headerModel->setSearchText(QString::fromLatin1(text), true);
        QVERIFY(triggered.wait(5000));
        // The wait above returns at the first trigger. This one leaves time for a late second
        // trigger, which the count below would reveal.
        QTest::qWait(600);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().toString(), QStringLiteral("filename:vol"));
    }

    // A smart list's preview searches through the field's debouncer, and its
    // end searches the field's own text again; the search menu offers to save
    // the field's query as a smart list.
    void smartListSearchesThroughTheDebouncer()
    {
        WindowFixture f;
        // The menu's last entry is the one compared, so an entry added to the end of the menu has
        // to be taken into account here.
        const QList<QAction *> entries = f.window->parts().headerModel->searchMenu()->actions();
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.last()->text(), QStringLiteral("Save as smart list…"));

        // Only the way into the debouncer is looked at here (searchDebounced
        // covers the way out): no search runs, so none is left in flight when
        // the window goes.
        QObject::disconnect(f.window->parts().searchDebouncer, nullptr, f.window->parts().searchCoordinator, nullptr);
        QSignalSpy triggered(f.window->parts().searchDebouncer, &KDToolBox::KDStringSignalDebouncer::triggered);
        // The preview's query is not the field's text, yet it has to come out of the same
        // debouncer.
        emit f.window->parts().readingListCoordinator->searchRequested(QStringLiteral("rating>=4"));
        QVERIFY(triggered.wait(5000));
        QCOMPARE(triggered.last().first().toString(), QStringLiteral("rating>=4"));

        // Gives the field a text different from the preview's, so the trigger after
        // searchFinished() shows which of the two was searched. Reading last() picks the newest
        // trigger, as the spy still holds the preview's.
        f.window->parts().headerModel->setSearchText(QStringLiteral("filename:vol"), false);
        emit f.window->parts().readingListCoordinator->searchFinished();
        QVERIFY(triggered.wait(5000));
        QCOMPARE(triggered.last().first().toString(), QStringLiteral("filename:vol"));
    }

    void readOnlyLibrary()
    {
        WindowFixture f;
        LibraryWindowActions *actions = f.window->parts().actions;
        // Loads the fixture's library once more, now with the flag that makes it read-only.
        f.window->loadLibraryModels(f.library.dataFolder(), true);
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        // Works out the actions again for the shown folder. That must not turn on an action that
        // changes the library, even though Vol 1 holds comics.
        f.window->checkEmptyFolder();
        // Some actions have to stay on, or a window with everything disabled would pass too.
        QVERIFY(actions->toggleFullScreenAction->isEnabled());
        QVERIFY(!actions->openContainingFolderAction->isEnabled());
        QVERIFY(!actions->updateLibraryAction->isEnabled());
        QVERIFY(!actions->deleteComicsAction->isEnabled());
        QVERIFY(!actions->setAsReadAction->isEnabled());
        QVERIFY(actions->openLibraryFolderAction->isEnabled());
    }

    void renameShownAtRoot()
    {
        WindowFixture f;
        // The window stands at the root, where the title is the library's name. That is why a
        // rename has to reach the title as well as the selector in the side bar.
        QCOMPARE(f.title(), libraryName);
        // Only the signal is emitted and the stored list keeps the old name, so the new name can
        // come from nowhere but the signal's second argument.
        emit f.window->parts().libraryManagementCoordinator->libraryRenamed(libraryName, QStringLiteral("Renamed"));
        QCOMPARE(f.title(), QStringLiteral("Renamed"));
        QCOMPARE(f.window->parts().sideBar->selectedLibrary()->currentText(), QStringLiteral("Renamed"));
    }

    void addedLibraryLoadedOnce()
    {
        WindowFixture f;
        ListLibrary second;
        // The library is put on the list before it is announced, so the window finds it there when
        // it handles the signal.
        f.window->parts().libraries->addLibrary(QStringLiteral("Second"), second.path());
        QSignalSpy ready(f.window->parts().libraryManagementCoordinator, &LibraryManagementCoordinator::libraryReady);
        emit f.window->parts().libraryManagementCoordinator->libraryAdded(QStringLiteral("Second"), second.path());
        // A fixed wait, because a QTRY check would be content with the first libraryReady and miss
        // a second one.
        QTest::qWait(200);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(f.window->parts().sideBar->selectedLibrary()->currentText(), QStringLiteral("Second"));
        // The signal carries the data folder of the loaded library, which proves that the one load
        // was that of the added library and not the former one again.
        QCOMPARE(ready.first().first().toString(), second.dataFolder());
    }

    // "Old library" -> "Yes": the database is made again for the library as
    // listed, which passes the rule against listing a folder twice, keeps its
    // one entry and its name, and is opened.
    void oldLibraryRebuilt()
    {
        NavigationLibrary fixture;
        ListLibrary &library = fixture.library;
        {
            // Closes the fixture's connection before its file is deleted. The block also ends the
            // handle's life, so it is not held while the window makes the database again.
            QSqlDatabase probe = library.db();
            probe.close();
        }
        const QString database = library.dataFolder() + QStringLiteral("/library.tdb");
        // A listed library whose database file is gone is what brings up the "Old library"
        // question.
        QVERIFY(QFile::remove(database));
        // Real but empty directories: the library's path exists on disk, and the new database
        // can't gain any comics from it.
        QVERIFY(QDir(library.path()).mkpath(QStringLiteral("Series/Vol 1")));
        // The answer has to be arranged before the window is built, since a modal dialog holds up
        // the code that opened it until someone answers.
        const ModalAnswer::SeenPtr old = ModalAnswer::answerMessage(QStringLiteral("Yes"));
        // Nothing else may be asked or refused.
        const ModalAnswer::SeenPtr refused = ModalAnswer::answerMessage();

        LibraryWindow window;
        QTRY_VERIFY_WITH_TIMEOUT(old->seen, TestSupport::windowWaitMs);
        QCOMPARE(old->title, QStringLiteral("Old library"));
        QTRY_VERIFY_WITH_TIMEOUT(window.parts().context->treesShowLibraryModels(), TestSupport::windowWaitMs);
        QVERIFY2(ModalAnswer::noneCame(refused), qPrintable(refused->title + QLatin1Char(' ') + refused->text));
        QVERIFY(QFile::exists(database));

        // Reads the list again from where it is stored, to check what the next start would find
        // and not what the window holds in memory.
        TessaryLibraries libraries;
        libraries.load();
        QCOMPARE(libraries.getNames(), QStringList { libraryName });
        // Compared as directories, so a trailing slash or a similar difference in spelling does
        // not matter.
        QCOMPARE(QDir(libraries.getPath(libraryName)), QDir(library.path()));
        TessaryLibraryListWidget *selector = window.parts().sideBar->selectedLibrary();
        QCOMPARE(selector->items().size(), 1);
        QCOMPARE(selector->currentText(), libraryName);
        QCOMPARE(window.parts().headerModel->folderName(), libraryName);
        // A database of this version, made afresh.
        QSqlDatabase probe = library.db();
        // The connection was closed above, so it has to be opened again before the queries can
        // read the new file.
        QVERIFY(probe.open());
        // The new database has its root folder, the row with id 1, and no comic.
        QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM folder WHERE id = 1")).toInt(), 1);
        QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 0);
    }

    // Every button of the side bar is named for a screen reader, the ones
    // that show only an icon by their tooltip.
    void sideBarButtonsNamed()
    {
        WindowFixture f;
        // The loop skips buttons that are not visible, and without a shown window that would be
        // every one of them.
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QStringList unnamed;
        QStringList names;
        for (QAbstractButton *button : f.window->parts().sideBar->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            // A button without an accessible interface gets an empty name and so is reported like
            // one that has an interface but no name.
            const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
            // Collects all unnamed buttons with their class and tooltip instead of stopping at the
            // first, so that one run lists everything that needs a name.
            if (name.isEmpty())
                unnamed << QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ')
                                + button->toolTip();
            names << name;
        }
        QCOMPARE(unnamed, QStringList());
        // Makes sure that the loop met the buttons at all: with none found, the list of unnamed
        // ones would be empty too.
        for (const char *name : { "Create a new library", "Open an existing library", "Select root node",
                                  "Expand all nodes", "Collapse all nodes" })
            QVERIFY2(names.contains(QString::fromLatin1(name)), name);
    }

    // The side bar highlights what is shown: a reading list made while a
    // folder is shown leaves the folder highlighted and no list.
    void sideBarHighlightAfterNewReadingList()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        // A list is chosen first so that the lists view has had a selection. Going to the folder
        // then has to clear it, and making the new list must not bring one back.
        f.chooseList(f.window->parts().readingListProxy->index(1, 0));
        // The tree and the shown content are moved separately: setCurrentIndex() sets the tree's
        // item and selectedFolder() makes the window show the folder.
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTRY_COMPARE(f.title(), QStringLiteral("Vol 1"));
        QItemSelectionModel *lists = f.window->parts().sideBar->readingListsView()->selectionModel();
        QVERIFY(lists->selectedRows().isEmpty());

        // Arranged before the action is triggered, as the dialog asking for the name is modal.
        const ModalAnswer::SeenPtr input = ModalAnswer::fillInput(QStringLiteral("Zeta"));
        f.window->parts().actions->addReadingListAction->trigger();
        QTRY_VERIFY(input->seen);
        // Searches the whole tree of lists, because the new one need not be at the top level, and
        // expects exactly one.
        QTRY_VERIFY(f.window->parts()
                            .readingListModel
                            ->match(f.window->parts().readingListModel->index(0, 0), Qt::DisplayRole,
                                    QStringLiteral("Zeta"), 1, Qt::MatchRecursive)
                            .size()
                    == 1);
        // Lets events that are still queued run first, so a highlight that is set late is seen by
        // the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QCOMPARE(lists->selectedRows(), QModelIndexList());
        QCOMPARE(f.foldersTree()->selectionModel()->selectedRows(), QModelIndexList { f.proxyFolder("Vol 1") });
    }

    // A folder renamed in the database past its siblings, as the file
    // organizer and its undo do, and the library reloaded: the tree's
    // current item, its selection and what the window shows stay on that
    // folder under each name.
    void shownFolderFollowsRenames()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        // The folders are followed by id, since their names and paths change during the case.
        const quint64 series = f.ids.value(QStringLiteral("Series"));
        const quint64 vol1 = f.ids.value(QStringLiteral("Vol 1"));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Series"));
        QTRY_COMPARE(f.title(), QStringLiteral("Series"));
        QItemSelectionModel *selection = f.foldersTree()->selectionModel();

        // Before its siblings, then back behind them.
        for (const QString &name : { QStringLiteral("Archive"), QStringLiteral("Series") }) {
            // Both uses of %1 are filled with the name and %2 with the id, so the first round
            // stores the name "Archive" with the path "/Archive". The change goes straight to the
            // database, and the window learns of it only through the reload.
            QVERIFY(f.library.exec(
                    QStringLiteral("UPDATE folder SET name = '%1', path = '/%1' WHERE id = %2").arg(name).arg(series)));
            // Paths are stored in full for each folder, so the child's path has to be changed with
            // its parent's: "/Archive/Vol 1" in the first round.
            QVERIFY(f.library.exec(
                    QStringLiteral("UPDATE folder SET path = '/%1/Vol 1' WHERE id = %2").arg(name).arg(vol1)));
            f.window->reloadCurrentLibrary();
            QCoreApplication::processEvents();

            // The rename moves the folder to another row. An index remembered by row would now
            // point at a sibling, so the id is compared first and the name after it.
            const QModelIndex current = f.foldersTree()->currentIndex();
            QCOMPARE(current.data(FolderModel::IdRole).toULongLong(), series);
            QCOMPARE(current.data().toString(), name);
            QCOMPARE(selection->selectedRows(), QModelIndexList({ current }));
            // The same folder is checked in each place that keeps it: the context, the grid with
            // its one card for Vol 1, the history's entry and the title. A place that kept an
            // index from before the reload would show up here.
            QCOMPARE(f.window->parts().context->currentFolder().data(FolderModel::IdRole).toULongLong(), series);
            QCOMPARE(f.shown(), QStringLiteral("folders grid"));
            QCOMPARE(f.grid()->currentLocationInfo().value(QStringLiteral("name")).toString(), name);
            const GridContentModel *cards = f.grid()->gridModel();
            QCOMPARE(cards->folderRowCount(), 1);
            QCOMPARE(cards->folderAt(0).id, vol1);
            const QModelIndex entry = f.window->parts().historyController->currentSourceContainer().sourceModelIndex;
            QCOMPARE(entry.data(FolderModel::IdRole).toULongLong(), series);
            QCOMPARE(f.title(), name);
        }
    }

    void lastLibraryRemoved()
    {
        WindowFixture f;
        emit f.window->parts().libraryManagementCoordinator->libraryRemoved(libraryName, true);
        QCOMPARE(f.window->parts().mainStack->currentIndex(), 1);
        // The views are left without a model and not with an empty one, so code that uses them has
        // to expect model() to be null.
        QVERIFY(!f.foldersTree()->model());
        QVERIFY(!f.window->parts().sideBar->readingListsView()->model());
        QVERIFY(actionGroupsDisabled(f.window->parts().actions));
    }

    void outsideUpdates()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        ComicModel *comics = f.window->parts().comicModel;
        QCOMPARE(comics->rowCount(), 2);
        const qulonglong comicId = comics->index(0, 0).data(ComicModel::IdRole).toULongLong();
        const qulonglong current = f.window->parts().context->libraryId();
        // Changes the row behind the model's back: the database now says read, while the loaded
        // model still says unread. The difference tells below whether a report made the model load
        // anything.
        f.library.insert(QStringLiteral("UPDATE comic_info SET read = 1, currentPage = 3 WHERE id = "
                                        "(SELECT comicInfoId FROM comic WHERE id = %1)")
                                 .arg(comicId));
        // A refresh may come as changed data or as a reset model, so both are watched and their
        // sum has to be zero.
        QSignalSpy changed(comics, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(comics, &QAbstractItemModel::modelReset);
        // Three reports that must not touch the view: the right comic in another library, an
        // unknown comic in this one, and changed content of a library with a random id.
        f.window->updateViewsOnComicUpdateWithId(qulonglong(current + 7), comicId);
        f.window->updateViewsOnComicUpdateWithId(qulonglong(current), 999999);
        f.window->updateViewsOnLibraryContentChanged(QUuid::createUuid());
        // Reports for another library or none are dropped as they come; the
        // unknown comic is looked for when the batch is applied.
        QSignalSpy applied(f.window->parts().outsideChangeQueue, &OutsideChangeQueue::applied);
        // Waits for the batch to be applied and so proves that the checks below come after the
        // reports were handled, not before.
        QVERIFY(applied.wait(TestSupport::windowWaitMs));
        QCOMPARE(changed.size() + reset.size(), 0);
        // Still unread, so the reports above did not reload the row by accident.
        QVERIFY(!comics->index(0, 0).data(ComicModel::ReadColumnRole).toBool());

        // The one report that fits both the library and a shown comic. It goes into a batch of its
        // own, so the row is right only after the next applied signal.
        f.window->updateViewsOnComicUpdateWithId(qulonglong(current), comicId);
        QVERIFY(applied.wait(TestSupport::windowWaitMs));
        QVERIFY(comics->index(0, 0).data(ComicModel::ReadColumnRole).toBool());
        // Connections are named after the library's data folder here. None may be left once the
        // refresh is done, or they would pile up with each report.
        QCOMPARE(QSqlDatabase::connectionNames().filter(f.library.dataFolder()).size(), 0);
    }

    // The server's update routes answer through the window's coordinator,
    // and say "unavailable" once it was withdrawn at shutdown.
    void updateRoutesReachTheWindow()
    {
        WindowFixture f;
        LibraryWindow *window = f.window.get();
        // The server makes its request mapper through this function. It holds the bare window
        // pointer, which works because the server is declared after the fixture and so is
        // destroyed before it.
        TessaryHttpServer server(
                [window](QObject *parent) { return new RequestMapper(window->librariesUpdateCoordinator(), parent); });
        quint16 port = 0;
        {
            // Listening without a port lets the system choose a free one. The block ends the
            // probe's life, which frees the port again for the server.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        server.start(port);
        QTRY_VERIFY(server.isListening());
        QNetworkAccessManager network;
        const QUrl status(QStringLiteral("http://127.0.0.1:%1/v2/libraries/update/status").arg(port));
        // Sends one status request and returns the HTTP code, or -1 when no answer came within 20
        // seconds. The reply is asked first whether it has finished, as a spy can't see a signal
        // that was emitted before it existed.
        const auto get = [&] {
            QNetworkReply *reply = network.get(QNetworkRequest(status));
            QSignalSpy done(reply, &QNetworkReply::finished);
            if (!reply->isFinished() && !done.wait(20000))
                return -1;
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            return code;
        };
        // Proves that the route works before the coordinator is withdrawn, so the 503 at the end
        // is due to the withdrawal.
        QCOMPARE(get(), 200);

        // A reading app's progress, through a real request: the shown row
        // follows.
        QObject::connect(&server, &TessaryHttpServer::comicUpdated, window,
                         &LibraryWindow::updateViewsOnComicUpdateWithId, Qt::QueuedConnection);
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        const QModelIndex row = window->parts().comicModel->index(0, 0);
        const qulonglong comicId = row.data(ComicModel::IdRole).toULongLong();
        // The address names the library and the comic by the ids the window itself uses, so the
        // report that comes back fits the shown row.
        QNetworkRequest post(QUrl(QStringLiteral("http://127.0.0.1:%1/v2/library/%2/comic/%3/update")
                                          .arg(port)
                                          .arg(window->parts().context->libraryId())
                                          .arg(comicId)));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply *reply = network.post(post, QByteArrayLiteral("currentPage:5"));
        QSignalSpy posted(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || posted.wait(20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        // Fetches the index again instead of using the one from above, because a refresh may reset
        // the model and an index does not survive that.
        QTRY_COMPARE(window->parts().comicModel->index(0, 0).data(ComicModel::CurrentPageRole).toInt(), 5);

        // The server goes on running and answering; only the coordinator stops serving. Requests
        // that arrive during shutdown thus get 503 and don't reach a window that is going away.
        window->librariesUpdateCoordinator()->withdrawFromRequests();
        QCOMPARE(get(), 503);
        server.stop();
    }

    // Only the window itself is a visible top-level window of the program:
    // no helper window of the scenes shows up beside it.
    void oneVisibleWindow()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        // Visits every kind of comics view, since each may create its scene, and with it a helper
        // window, when it is first selected.
        for (Tessary::ComicsViewStatus status : { Tessary::Grid, Tessary::Info, Tessary::Flow })
            f.manager->selectComicsView(status);
        QTest::qWait(500);
        QProcess search;
        // Asks the window system from outside the program and not Qt, so native windows that Qt
        // does not list as widgets are found as well.
        search.start(QStringLiteral("xdotool"),
                     { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(QCoreApplication::applicationPid()) });
        if (!search.waitForStarted(10000))
            QSKIP("xdotool is not installed");
        QVERIFY(search.waitForFinished(20000));
        QStringList names;
        // The tool prints one window id per line. The piece after the last line break is empty and
        // is skipped.
        for (const QByteArray &id : search.readAllStandardOutput().split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            QProcess name;
            name.start(QStringLiteral("xdotool"),
                       { QStringLiteral("getwindowname"), QString::fromLatin1(id.trimmed()) });
            QVERIFY(name.waitForFinished(20000));
            names << QString::fromUtf8(name.readAllStandardOutput().trimmed());
        }
        // Comparing the whole list fails for an extra window and also for none, and names the
        // extra one.
        QCOMPARE(names, QStringList { QStringLiteral("Tessary Library") });
    }

    void fullScreenRoundTrip_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("from maximized") << true;
        QTest::newRow("from normal") << false;
    }

    void fullScreenRoundTrip()
    {
        QFETCH(bool, maximized);
        // The saved geometry has to exist before the fixture builds the window. The maximized row
        // needs none, because a window without a saved geometry opens maximized anyway.
        if (!maximized) {
            QWidget former;
            former.setGeometry(100, 100, 1000, 640);
            writeWindowSetting(QStringLiteral("MAIN_WINDOW_GEOMETRY"), former.saveGeometry());
        }
        WindowFixture f;
        QWidget *side = f.window->findChild<QWidget *>(QStringLiteral("sidePane"));
        if (maximized)
            f.window->showMaximized();
        else
            f.window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get(), TestSupport::windowWaitMs));
        // The window manager carries out changes of state in its own time, so each change is
        // waited for before the next step relies on it.
        QTRY_COMPARE(f.window->isMaximized(), maximized);
        f.window->toggleFullScreen();
        QTRY_VERIFY(f.window->isFullScreen());
        QVERIFY(!side->isVisible());
        QVERIFY(!f.window->parts().libraryHeader->contentHeader()->isVisible());
        f.window->toggleFullScreen();
        QTRY_VERIFY(!f.window->isFullScreen());
        // Leaving full screen has to lead back to the state before it. A plain showNormal() would
        // pass the second row and fail the first.
        QTRY_COMPARE(f.window->isMaximized(), maximized);
        QVERIFY(side->isVisible());
        QVERIFY(f.window->parts().libraryHeader->contentHeader()->isVisible());
    }

    // The application-wide filter: the mouse's back and forward buttons act
    // on release while the window is active; a letter typed into the folders
    // tree searches it instead of firing the action it is the key of.
    void inputFilter()
    {
        WindowFixture f;
        // The fixture's window is made the application's event filter here. It then sees each
        // event before the target does, which is also why the events below are sent to the tree
        // and not to the window.
        qApp->installEventFilter(f.window.get());
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.window->activateWindow();
        // The mouse buttons act only while the window is active, and activation is up to the
        // window manager, so it has to be waited for.
        QTRY_VERIFY(f.window->isActiveWindow());
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        f.navigation->selectedFolder(f.proxyFolder("Parents"));
        QSignalSpy back(f.window->parts().actions->backAction, &QAction::triggered);
        QWidget *target = f.foldersTree()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                          Qt::BackButton, Qt::NoModifier);
        QVERIFY(!QApplication::sendEvent(target, &press) || back.isEmpty());
        QCOMPARE(back.size(), 0);
        // On a release the button that changed is named, but none is held any more, hence
        // BackButton followed by NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                            Qt::BackButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QCOMPARE(back.size(), 1);
        // Parents was shown last and Series before it, so one step back leads to Series.
        QCOMPARE(f.title(), QStringLiteral("Series"));

        // "0" is the root action's key: in the tree it searches instead.
        QSignalSpy root(f.window->parts().actions->setRootIndexAction, &QAction::triggered);
        f.foldersTree()->setFocus();
        QTRY_VERIFY(f.foldersTree()->hasFocus());
        // Starts at another folder, so that the jump to "Many" after typing M can come from
        // nothing but the tree's own search.
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Empty"));
        QTest::keyClick(f.foldersTree(), Qt::Key_M);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Many"));
        QTest::keyClick(f.foldersTree(), Qt::Key_0);
        // The signal count tells a swallowed shortcut from one that fired: going to the root would
        // have triggered the action once.
        QCOMPARE(root.size(), 0);
        // With a modifier the shortcut still fires.
        QSignalSpy focusSearch(f.window->parts().actions->focusSearchLineAction, &QAction::triggered);
        QTest::keyClick(f.foldersTree(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusSearch.size(), 1);
        qApp->removeEventFilter(f.window.get());
    }

    // The window as a person sees it, page by page.
    void screenshots()
    {
        WindowFixture f;
        f.window->resize(1280, 760);
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTest::qWait(500);
        // saveScreenshot() returns an empty string when it could not save. The pictures themselves
        // are not compared, so these lines fail only if one is missing.
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-root")).isEmpty());
        // No empty band between the side pane and the content.
        const QWidget *side = f.window->findChild<QWidget *>(QStringLiteral("sidePane"));
        const QWidget *content = f.window->findChild<QWidget *>(QStringLiteral("contentPane"));
        // right() is x plus width minus 1, so two panes that touch differ by 1: a side pane 300
        // wide at x 0 has its right edge at 299 and the content starts at 300. The limit of 2
        // allows one pixel between them.
        QVERIFY(content->x() - side->geometry().right() <= 2);

        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-folder")).isEmpty());

        f.manager->selectComicsView(Tessary::Grid);
        // The views get longer than the other pages to finish drawing before the picture is taken.
        QTest::qWait(800);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-grid")).isEmpty());
        f.manager->selectComicsView(Tessary::Info);
        QTest::qWait(800);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-info")).isEmpty());
        f.manager->selectComicsView(Tessary::Flow);

        f.chooseList(f.proxyList(ReadingListModel::ReadingListType, "Alpha"));
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-list")).isEmpty());

        emit f.window->parts().libraryManagementCoordinator->updateStarted();
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-importing")).isEmpty());
        // Leaves the import page again, so the last picture starts from the ordinary state of the
        // window.
        emit f.window->parts().libraryManagementCoordinator->operationUiResetRequested();

        f.window->showNoLibrariesWidget();
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-no-libraries")).isEmpty());
    }

    // Last: quitting ends the event loops the later cases would run.
    // Quitting in full screen stores the geometry from before it, and the
    // side bar's splitter with the window's state.
    void quitInFullScreen()
    {
        QRect before;
        {
            // The block ends the window's life before the settings file is read below, so
            // everything it writes on the way out is there.
            WindowFixture f;
            f.window->showNormal();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get(), TestSupport::windowWaitMs));
            f.window->setGeometry(120, 140, 1000, 640);
            QTRY_COMPARE(f.window->geometry().size(), QSize(1000, 640));
            // Takes the geometry the window really got, because the window manager may move it.
            // That is also why only the size is compared at the end.
            before = f.window->geometry();
            f.window->toggleFullScreen();
            QTRY_VERIFY(f.window->isFullScreen());
            f.window->closeApp();
            // The coordinator is withdrawn as part of quitting, so the server can no longer reach
            // it.
            QVERIFY(!f.window->librariesUpdateCoordinator()->servesRequests());
            QVERIFY(f.window->parts().settings->contains(QStringLiteral("MAIN_WINDOW_STATE")));
            // Opens the same file a second time to look at what is stored, independent of the
            // group that the window's own settings object may have open. The key is accepted with
            // or without that group's name.
            QSettings stored(f.window->parts().settings->fileName(), QSettings::IniFormat);
            QVERIFY(stored.contains(QStringLiteral("libraryConfig/SIDEBAR_SPLITTER_STATUS"))
                    || stored.contains(QStringLiteral("SIDEBAR_SPLITTER_STATUS")));
        }
        // What the next start restores.
        QSettings stored(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                 + QStringLiteral("/TessaryLibrary.ini"),
                         QSettings::IniFormat);
        QWidget next;
        // Restores the stored bytes into a plain widget, as the next start would, and looks at the
        // outcome rather than at the format. It must not be in full screen and must have the 1000
        // by 640 size from before.
        QVERIFY(next.restoreGeometry(stored.value(QStringLiteral("libraryConfig/MAIN_WINDOW_GEOMETRY")).toByteArray()));
        QVERIFY(!(next.windowState() & Qt::WindowFullScreen));
        QCOMPARE(next.geometry().size(), before.size());
    }

    // Closing with CLOSE_TO_TRAY but no tray host quits instead of hiding
    // the program where nothing could show it again.
    void closeWithoutTrayQuits()
    {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a tray host is running on this display");
        // Written before the window exists, so the setting is in force from its start.
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get(), TestSupport::windowWaitMs));
        QVERIFY(f.window->close());
        // Hiding in the tray would also leave the window invisible, so this alone does not show
        // that the program quit. The withdrawn coordinator and the stored geometry checked next
        // do.
        QVERIFY(!f.window->isVisible());
        QVERIFY(!f.window->librariesUpdateCoordinator()->servesRequests());
        QVERIFY(f.window->parts().settings->contains(QStringLiteral("MAIN_WINDOW_GEOMETRY")));
    }
};

// Provides a main() that creates the application object and runs the cases. The .moc include after
// it is needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLibraryWindow)
#include "tst_librarywindow.moc"
