#pragma once

#include "actions/librarywindowactions.h"
#include "db/comicdb.h"
#include "gui/themes/themable.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QModelIndexList>
#include <QPoint>
#include <QPointer>
#include <QUuid>

#include <memory>

#include "db/filetype.h"

class AddLibraryDialog;
class ComicManagementCoordinator;
class ComicVineDialog;
class ComicModel;
class CreateLibraryDialog;
class EditShortcutsDialog;
class ExportComicsInfoDialog;
class ExportLibraryDialog;
class FolderManagementCoordinator;
class FolderModel;
class FolderModelProxy;
class HeaderModel;
class HelpAboutDialog;
class ImportComicsInfoDialog;
class ImportLibraryDialog;
class ImportWidget;
class LibrariesUpdateCoordinator;
class LibraryContext;
class LibraryDatabaseMaintenanceCoordinator;
class LibraryHeader;
class LibraryManagementCoordinator;
class LibraryWindowMenus;
class LibraryRepairCoordinator;
class LibrarySearchCoordinator;
class NoLibrariesWidget;
class OptionsDialog;
class OrganizeFilesCoordinator;
class OutsideChangeQueue;
struct OutsideChanges;
class PropertiesDialog;
class QAction;
class QSettings;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class ReadingListManagementCoordinator;
class ReadingListModel;
class RecentVisibilityCoordinator;
class ReadingListModelProxy;
class RenameLibraryDialog;
class ServerConfigDialog;
class TessaryContentViewsManager;
class TessaryHistoryController;
class TessaryLibraries;
class TessaryNavigationController;
class TessaryHttpServer;
class WindowFrame;
class TessarySideBar;

namespace KDToolBox {
class KDStringSignalDebouncer;
}

namespace Tessary {
class TrayIconController;
}

