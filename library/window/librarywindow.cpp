/*
 * Builds the library manager's main window, restores its place on screen, styles it and takes it
 * down. The constructor opens the settings and runs setupUI, which makes the actions and models
 * first, then the dialogs and the layout, then the search, navigation and work coordinators; after
 * that the libraries are loaded and the first one is selected. The parts share the open library
 * through one LibraryContext and reach the window through signals and callbacks. The order matters
 * because later constructors take pointers made by earlier steps.
 */
#include "window/librarywindow.h"

#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "gui/widgets/toolbuttonaccessible.h"
#include "headers/contentheader.h"
#include "headers/headermodel.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/outsidechangequeue.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "operation_pages/importwidget.h"
#include "operation_pages/nolibrarieswidget.h"
#include "options/recentvisibilitycoordinator.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "search/searchfiltersmenu.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "tray/trayiconcontroller.h"
#include "window_frame/captioncolors.h"
#include "window_frame/platformwindowframe.h"
#include "window_frame/windowframe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("MAIN_WINDOW_GEOMETRY");
const QString stateKey = QStringLiteral("MAIN_WINDOW_STATE");

// Runs the step once on the calling thread and returns its wall time with the fraction kept:
// 2,500,000 ns gives 2.5.
template<typename Step> double elapsedMs(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// The application's names must be set before this runs, because Qt derives the local data folder,
// and so the path of the ini file, from them. The server pointer is only stored here.
LibraryWindow::LibraryWindow(TessaryHttpServer *httpServer)
    : QMainWindow(nullptr)
    , m_settings(new QSettings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                       + QStringLiteral("/TessaryLibrary.ini"),
                               QSettings::IniFormat, this))
    , m_libraries(new TessaryLibraries())
    , m_httpServer(httpServer)
{
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
    m_libraries->setParent(this);
    // Before any button is asked for: a screen reader's "Toggle" on a tool
    // bar's check button runs its command.
    installToolButtonAccessibility();
    setupUI();
    loadLibraries();

    const bool haveLibraries = !m_libraries->getNames().isEmpty();
    if (haveLibraries) {
        showRootWidget();
        // The selector announces the choice, which opens the library.
        m_constructionTimes.firstLoadMs = elapsedMs([this] { m_sideBar->selectedLibrary()->setCurrentIndex(0); });
    } else {
        showNoLibrariesWidget();
    }

    // A start in the tray puts the notice off to the first showEvent. The flag is set with or
    // without libraries; afterLaunchTasks looks at the list when the time comes.
    if (startsHiddenInTray())
        m_whatsNewPending = true;
    else if (haveLibraries)
        Tessary::showWhatsNewIfNewVersion(this);
}

LibraryWindow::~LibraryWindow()
{
    // The search workers stop before the models their results would reach,
    // the scheduled updates before the libraries list they read, and the
    // views go before the models they show.
    delete m_searchCoordinator;
    delete m_librariesUpdateCoordinator;
    // Takes the side bar, both header widgets, the comics views and the other two pages with it,
    // as they are its descendants. The models are not in the stack and are still alive here.
    delete m_mainStack;
    m_recentVisibilityCoordinator.reset();
}

