#include "window/librarywindow.h"

#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/themes/thememanager.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "headers/contentheader.h"
#include "headers/headermodel.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "search/searchfiltersmenu.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "shell/kdstringsignaldebouncer.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int searchDebounceMs = 400;

} // namespace

LibraryWindow::LibraryWindow()
    : QMainWindow(nullptr)
    , m_settings(new QSettings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                       + QStringLiteral("/TessaryLibrary.ini"),
                               QSettings::IniFormat, this))
    , m_libraries(new TessaryLibraries())
{
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
    m_libraries->setParent(this);
    setupUI();
    loadLibraries();
}

LibraryWindow::~LibraryWindow()
{
    // The search workers stop before the models their results would reach,
    // and the views go before the models they show.
    delete m_searchCoordinator;
    delete m_mainStack;
}

void LibraryWindow::setupUI()
{
    m_historyController = new TessaryHistoryController(this);

    m_actions.createActions(this, m_settings);
    // The action icons follow the theme.
    m_actions.applyTheme(ThemeManager::instance().currentTheme());

    m_folderModel = new FolderModel(this);
    m_folderProxy = new FolderModelProxy(this);
    m_comicModel = new ComicModel(this);
    m_readingListModel = new ReadingListModel(this);
    m_readingListProxy = new ReadingListModelProxy(this);

    createLayout();
    createToolBars();

    m_searchCoordinator = new LibrarySearchCoordinator(
            m_folderModel, m_folderProxy, m_comicModel, m_sideBar->foldersView, m_contentViewsManager,
            [this] {
                // Empties the field without starting a search.
                m_headerModel->setSearchText(QString(), false);
            },
            this);
    m_navigationController =
            new TessaryNavigationController(m_context, m_contentViewsManager, m_searchCoordinator,
                                            m_sideBar->foldersView, m_sideBar->readingListsView, this);
    connect(m_searchCoordinator, &LibrarySearchCoordinator::previousNavigationStateRequested, m_navigationController,
            &TessaryNavigationController::loadPreviousStatus);
    connect(m_searchCoordinator, &LibrarySearchCoordinator::comicActionsDisabledChanged, this,
            &LibraryWindow::setComicActionsDisabled);

    createConnections();

    setWindowTitle(tr("Tessary Library"));
    setMinimumSize(800, 480);
    setAccessibleName(tr("Tessary Library"));

    const auto applyTheme = [this] {
        const Theme theme = ThemeManager::instance().currentTheme();
        m_comicsToolbar->setStyleSheet(theme.comicsViewToolbar.toolbarStyleSheet);
        m_organizeButton->setIcon(theme.comicsViewToolbar.organizeIcon);
        m_typeButton->setIcon(theme.comicsViewToolbar.setNormalIcon);
        m_sideBarSplitter->setStyleSheet(theme.sidebar.splitterStyleSheet);
        m_actions.applyTheme(theme);
    };
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, applyTheme);
}

void LibraryWindow::createLayout()
{
    m_sideBarSplitter = new QSplitter(Qt::Horizontal);
    m_sideBarSplitter->setObjectName(QStringLiteral("sideBarSplitter"));
    m_comicsToolbar = new QToolBar;
    m_comicsToolbar->setObjectName(QStringLiteral("comicsToolbar"));
    m_comicsToolbar->setAccessibleName(tr("Comics tool bar"));

    m_headerModel = new HeaderModel(m_actions.backAction, m_actions.forwardAction, m_actions.optionsAction,
                                    m_actions.serverConfigAction, m_actions.helpAboutAction,
                                    m_actions.toggleFullScreenAction, m_actions.gridViewAction,
                                    m_actions.flowViewAction, m_actions.infoViewAction, this);
    m_libraryHeader = new LibraryHeader(m_headerModel, this);
    m_context = new LibraryContext(m_settings, &m_actions, m_historyController, m_headerModel,
                                   { m_comicModel, m_folderModel, m_folderProxy, m_readingListModel,
                                     m_readingListProxy },
                                   this);
    // What the parts ask of the window, from the moment they are built.
    connect(m_context, &LibraryContext::comicActionsDisabledRequested, this, &LibraryWindow::setComicActionsDisabled);
    connect(m_context, &LibraryContext::toolbarTitleRequested, this, &LibraryWindow::setToolbarTitle);
    connect(m_context, &LibraryContext::rootIndexRequested, this, &LibraryWindow::setRootIndex);

    m_sideBar = new TessarySideBar;
    m_sideBar->librariesTitle->addAction(m_actions.createLibraryAction);
    m_sideBar->librariesTitle->addAction(m_actions.openLibraryAction);
    m_sideBar->foldersTitle->addAction(m_actions.addFolderAction);
    m_sideBar->foldersTitle->addAction(m_actions.deleteFolderAction);
    m_sideBar->foldersTitle->addSepartor();
    m_sideBar->foldersTitle->addAction(m_actions.setRootIndexAction);
    m_sideBar->foldersTitle->addAction(m_actions.expandAllNodesAction);
    m_sideBar->foldersTitle->addAction(m_actions.colapseAllNodesAction);
    m_sideBar->readingListsTitle->addAction(m_actions.newListMenuAction);
    m_sideBar->readingListsTitle->addAction(m_actions.addLabelAction);
    m_sideBar->readingListsTitle->addAction(m_actions.renameListAction);
    m_sideBar->readingListsTitle->addAction(m_actions.deleteReadingListAction);

    m_contentViewsManager = new TessaryContentViewsManager(m_settings, m_context, m_comicsToolbar, m_sideBar, this);

    auto *sidePane = new QWidget;
    sidePane->setObjectName(QStringLiteral("sidePane"));
    auto *sideLayout = new QVBoxLayout(sidePane);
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

    m_sideBarSplitter->addWidget(sidePane);
    m_sideBarSplitter->addWidget(contentPane);
    m_sideBarSplitter->setStretchFactor(0, 0);
    m_sideBarSplitter->setStretchFactor(1, 1);

    m_mainStack = new QStackedWidget(this);
    m_mainStack->setObjectName(QStringLiteral("mainStack"));
    m_mainStack->addWidget(m_sideBarSplitter);
    setCentralWidget(m_mainStack);
}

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
    connect(first, &QAction::changed, button, [button, first] { button->setEnabled(first->isEnabled()); });
    return button;
}