// The library manager's main window. It keeps the settings object on
// "TessaryLibrary.ini" with group libraryConfig entered for its whole life
// and the list of libraries; it owns the item models of the current library
// with their proxies, the dialogs, the side bar, the headers, the comics
// views manager, the three pages of its stack, the coordinators that do the
// library work, the search coordinator and the navigation and history
// controllers; it takes the servers' reports of outside changes and is
// installed by main as the application's event filter.
//
// The parts it builds learn the open library from its library context and
// the callbacks it hands them; none of them is handed the window.
class LibraryWindow
    : public QMainWindow
    , protected Themable
{
    Q_OBJECT

public:
    // httpServer is the server prepareToCloseApp stops, when there is one
    // (not owned).
    explicit LibraryWindow(TessaryHttpServer *httpServer = nullptr);
    ~LibraryWindow() override;

    // The HTTP server's update and maintenance routes reach this one: main
    // builds the server's request mapper on it, and the window builds it
    // from its own dialogs, so main takes it from here.
    LibrariesUpdateCoordinator *librariesUpdateCoordinator() const { return m_librariesUpdateCoordinator; }

    // How long the parts of the construction took that run before the
    // first paint, in milliseconds.
    struct ConstructionTimes
    {
        double dialogsMs = 0;
        double coordinatorsMs = 0;
        double firstLoadMs = 0;
    };

    // The window's inner parts, for the tests and benchmarks that drive or
    // watch them; the program itself never reaches into the window through
    // these. Every part is built with the window and lives as long as it.
    struct Parts
    {
        // The settings object on "TessaryLibrary.ini", in group libraryConfig.
        QSettings *settings = nullptr;
        TessaryLibraries *libraries = nullptr;
        // Every action of the window (the menus, tool bars and views take
        // theirs from the library context).
        LibraryWindowActions *actions = nullptr;

        // What the parts share about the open library.
        LibraryContext *context = nullptr;
        TessaryHistoryController *historyController = nullptr;
        FolderModel *folderModel = nullptr;
        FolderModelProxy *folderProxy = nullptr;
        ComicModel *comicModel = nullptr;
        ReadingListModel *readingListModel = nullptr;
        ReadingListModelProxy *readingListProxy = nullptr;
        // The servers' reports of outside changes wait here to be applied
        // together.
        OutsideChangeQueue *outsideChangeQueue = nullptr;

        HeaderModel *headerModel = nullptr;
        LibraryHeader *libraryHeader = nullptr;
        TessarySideBar *sideBar = nullptr;
        QStackedWidget *mainStack = nullptr;
        ImportWidget *importWidget = nullptr;
        QToolBar *comicsToolbar = nullptr;
        // The tool bar's comic entries as built (without the stretch and what
        // follows it).
        const QList<QAction *> *comicToolbarEntries = nullptr;
        TessaryContentViewsManager *contentViewsManager = nullptr;
        LibrarySearchCoordinator *searchCoordinator = nullptr;
        TessaryNavigationController *navigationController = nullptr;
        KDToolBox::KDStringSignalDebouncer *searchDebouncer = nullptr;
        Tessary::TrayIconController *trayIconController = nullptr;
        // The context menus of the views, the folders tree and the library
        // selector.
        LibraryWindowMenus *menus = nullptr;

        // Dialogs, each built once with the window as parent.
        RenameLibraryDialog *renameLibraryDialog = nullptr;
        HelpAboutDialog *helpAboutDialog = nullptr;

        // The coordinators doing the library work.
        FolderManagementCoordinator *folderCoordinator = nullptr;
        ComicManagementCoordinator *comicCoordinator = nullptr;
        ReadingListManagementCoordinator *readingListCoordinator = nullptr;
        OrganizeFilesCoordinator *organizeFilesCoordinator = nullptr;
        LibraryDatabaseMaintenanceCoordinator *maintenanceCoordinator = nullptr;
        LibraryRepairCoordinator *repairCoordinator = nullptr;
        LibraryManagementCoordinator *libraryManagementCoordinator = nullptr;

        // The theme the window was last styled with.
        const Theme *theme = nullptr;
        const ConstructionTimes *constructionTimes = nullptr;
        // START_TO_TRAY and CLOSE_TO_TRAY set, and a tray to come back from,
        // as the window answers it now.
        bool startsHiddenInTray = false;
    };
    Parts parts();

public slots:
    // Points the models at the library's data folder and shows its root.
    void loadLibraryModels(const QString &libraryDataPath, bool readOnly);
    void checkEmptyFolder();
    void loadLibraries();
    void reloadCurrentLibrary();
    // Shows the library root, or leaves the comics view without a model
    // when the library's data folder is gone; clears the folder selection.
    void setRootIndex();
    void showNoLibrariesWidget();
    void showRootWidget();
    void showImportingWidget();

    // A reading app changed the content of a library.
    void updateViewsOnLibraryContentChanged(QUuid libraryId);
    // A reading app changed one comic.
    void updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId);
    // The viewer reported a comic's reading state.
    void updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic);

    // The comics view is given the comics model again.
    void loadCoversFromCurrentModel();
    void reloadCurrentFolderComicsContent();
    // After comics were copied or moved into the folder mi.
    void reloadAfterCopyMove(const QModelIndex &mi);
    void enableNeededActions();
    // Disables or enables the comic actions; enabled ones follow the
    // selection of the current comics view. They stay off while the
    // libraries are being updated, whatever the caller asks.
    void setComicActionsDisabled(bool disabled);
    void setComicToolbarEntriesVisible(bool visible);
    // The content header names the folder or list, or the library for an
    // invalid index.
    void setToolbarTitle(const QModelIndex &modelIndex);
    // Every folder and comic of the library takes that reading type.
    void setCurrentLibraryAs(Tessary::FileType fileType);
    // The what's-new check, with at least one library.
    void afterLaunchTasks();

    // The window's own full-screen mode: the side pane and the headers
    // hidden, and back to the maximized or normal state it left.
    void toggleFullScreen();
    void toNormal();
    void toFullScreen();
    // After the options were saved.
    void reloadOptions();
    void showExportComicsInfo();
    void showImportComicsInfo();
    // Stops the servers' and coordinators' work and stores the window's
    // state; then the program may quit.
    void prepareToCloseApp();
    void closeApp();