// A snapshot of borrowed pointers that go stale with the window. The tool bar entries and times
// point at the window's own members and show later changes, while startsHiddenInTray is worked out
// at the call and stays as it was.
LibraryWindow::Parts LibraryWindow::parts()
{
    Parts shown;
    shown.settings = m_settings;
    shown.libraries = m_libraries;
    shown.actions = &m_actions;
    shown.context = m_context;
    shown.historyController = m_historyController;
    shown.folderModel = m_folderModel;
    shown.folderProxy = m_folderProxy;
    shown.comicModel = m_comicModel;
    shown.readingListModel = m_readingListModel;
    shown.readingListProxy = m_readingListProxy;
    shown.outsideChangeQueue = m_outsideChanges;
    shown.headerModel = m_headerModel;
    shown.libraryHeader = m_libraryHeader;
    shown.sideBar = m_sideBar;
    shown.mainStack = m_mainStack;
    shown.importWidget = m_importWidget;
    shown.comicsToolbar = m_comicsToolbar;
    shown.comicToolbarEntries = &m_comicToolbarEntries;
    shown.contentViewsManager = m_contentViewsManager;
    shown.searchCoordinator = m_searchCoordinator;
    shown.navigationController = m_navigationController;
    shown.searchDebouncer = m_searchDebouncer;
    shown.trayIconController = m_trayIconController;
    shown.menus = m_menus;
    shown.renameLibraryDialog = m_renameLibraryDialog;
    shown.helpAboutDialog = m_helpAboutDialog;
    shown.folderCoordinator = m_folderCoordinator;
    shown.comicCoordinator = m_comicCoordinator;
    shown.readingListCoordinator = m_readingListCoordinator;
    shown.organizeFilesCoordinator = m_organizeFilesCoordinator;
    shown.maintenanceCoordinator = m_maintenanceCoordinator;
    shown.repairCoordinator = m_repairCoordinator;
    shown.libraryManagementCoordinator = m_libraryCoordinator;
    shown.theme = &theme;
    shown.constructionTimes = &m_constructionTimes;
    shown.startsHiddenInTray = startsHiddenInTray();
    return shown;
}

bool LibraryWindow::startsHiddenInTray() const
{
    // The same answer main gives, so that the two never disagree about a
    // window nothing could show again.
    return Tessary::windowStartsHidden(*m_settings);
}

// Each step leans on earlier ones: actions and models feed createLayout, the layout gives the
// search coordinator its folders view and views manager, and the navigation controller takes all
// of these. Moving a line up can hand a constructor a null pointer.
void LibraryWindow::setupUI()
{
    m_historyController = new TessaryHistoryController(this);

    m_actions.createActions(this, m_settings);

    m_folderModel = new FolderModel(this);
    m_folderProxy = new FolderModelProxy(this);
    m_comicModel = new ComicModel(this);
    m_readingListModel = new ReadingListModel(this);
    m_readingListProxy = new ReadingListModelProxy(this);
    m_outsideChanges
            = new OutsideChangeQueue([this](const OutsideChanges &changes) { applyOutsideChanges(changes); }, this);

    m_constructionTimes.dialogsMs = elapsedMs([this] { doDialogs(); });
    createLayout();
    createToolBars();

    m_searchCoordinator = new LibrarySearchCoordinator(
            m_folderModel, m_folderProxy, m_comicModel, m_sideBar->foldersView(), m_contentViewsManager,
            [this] {
                // Empties the field without starting a search.
                m_headerModel->setSearchText(QString(), false);
            },
            this);
    // The context was built in createLayout, before the side bar and the search coordinator
    // existed, so it gets its views here. The comics view goes in as a callback, so each call asks
    // the manager for the one in use.
    m_context->setViews({ m_sideBar->foldersView(), m_sideBar->readingListsView(),
                          [this] { return m_contentViewsManager->comicsView(); },
                          [this] { return m_searchCoordinator->searchResultsShown(); } });
    m_navigationController
            = new TessaryNavigationController(m_context, m_contentViewsManager, m_searchCoordinator,
                                              m_sideBar->foldersView(), m_sideBar->readingListsView(), this);
    // The navigation controller is given the search coordinator, which therefore has to be built
    // first and cannot be given the controller; this signal is its way back.
    connect(m_searchCoordinator, &LibrarySearchCoordinator::previousNavigationStateRequested, m_navigationController,
            &TessaryNavigationController::loadPreviousStatus);
    connect(m_searchCoordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged, this,
            &LibraryWindow::setComicActionsDisabled);

    m_constructionTimes.coordinatorsMs = elapsedMs([this] { setupCoordinators(); });
    createMenus();
    createConnections();

    setWindowTitle(tr("Tessary Library"));
    setMinimumSize(800, 480);
    setAccessibleName(tr("Tessary Library"));

    // Without a saved geometry this can show the window in the middle of its construction, so it
    // comes after the layout, menus and connections.
    restoreGeometryAndState();
    m_trayIconController = new Tessary::TrayIconController(m_settings, this, m_actions.quitAction);
    m_trayIconController->setParent(this);
    initTheme(this);
}