void LibraryWindow::createSearchMenu()
{
    QMenu *menu = createSearchFiltersMenu(this, m_settings, [this](const QString &query) {
        m_headerModel->setSearchText(query, true);
        m_headerModel->requestSearchFocus();
    });
    m_headerModel->setSearchMenu(menu);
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
    m_typeButton = createToolButton(tr("Set the type of the selected comics"),
                                    { m_actions.setNormalAction, m_actions.setMangaAction,
                                      m_actions.setAsWesternMangaAction, m_actions.setAsWebComicAction,
                                      m_actions.setAsYonkomaAction });
    m_comicsToolbar->addWidget(m_typeButton);
    m_comicsToolbar->addSeparator();
    m_comicsToolbar->addAction(m_actions.deleteComicsAction);
    m_comicToolbarEntries = m_comicsToolbar->actions();

    auto *stretch = new QWidget(this);
    stretch->setObjectName(QStringLiteral("comicsToolbarStretch"));
    auto *stretchLayout = new QHBoxLayout(stretch);
    stretchLayout->setContentsMargins(0, 0, 0, 0);
    stretchLayout->addStretch();
    m_stretchAction = m_comicsToolbar->addWidget(stretch);
    m_comicsToolbar->addAction(m_actions.showHideRecentIndicatorAction);

    m_contentViewsManager->comicsView()->setToolBar(m_comicsToolbar);
}

void LibraryWindow::createConnections()
{
    connect(m_sideBar->selectedLibrary, &TessaryLibraryListWidget::currentIndexChanged, this,
            &LibraryWindow::updateCurrentLibrary);

    // The search field's edits reach the search once typing pauses.
    m_searchDebouncer = new KDToolBox::KDStringSignalDebouncer(this);
    m_searchDebouncer->setTimeout(searchDebounceMs);
    connect(m_headerModel, &HeaderModel::searchChanged, m_searchDebouncer,
            &KDToolBox::KDStringSignalDebouncer::throttle);
    connect(m_searchDebouncer, &KDToolBox::KDStringSignalDebouncer::triggered, m_searchCoordinator,
            &LibrarySearchCoordinator::search);

    connect(m_actions.backAction, &QAction::triggered, m_navigationController, &TessaryNavigationController::backward);
    connect(m_actions.forwardAction, &QAction::triggered, m_navigationController,
            &TessaryNavigationController::forward);
    connect(m_historyController, &TessaryHistoryController::enabledBackward, m_actions.backAction,
            &QAction::setEnabled);
    connect(m_historyController, &TessaryHistoryController::enabledForward, m_actions.forwardAction,
            &QAction::setEnabled);
    connect(m_actions.setRootIndexAction, &QAction::triggered, this, &LibraryWindow::setRootIndex);
    connect(m_actions.expandAllNodesAction, &QAction::triggered, m_sideBar->foldersView, &QTreeView::expandAll);
    connect(m_actions.colapseAllNodesAction, &QAction::triggered, m_sideBar->foldersView, &QTreeView::collapseAll);

    TessaryContentViewsManager *manager = m_contentViewsManager;
    connect(m_actions.focusComicsViewAction, &QAction::triggered, manager,
            &TessaryContentViewsManager::focusComicsViewViaShortcut);
    connect(m_actions.toggleComicsViewAction, &QAction::triggered, manager,
            &TessaryContentViewsManager::toggleComicsView);
    connect(m_actions.gridViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Grid); });
    connect(m_actions.flowViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Flow); });
    connect(m_actions.infoViewAction, &QAction::triggered, manager,
            [manager] { manager->selectComicsView(Tessary::Info); });
}

void LibraryWindow::updateViewsOnLibraryContentChanged(QUuid libraryId)
{
    QLOG_DEBUG() << "Content of library" << libraryId << "changed";
}

void LibraryWindow::updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId)
{
    QLOG_DEBUG() << "Comic" << comicId << "of library" << libraryId << "changed";
}

void LibraryWindow::updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic)
{
    QLOG_DEBUG() << "Comic" << comic.id << "of library" << libraryId << "read up to page"
                 << comic.info.currentPage;
}

bool LibraryWindow::eventFilter(QObject *object, QEvent *event)
{
    return QMainWindow::eventFilter(object, event);
}