protected:
    // Sees every event of the application before its target does.
    bool eventFilter(QObject *object, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    // To the tray while one exists to come back from, else quits.
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    // START_TO_TRAY and CLOSE_TO_TRAY set, and a tray to come back from.
    bool startsHiddenInTray() const;
    // A library that can be managed but not browsed: the views lose their
    // models and only the repair-oriented library actions stay usable.
    void showLibraryManagementOnly();
    void selectAddedLibrary(const QString &libraryName, const QString &libraryPath);
    void removeLibraryFromList(const QString &libraryName, bool librariesEmpty);
    void setupUI();
    void doDialogs();
    void createLayout();
    void createToolBars();
    void createSearchMenu();
    void setupCoordinators();
    void connectLibraryCoordinator();
    void connectMaintenanceCoordinators();
    void connectUpdateCoordinator();
    void connectFolderCoordinator();
    void connectComicCoordinator();
    void connectReadingListCoordinator();
    void createMenus();
    void createConnections();
    // The lists side bar's menu for the item at the point (in the lists
    // view's viewport); none on special lists and separators.
    void showListsContextMenu(QPoint point);
    void restoreGeometryAndState();
    QToolButton *createToolButton(const QString &toolTip, const QList<QAction *> &actions);
    // The context follows the library chosen in the side bar: its name,
    // number, UUID and folder are read here and nowhere else.
    void updateCurrentLibrary();
    // The current comics view and the two trees show nothing.
    void detachViews();
    void disableAllActionGroups();
    void handleOperationAborted();
    void handleLibraryRenamed(const QString &oldName, const QString &newName);
    void showPackageFailure(const QString &error);
    // After an outside change: the current comics view and the grid's
    // root continue-reading row.
    void refreshViewsAfterOutsideChange();
    void applyOutsideChanges(const OutsideChanges &changes);
    QString renderingInformation() const;

    QSettings *m_settings;
    TessaryLibraries *m_libraries;
    LibraryWindowActions m_actions;
    TessaryHistoryController *m_historyController = nullptr;
    FolderModel *m_folderModel = nullptr;
    FolderModelProxy *m_folderProxy = nullptr;
    ComicModel *m_comicModel = nullptr;
    ReadingListModel *m_readingListModel = nullptr;
    ReadingListModelProxy *m_readingListProxy = nullptr;
    LibraryContext *m_context = nullptr;
    OutsideChangeQueue *m_outsideChanges = nullptr;

    CreateLibraryDialog *m_createLibraryDialog = nullptr;
    RenameLibraryDialog *m_renameLibraryDialog = nullptr;
    PropertiesDialog *m_propertiesDialog = nullptr;
    ComicVineDialog *m_comicVineDialog = nullptr;
    ExportLibraryDialog *m_exportLibraryDialog = nullptr;
    ImportLibraryDialog *m_importLibraryDialog = nullptr;
    ExportComicsInfoDialog *m_exportComicsInfoDialog = nullptr;
    ImportComicsInfoDialog *m_importComicsInfoDialog = nullptr;
    AddLibraryDialog *m_addLibraryDialog = nullptr;
    OptionsDialog *m_optionsDialog = nullptr;
    ServerConfigDialog *m_serverConfigDialog = nullptr;
    EditShortcutsDialog *m_editShortcutsDialog = nullptr;
    HelpAboutDialog *m_helpAboutDialog = nullptr;

    QSplitter *m_sideBarSplitter = nullptr;
    HeaderModel *m_headerModel = nullptr;
    LibraryHeader *m_libraryHeader = nullptr;
    TessarySideBar *m_sideBar = nullptr;
    TessaryContentViewsManager *m_contentViewsManager = nullptr;
    QStackedWidget *m_mainStack = nullptr;
    QWidget *m_sidePane = nullptr;
    WindowFrame *m_windowFrame = nullptr;
    TessaryHttpServer *m_httpServer = nullptr;
    NoLibrariesWidget *m_noLibrariesWidget = nullptr;
    ImportWidget *m_importWidget = nullptr;

    QToolBar *m_comicsToolbar = nullptr;
    QToolButton *m_organizeButton = nullptr;
    QToolButton *m_typeButton = nullptr;
    QList<QAction *> m_comicToolbarEntries;
    QAction *m_stretchAction = nullptr;

    LibrarySearchCoordinator *m_searchCoordinator = nullptr;
    TessaryNavigationController *m_navigationController = nullptr;
    KDToolBox::KDStringSignalDebouncer *m_searchDebouncer = nullptr;

    // Has no Qt parent; it goes with the window, before the models.
    std::unique_ptr<RecentVisibilityCoordinator> m_recentVisibilityCoordinator;
    OrganizeFilesCoordinator *m_organizeFilesCoordinator = nullptr;
    FolderManagementCoordinator *m_folderCoordinator = nullptr;
    ComicManagementCoordinator *m_comicCoordinator = nullptr;
    ReadingListManagementCoordinator *m_readingListCoordinator = nullptr;
    LibraryDatabaseMaintenanceCoordinator *m_maintenanceCoordinator = nullptr;
    LibraryRepairCoordinator *m_repairCoordinator = nullptr;
    LibraryManagementCoordinator *m_libraryCoordinator = nullptr;
    LibrariesUpdateCoordinator *m_librariesUpdateCoordinator = nullptr;
    Tessary::TrayIconController *m_trayIconController = nullptr;
    LibraryWindowMenus *m_menus = nullptr;

    bool m_fullScreen = false;
    bool m_maximizedBeforeFullScreen = false;
    QByteArray m_geometryBeforeFullScreen;
    bool m_whatsNewPending = false;
    ConstructionTimes m_constructionTimes;
};