void LibraryWindow::restoreGeometryAndState()
{
    if (m_settings->contains(geometryKey)) {
        restoreGeometry(m_settings->value(geometryKey).toByteArray());
        // A missing state value reads as an empty array, which restoreState refuses without
        // changing anything. The 0 is a version number that must equal the one the state was saved
        // with.
        restoreState(m_settings->value(stateKey).toByteArray(), 0);
        // A window that quit in full screen comes back without it.
        if (windowState() & Qt::WindowFullScreen)
            setWindowState(windowState() & ~Qt::WindowFullScreen);
        // A window saved on a screen that is gone is brought to the primary
        // one, its size kept.
        const QRect saved = geometry();
        // One pixel shared with the available area of any screen is enough to leave the window
        // where it was.
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(saved);
        if (!onScreen) {
            // Only the position changes: a 1200 by 800 window on a primary screen with 1920 by
            // 1040 available from 0,0 ends with its top left corner at 360,120.
            QRect centred = saved;
            centred.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
            setGeometry(centred);
        }
    } else if (startsHiddenInTray()) {
        // Sets the state without showing anything: the window stays hidden, and its first show
        // opens it maximized.
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        showMaximized();
    }
}

// The panes and pages are made without a parent and get one when they are added to a layout,
// splitter or stack, up to m_mainStack, the window's central widget.
void LibraryWindow::createLayout()
{
    m_sideBarSplitter = new QSplitter(Qt::Horizontal);
    // The style sheet in applyTheme picks the splitter by this name; if only one of the two is
    // changed, the rule for the narrow handle no longer matches.
    m_sideBarSplitter->setObjectName(QStringLiteral("sideBarSplitter"));
    m_sideBarSplitter->setAccessibleName(tr("Side bar splitter"));
    m_comicsToolbar = new QToolBar;
    m_comicsToolbar->setObjectName(QStringLiteral("comicsToolbar"));
    m_comicsToolbar->setAccessibleName(tr("Comics tool bar"));

    m_headerModel
            = new HeaderModel(m_actions.backAction, m_actions.forwardAction, m_actions.optionsAction,
                              m_actions.serverConfigAction, m_actions.helpAboutAction, m_actions.toggleFullScreenAction,
                              m_actions.gridViewAction, m_actions.flowViewAction, m_actions.infoViewAction, this);
    m_libraryHeader = new LibraryHeader(m_headerModel, this);
    m_context = new LibraryContext(
            m_settings, &m_actions, m_historyController, m_headerModel,
            { m_comicModel, m_folderModel, m_folderProxy, m_readingListModel, m_readingListProxy }, this);
    // What the parts ask of the window, from the moment they are built.
    connect(m_context, &LibraryContext::comicActionsDisabledRequested, this, &LibraryWindow::setComicActionsDisabled);
    connect(m_context, &LibraryContext::toolbarTitleRequested, this, &LibraryWindow::setToolbarTitle);
    connect(m_context, &LibraryContext::rootIndexRequested, this, &LibraryWindow::setRootIndex);

    m_sideBar = new TessarySideBar;
    m_sideBar->librariesTitle()->addAction(m_actions.createLibraryAction);
    m_sideBar->librariesTitle()->addAction(m_actions.openLibraryAction);
    m_sideBar->foldersTitle()->addAction(m_actions.addFolderAction);
    m_sideBar->foldersTitle()->addAction(m_actions.deleteFolderAction);
    m_sideBar->foldersTitle()->addSepartor();
    m_sideBar->foldersTitle()->addAction(m_actions.setRootIndexAction);
    m_sideBar->foldersTitle()->addAction(m_actions.expandAllNodesAction);
    m_sideBar->foldersTitle()->addAction(m_actions.colapseAllNodesAction);
    m_sideBar->readingListsTitle()->addAction(m_actions.newListMenuAction);
    m_sideBar->readingListsTitle()->addAction(m_actions.addLabelAction);
    m_sideBar->readingListsTitle()->addAction(m_actions.renameListAction);
    m_sideBar->readingListsTitle()->addAction(m_actions.deleteReadingListAction);

    m_contentViewsManager = new TessaryContentViewsManager(m_settings, m_context, m_comicsToolbar, m_sideBar, this);

    m_sidePane = new QWidget;
    m_sidePane->setObjectName(QStringLiteral("sidePane"));
    auto *sideLayout = new QVBoxLayout(m_sidePane);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    sideLayout->addWidget(m_libraryHeader->sidebarHeader());
    sideLayout->addWidget(m_sideBar);

    auto *contentPane = new QWidget;
    contentPane->setObjectName(QStringLiteral("contentPane"));
    auto *contentLayout = new QVBoxLayout(contentPane);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_libraryHeader->contentHeader());
    contentLayout->addWidget(m_contentViewsManager->comicsViewsStack());

    m_sideBarSplitter->addWidget(m_sidePane);
    m_sideBarSplitter->addWidget(contentPane);
    // On a resize the side pane keeps its width and the content takes the difference: 200 pixels
    // added to the window go to the content pane.
    m_sideBarSplitter->setStretchFactor(0, 0);
    m_sideBarSplitter->setStretchFactor(1, 1);

    m_mainStack = new QStackedWidget(this);
    m_mainStack->setObjectName(QStringLiteral("mainStack"));
    m_mainStack->addWidget(m_sideBarSplitter);
    setCentralWidget(m_mainStack);
    m_noLibrariesWidget = new NoLibrariesWidget;
    m_mainStack->addWidget(m_noLibrariesWidget);
    m_importWidget = new ImportWidget;
    m_mainStack->addWidget(m_importWidget);

    // Needs the finished header. Until this line has run m_windowFrame is null, which nativeEvent
    // allows for.
    m_windowFrame = createPlatformWindowFrame(this, m_libraryHeader);
}

