// The library window as it is built: the construction variants (no library,
// one library loaded once, saved geometries, the tray settings, the help
// pages), the coordinators' signals wired to the pages and actions, the
// library states and the outside updates, and screenshots of the window's
// pages for a person to look at.

#include "windowfixture.h"

#include "coordinators/librarydatabasemaintenancecoordinator.h"
#include "coordinators/librarymanagementcoordinator.h"
#include "coordinators/libraryrepaircoordinator.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/widgets/busyindicator.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "operation_pages/importwidget.h"
#include "shell/kdstringsignaldebouncer.h"
#include "support/displaytest.h"

#include <QtCore/private/qobject_p.h>

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSemaphore>
#include <QSplitter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBrowser>

#include <atomic>

namespace {

// Counts the signals of one name that any object emits, also those emitted
// while the window is being built, before a QSignalSpy could be attached.
struct SignalCounter
{
    static inline std::atomic_int count { 0 };
    static inline QByteArray name;
    static inline QSignalSpyCallbackSet callbacks {};

    explicit SignalCounter(const QByteArray &signalName)
    {
        name = signalName;
        count = 0;
        callbacks.signal_begin_callback = &SignalCounter::begin;
        qt_register_signal_spy_callbacks(&callbacks);
    }
    ~SignalCounter() { qt_register_signal_spy_callbacks(nullptr); }

    static void begin(QObject *caller, int signalIndex, void **)
    {
        const QMetaMethod method = caller->metaObject()->method(signalIndex);
        if (method.name() == name && qobject_cast<LibraryManagementCoordinator *>(caller))
            ++count;
    }
};

QList<QWidget *> whatsNewDialogs(QWidget *window)
{
    QList<QWidget *> found;
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->isWindow() && child->inherits("Tessary::WhatsNewDialog"))
            found << child;
    return found;
}

void forgetWhatsNewSeen()
{
    QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
    common.remove(QStringLiteral("LAST_VERSION_INSTALLED"));
    common.sync();
}

void writeWindowSetting(const QString &key, const QVariant &value)
{
    QSettings settings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                               + QStringLiteral("/TessaryLibrary.ini"),
                       QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(key, value);
    settings.sync();
}

void clearWindowSettings()
{
    QSettings settings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                               + QStringLiteral("/TessaryLibrary.ini"),
                       QSettings::IniFormat);
    settings.remove(QStringLiteral("libraryConfig"));
    settings.sync();
}

void unregisterLibraries()
{
    TessaryLibraries libraries;
    libraries.load();
    for (const QString &name : libraries.getNames())
        libraries.remove(name);
    libraries.save();
}

// A system tray host on the test's own display; stopped with the object.
struct TrayHost
{
    QProcess process;

    bool start()
    {
        process.start(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("top") });
        if (!process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000);
    }
    ~TrayHost()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