// Makes a button that drops down the given actions. The list must not be empty, as its first
// action is read unconditionally. The button is returned without a parent and the tool bar's
// addWidget takes it over; the actions keep their owner.
QToolButton *LibraryWindow::createToolButton(const QString &toolTip, const QList<QAction *> &actions)
{
    auto *button = new QToolButton;
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->addActions(actions);
    button->setPopupMode(QToolButton::InstantPopup);
    // The button stands for its first action's group: usable exactly when it is.
    QAction *first = actions.first();
    button->setEnabled(first->isEnabled());
    // The signal tells only of later changes, hence the direct call before it. With the button as
    // context, the connection ends when the button is deleted.
    connect(first, &QAction::changed, button, [button, first] { button->setEnabled(first->isEnabled()); });
    return button;
}

void LibraryWindow::createToolBars()
{
    // The view switch works wherever the focus is in the window.
    addAction(m_actions.toggleComicsViewAction);
    createSearchMenu();
    m_comicsToolbar->setIconSize(QSize(18, 18));
    auto *leftMargin = new QWidget;
    leftMargin->setFixedWidth(5);
    m_comicsToolbar->addWidget(leftMargin);
    m_comicsToolbar->addAction(m_actions.openComicAction);
    m_comicsToolbar->addSeparator();
    m_comicsToolbar->addAction(m_actions.editSelectedComicsAction);
    m_organizeButton = createToolButton(tr("Rename or organize files"),
                                        { m_actions.renameComicsFilesAction, m_actions.organizeComicsFilesAction });
    m_comicsToolbar->addWidget(m_organizeButton);
    m_comicsToolbar->addAction(m_actions.getInfoAction);
    m_comicsToolbar->addAction(m_actions.asignOrderAction);
    m_comicsToolbar->addSeparator();
    m_comicsToolbar->addAction(m_actions.selectAllComicsAction);
    m_comicsToolbar->addSeparator();
    m_comicsToolbar->addAction(m_actions.setAsReadAction);
    m_comicsToolbar->addAction(m_actions.setAsNonReadAction);
    m_comicsToolbar->addAction(m_actions.showHideMarksAction);
    m_comicsToolbar->addSeparator();
    m_typeButton
            = createToolButton(tr("Set the type of the selected comics"),
                               { m_actions.setNormalAction, m_actions.setMangaAction, m_actions.setAsWesternMangaAction,
                                 m_actions.setAsWebComicAction, m_actions.setAsYonkomaAction });
    m_comicsToolbar->addWidget(m_typeButton);
    m_comicsToolbar->addSeparator();
    m_comicsToolbar->addAction(m_actions.deleteComicsAction);
    // Copied before the stretch is added, so it holds 17 entries: the left spacer, five separators
    // and eleven commands or menu buttons. An entry added to the bar below this line is not in it.
    m_comicToolbarEntries = m_comicsToolbar->actions();

    auto *stretch = new QWidget(this);
    stretch->setObjectName(QStringLiteral("comicsToolbarStretch"));
    auto *stretchLayout = new QHBoxLayout(stretch);
    stretchLayout->setContentsMargins(0, 0, 0, 0);
    stretchLayout->addStretch();
    // The stretch takes up the free width and pushes the next action to the far end. Its action is
    // kept because a widget in a QToolBar is shown or hidden through that action, not through the
    // widget.
    m_stretchAction = m_comicsToolbar->addWidget(stretch);
    m_comicsToolbar->addAction(m_actions.showHideRecentIndicatorAction);

    m_contentViewsManager->comicsView()->setToolBar(m_comicsToolbar);
}

// A chosen filter writes its query into the field with true, so unlike the emptying in setupUI it
// starts a search, and then the field is asked to take the focus. The save entry reads the field
// when it is chosen, not when the menu is built, and drops outer spaces: "  saga " is passed on as
// "saga".
void LibraryWindow::createSearchMenu()
{
    QMenu *menu = createSearchFiltersMenu(this, m_settings, [this](const QString &query) {
        m_headerModel->setSearchText(query, true);
        m_headerModel->requestSearchFocus();
    });
    // The coordinator comes later in the construction; it exists by the time
    // the entry can be chosen.
    menu->addAction(tr("Save as smart list…"), this,
                    [this] { m_readingListCoordinator->addSmartList(m_headerModel->searchText().trimmed()); });
    m_headerModel->setSearchMenu(menu);
}

// Can run again for another theme: each style sheet is set whole and replaces the one before. The
// tool bar, splitter and window frame must exist by then, so initTheme has to follow createLayout.
void LibraryWindow::applyTheme(const Theme &current)
{
    m_comicsToolbar->setStyleSheet(current.comicsViewToolbar.toolbarStyleSheet);
    if (m_organizeButton)
        m_organizeButton->setIcon(current.comicsViewToolbar.organizeIcon);
    if (m_typeButton)
        m_typeButton->setIcon(current.comicsViewToolbar.setNormalIcon);
    // The theme's sheet sizes the side bar's own vertical handles; the handle
    // between the side pane and the content is kept to a hairline, so no
    // empty band opens beside the side bar.
    m_sideBarSplitter->setStyleSheet(
            current.sidebar.splitterStyleSheet
            + QStringLiteral("QSplitter#sideBarSplitter::handle { width: 1px; height: 1px; }"));
    m_actions.applyTheme(current);
    m_windowFrame->applyCaptionColors({ current.mainToolbar.backgroundColor, current.mainToolbar.iconColor,
                                        current.gridAndInfoView.backgroundColor });
}

// Offers each system message to the platform frame first. Returning true tells Qt that the message
// is dealt with; the others take the normal way.
bool LibraryWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (m_windowFrame && m_windowFrame->handleNativeEvent(eventType, message, result))
        return true;
    return QMainWindow::nativeEvent(eventType, message, result);
}

// Runs at every show, but the pending flag lets the notice through once. It is cleared before the
// call, so a show event arriving meanwhile cannot start a second one.
void LibraryWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_whatsNewPending) {
        m_whatsNewPending = false;
        afterLaunchTasks();
    }
}

// The list is checked here because the pending flag says nothing about it. With no library the
// notice is skipped, and later show events do not try again.
void LibraryWindow::afterLaunchTasks()
{
    if (!m_libraries->getNames().isEmpty())
        Tessary::showWhatsNewIfNewVersion(this);
}