bool actionGroupsDisabled(LibraryWindowActions *actions)
{
    return !actions->selectAllComicsAction->isEnabled() && !actions->updateLibraryAction->isEnabled()
            && !actions->setRootIndexAction->isEnabled();
}

} // namespace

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
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        clearWindowSettings();
        WindowFixture::markWhatsNewSeen();
    }

    void noLibraries()
    {
        unregisterLibraries();
        forgetWhatsNewSeen();
        LibraryWindow window;
        QCOMPARE(window.mainStack()->currentIndex(), 1);
        QVERIFY(whatsNewDialogs(&window).isEmpty());
        QVERIFY(actionGroupsDisabled(window.actions()));
        QVERIFY(!window.headerModel()->isSearchEnabled());
        // A library can still be made or added.
        QVERIFY(window.actions()->createLibraryAction->isEnabled());
        QVERIFY(window.actions()->openLibraryAction->isEnabled());
    }

    void oneLibraryLoadedOnce()
    {
        NavigationLibrary library;
        SignalCounter started("loadStarted");
        LibraryWindow window;
        const int startedCount = started.count;
        SignalCounter ready("libraryReady");
        QTest::qWait(200);
        QCOMPARE(startedCount, 1);
        QCOMPARE(window.mainStack()->currentIndex(), 0);
        QVERIFY(window.viewsShowLibraryModels());
        QCOMPARE(ready.count.load(), 0);
        QCOMPARE(window.headerModel()->folderName(), libraryName);
    }

    void savedGeometry_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("on a screen that is gone") << QRect(9000, 9000, 900, 600) << false;
        QTest::newRow("in full screen") << QRect(100, 100, 900, 600) << true;
    }

    void savedGeometry()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, fullScreen);
        NavigationLibrary library;
        {
            QWidget former;
            former.setGeometry(saved);
            if (fullScreen)
                former.setWindowState(Qt::WindowFullScreen);
            writeWindowSetting(QStringLiteral("MAIN_WINDOW_GEOMETRY"), former.saveGeometry());
        }
        LibraryWindow window;
        QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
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
        writeWindowSetting(QStringLiteral("START_TO_TRAY"), true);
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        LibraryWindow window;
        QVERIFY(!window.startsHiddenInTray());
        // Without a saved geometry the window shows itself, maximized.
        QVERIFY(window.isVisible());
    }

    // Last of the tray cases: the host stays known to the process.
    void startsHiddenWithTray()
    {
        TrayHost tray;
        if (!tray.start())
            QSKIP("trayer is not installed or no tray host came up");
        NavigationLibrary library;
        forgetWhatsNewSeen();
        writeWindowSetting(QStringLiteral("START_TO_TRAY"), true);
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        LibraryWindow window;
        QVERIFY(window.startsHiddenInTray());
        QVERIFY(!window.isVisible());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(whatsNewDialogs(&window).isEmpty());
        window.show();
        QTRY_COMPARE(whatsNewDialogs(&window).size(), 1);
        window.hide();
        window.show();
        QTest::qWait(100);
        QCOMPARE(whatsNewDialogs(&window).size(), 1);
    }

    // The test runs in the C locale, for which no page is translated.
    void helpPagesFallBack()
    {
        NavigationLibrary library;
        LibraryWindow window;
        const QString about = window.helpAboutDialog()->aboutBrowser()->toPlainText();
        const QString help = window.helpAboutDialog()->helpBrowser()->toPlainText();
        QVERIFY(about.contains(QStringLiteral("Tessary Library")));
        QVERIFY(!about.contains(QStringLiteral("%1")));
        QVERIFY(help.contains(QStringLiteral("Using Tessary Library")));
        QVERIFY(window.helpAboutDialog()->systemReport().contains(QStringLiteral("Library renderer: QWidget")));
    }

    // A coordinator's signal and what the window shows afterwards.
    void wiring_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("lookTitle");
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
        QObject *sender = f.window->libraryManagementCoordinator();
        if (signal == QLatin1String("repairStarted"))
            sender = f.window->repairCoordinator();
        if (page == 0)
            emit f.window->libraryManagementCoordinator()->creationStarted();
        QVERIFY(QMetaObject::invokeMethod(sender, qPrintable(signal)));
        QCOMPARE(f.window->mainStack()->currentIndex(), page);
        if (page == 2) {
            QVERIFY(f.window->importWidget()->titleLabel()->text().startsWith(lookTitle));
            QVERIFY(!f.window->headerModel()->isEnabled());
        }
        if (page != 0)
            QVERIFY(actionGroupsDisabled(f.window->actions()));
        else
            QVERIFY(f.window->headerModel()->isEnabled());
    }

    // Which library actions each maintenance outcome leaves usable.
    void maintenanceOutcomes_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("enabled");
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
        LibraryWindowActions *actions = f.window->actions();
        emit f.window->maintenanceCoordinator()->maintenanceStarted();
        QVERIFY(!f.window->viewsShowLibraryModels());
        QVERIFY(actionGroupsDisabled(actions));
        QVERIFY(QMetaObject::invokeMethod(f.window->maintenanceCoordinator(), qPrintable(signal)));
        QCOMPARE(actions->renameLibraryAction->isEnabled(), enabled.contains(QStringLiteral("rename")));
        QCOMPARE(actions->removeLibraryAction->isEnabled(), enabled.contains(QStringLiteral("remove")));
        QCOMPARE(actions->restoreLibraryAction->isEnabled(), enabled.contains(QStringLiteral("restore")));
        QVERIFY(!actions->backupLibraryAction->isEnabled());
        QVERIFY(!actions->updateLibraryAction->isEnabled());
        // Loading the library again attaches it.
        emit f.window->maintenanceCoordinator()->libraryReloadRequested(libraryName);
        QTRY_VERIFY(f.window->viewsShowLibraryModels());
        QVERIFY(actions->updateLibraryAction->isEnabled());
    }

    void loadClearsHistory()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        f.navigation->selectedFolder(f.proxyFolder("Parents"));
        QVERIFY(f.window->actions()->backAction->isEnabled());
        f.window->libraryManagementCoordinator()->loadLibrary(libraryName);
        QVERIFY(!f.window->actions()->backAction->isEnabled());
        QTRY_VERIFY(f.window->viewsShowLibraryModels());
    }

    // The comic actions stay off while an update of the libraries runs, and
    // its end reloads the library.
    void updateKeepsComicActionsOff()
    {
        WindowFixture f;
        LibrariesUpdateCoordinator *updates = f.window->librariesUpdateCoordinator();
        auto release = std::make_shared<QSemaphore>();
        updates->setUpdateJob([release](const QString &, QSettings &, LibrariesUpdateCoordinator::JobControl &) {
            release->acquire();
            return LibrariesUpdateCoordinator::JobOutcome { true, {}, {} };
        });
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QVERIFY(f.comicActionsEnabled());
        QSignalSpy ended(updates, &LibrariesUpdateCoordinator::updateEnded);
        QCOMPARE(updates->updateLibraries(), LibrariesUpdateCoordinator::Started);
        QTRY_VERIFY(!f.comicActionsEnabled());
        QTRY_VERIFY(f.window->sideBar()->librariesTitle->busyIndicator()->isVisible());
        f.window->setComicActionsDisabled(false);
        QVERIFY(!f.comicActionsEnabled());
        release->release(10);
        QVERIFY(ended.wait(20000));
        QTRY_VERIFY(!f.window->sideBar()->librariesTitle->busyIndicator()->isVisible());
        QTRY_VERIFY(f.comicActionsEnabled());
    }

    void searchDebounced()
    {
        WindowFixture f;
        QSignalSpy triggered(f.window->searchDebouncer(), &KDToolBox::KDStringSignalDebouncer::triggered);
        for (const char *text : { "f", "fi", "filename:vol" })
            f.window->headerModel()->setSearchText(QString::fromLatin1(text), true);
        QVERIFY(triggered.wait(5000));
        QTest::qWait(600);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().toString(), QStringLiteral("filename:vol"));
    }

    void readOnlyLibrary()
    {
        WindowFixture f;
        LibraryWindowActions *actions = f.window->actions();
        f.window->loadLibraryModels(f.library.dataFolder(), true);
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.window->checkEmptyFolder();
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
        QCOMPARE(f.title(), libraryName);
        emit f.window->libraryManagementCoordinator()->libraryRenamed(libraryName, QStringLiteral("Renamed"));
        QCOMPARE(f.title(), QStringLiteral("Renamed"));
        QCOMPARE(f.window->sideBar()->selectedLibrary->currentText(), QStringLiteral("Renamed"));
    }

    void addedLibraryLoadedOnce()
    {
        WindowFixture f;
        ListLibrary second;
        f.window->libraries()->addLibrary(QStringLiteral("Second"), second.path());
        QSignalSpy ready(f.window->libraryManagementCoordinator(), &LibraryManagementCoordinator::libraryReady);
        emit f.window->libraryManagementCoordinator()->libraryAdded(QStringLiteral("Second"), second.path());
        QTest::qWait(200);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(f.window->sideBar()->selectedLibrary->currentText(), QStringLiteral("Second"));
        QCOMPARE(ready.first().first().toString(), second.dataFolder());
    }

    void lastLibraryRemoved()
    {
        WindowFixture f;
        emit f.window->libraryManagementCoordinator()->libraryRemoved(libraryName, true);
        QCOMPARE(f.window->mainStack()->currentIndex(), 1);
        QVERIFY(!f.foldersTree()->model());
        QVERIFY(!f.window->sideBar()->readingListsView->model());
        QVERIFY(actionGroupsDisabled(f.window->actions()));
    }

    void outsideUpdates()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        ComicModel *comics = f.window->comicModel();
        QCOMPARE(comics->rowCount(), 2);
        const qulonglong comicId = comics->index(0, 0).data(ComicModel::IdRole).toULongLong();
        const int current = f.window->currentLibraryId();
        f.library.insert(QStringLiteral("UPDATE comic_info SET read = 1, currentPage = 3 WHERE id = "
                                        "(SELECT comicInfoId FROM comic WHERE id = %1)")
                                 .arg(comicId));
        QSignalSpy changed(comics, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(comics, &QAbstractItemModel::modelReset);
        f.window->updateViewsOnComicUpdateWithId(qulonglong(current + 7), comicId);
        f.window->updateViewsOnComicUpdateWithId(qulonglong(current), 999999);
        f.window->updateViewsOnLibraryContentChanged(QUuid::createUuid());
        QCOMPARE(changed.size() + reset.size(), 0);
        QVERIFY(!comics->index(0, 0).data(ComicModel::ReadColumnRole).toBool());

        f.window->updateViewsOnComicUpdateWithId(qulonglong(current), comicId);
        QVERIFY(comics->index(0, 0).data(ComicModel::ReadColumnRole).toBool());
        QCOMPARE(QSqlDatabase::connectionNames().filter(f.library.dataFolder()).size(), 0);
    }

    // The window as a person sees it, page by page.
    void screenshots()
    {
        WindowFixture f;
        f.window->resize(1280, 760);
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-root")).isEmpty());
        // No empty band between the side pane and the content.
        const QWidget *side = f.window->findChild<QWidget *>(QStringLiteral("sidePane"));
        const QWidget *content = f.window->findChild<QWidget *>(QStringLiteral("contentPane"));
        QVERIFY(content->x() - side->geometry().right() <= 2);

        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-folder")).isEmpty());

        f.manager->selectComicsView(Tessary::Grid);
        QTest::qWait(800);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-grid")).isEmpty());
        f.manager->selectComicsView(Tessary::Info);
        QTest::qWait(800);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-info")).isEmpty());
        f.manager->selectComicsView(Tessary::Flow);

        f.chooseList(f.proxyList(ReadingListModel::ReadingListType, "Alpha"));
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-list")).isEmpty());

        emit f.window->libraryManagementCoordinator()->updateStarted();
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-importing")).isEmpty());
        emit f.window->libraryManagementCoordinator()->operationUiResetRequested();

        f.window->showNoLibrariesWidget();
        QTest::qWait(500);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-no-libraries")).isEmpty());
    }
};

QTEST_MAIN(TestLibraryWindow)
#include "tst_librarywindow.moc"
