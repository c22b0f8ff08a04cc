#include "mainwindowviewer.h"

#include "accessibility/childvisibilitywatcher.h"
#include "accessibility/vieweraccessibility.h"
#include "configuration.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/widgets/toolbuttonaccessible.h"
#include "network/httpversionchecker.h"
#include "opening/folderneighbours.h"
#include "optionsdialog.h"
#include "pageview/viewer.h"
#include "viewerstartup.h"

#include <QAction>
#include <QCloseEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QWindow>

#include <optional>

namespace Tessary {

namespace {

// The screen the window is on, else the first one; null when there is none.
QScreen *screenOf(const QWidget *window)
{
    if (QScreen *screen = window->screen())
        return screen;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

// The frame rectangle a saved geometry holds: the toolkit's format starts
// with its magic number and version, then that rectangle.
std::optional<QRect> storedFrameGeometry(const QByteArray &geometry)
{
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB)
        return std::nullopt;
    return frame;
}

bool onSomeScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *screen) { return rect.intersects(screen->availableGeometry()); });
}

} // namespace

MainWindowViewer::MainWindowViewer(const QString &versionFileUrl)
    : QMainWindow(nullptr)
{
    // A closed popup (the zoom slider) leaves the accessibility tree; a
    // screen reader's "Toggle" on a tool-bar button runs its command.
    installViewerAccessibility();
    installToolButtonAccessibility();
    new ChildVisibilityWatcher(this);
    registerViewerMetaTypes();
    loadConfiguration();
    setupUI();
    if (!versionFileUrl.isEmpty())
        checkNewVersion(versionFileUrl);
    showWhatsNewIfNewVersion(this);
    initTheme(this);
}

MainWindowViewer::~MainWindowViewer()
{
    dropVersionChecker();
    delete helpAboutDialog;
    delete viewer;
    // The configuration must not outlive the file it points at.
    if (Configuration::instance().getSettings() == settings)
        Configuration::instance().load(nullptr);
    delete settings;
}

void MainWindowViewer::loadConfiguration()
{
    settings = new QSettings(viewerSettingsFilePath(), QSettings::IniFormat);
    Configuration::instance().load(settings);
    m_currentDirectory = settings->value(QStringLiteral("PATH")).toString();
    fullscreen = Configuration::instance().getFullScreen();
}

void MainWindowViewer::setupUI()
{
    viewer = new Viewer(this);
    connect(viewer, &Viewer::comicLoaded, this, [this] {
        for (QAction *action : std::as_const(readingActions))
            action->setEnabled(true);
    });
    connect(viewer, &Viewer::magnifyingGlassVisibilityChanged, this, [this](bool visible) {
        for (QAction *action : std::as_const(magnifyingGlassActions))
            action->setEnabled(visible);
    });
    connect(viewer, &Viewer::reset, this, &MainWindowViewer::processReset);
    connect(viewer, &Viewer::openNextComic, this, &MainWindowViewer::openNextComic);
    connect(viewer, &Viewer::openPreviousComic, this, &MainWindowViewer::openPreviousComic);
    setCentralWidget(viewer);
    createTranslator();

    placeWindow();

    helpAboutDialog = new HelpAboutDialog(this);
    helpAboutDialog->renderingInfoProvider = [this] { return viewer->renderingInformation(); };
    helpAboutDialog->loadAboutInformation(QStringLiteral(":/files/about.html"));
    helpAboutDialog->loadHelp(QStringLiteral(":/files/helpTessary.html"));

    optionsDialog = new OptionsDialog(this);
    connect(optionsDialog, &QDialog::accepted, viewer, &Viewer::updateOptions);
    connect(optionsDialog, &TessaryOptionsDialog::optionsChanged, this, &MainWindowViewer::reloadOptions);
    connect(optionsDialog, &OptionsDialog::changedFilters, viewer, &Viewer::updateFilters);
    connect(optionsDialog, &OptionsDialog::changedImageOptions, viewer, &Viewer::onImageOptionsChanged);
    optionsDialog->restoreOptions(settings);

    editShortcutsDialog = new EditShortcutsDialog(this);
    connect(optionsDialog, &TessaryOptionsDialog::editShortcuts, editShortcutsDialog, &EditShortcutsDialog::show);

    createActions();
    setUpShortcutsManagement();
    disableActions();
    disablePreviousNextComicActions();
    createToolBars();

    setWindowTitle(QStringLiteral("Tessary"));
    viewer->setFocusPolicy(Qt::StrongFocus);
    if (fullscreen)
        toFullScreen();
    setAcceptDrops(true);

    if (!Configuration::instance().getShowToolbars() || Configuration::instance().getFullScreen()) {
        comicToolBar->hide();
        toolbarsVisible = false;
    } else {
        comicToolBar->show();
        toolbarsVisible = true;
    }
}

void MainWindowViewer::placeWindow()
{
    QSize screenSize(1024, 600);
    if (const QScreen *screen = screenOf(this))
        screenSize = screen->size();
    const int h = int(screenSize.height() * 0.84);
    const int w = int(h * 0.7);

    const QByteArray stored = settings->value(QStringLiteral("GEOMETRY")).toByteArray();
    if (!restoreGeometry(stored)) {
        move((screenSize.width() - w) / 2, (screenSize.height() - h - 40) / 2);
        resize(w, h);
        return;
    }
    // Full screen comes back through FULLSCREEN alone, with the geometry
    // stored from before it.
    if (windowState() & Qt::WindowFullScreen)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    // The toolkit pulls a window it restores off screen back to the nearest
    // edge by itself; the stored place tells whether it lay off every screen,
    // and such a window comes back in the middle of the primary screen.
    const std::optional<QRect> frame = storedFrameGeometry(stored);
    if (!onSomeScreen(geometry()) || (frame && !onSomeScreen(*frame))) {
        if (const QScreen *primary = QGuiApplication::primaryScreen()) {
            const QPoint centre = primary->availableGeometry().center();
            move(centre.x() - w / 2, centre.y() - h / 2);
        }
    }
}

// Enabling rules

void MainWindowViewer::setActionsEnabled(bool enabled)
{
    static const char *const ids[] = {
        "SAVE_IMAGE_ACTION_T",
        "EXTRACT_PAGES_ACTION_T",
        "PREV_ACTION_T",
        "NEXT_ACTION_T",
        "ADJUST_HEIGHT_T",
        "ADJUST_WIDTH_T",
        "GO_TO_PAGE_ACTION_T",
        "LEFT_ROTATION_ACTION_T",
        "RIGHT_ROTATION_ACTION_T",
        "SHOW_MAGNIFYING_GLASS_ACTION_T",
        "DOUBLE_PAGE_ACTION_T",
        "DOUBLE_MANGA_PAGE_ACTION_T",
        "CONTINUOUS_SCROLL_ACTION_T",
        "ADJUST_TO_FULL_SIZE_ACTION_T",
        "FIT_TO_PAGE_ACTION_T",
        "ZOOM_PLUS_ACTION_T",
        "ZOOM_MINUS_ACTION_T",
        "RESET_ZOOM_ACTION_T",
        "SHOW_BOOKMARKS_ACTION_T",
        "SHOW_INFO_ACTION_T",
        "SHOW_DICTIONARY_ACTION_T",
        "SHOW_FLOW_ACTION_T",
    };
    for (const char *id : ids) {
        if (QAction *action = actionById(QLatin1String(id)))
            action->setEnabled(enabled);
    }
    if (showZoomSliderAction)
        showZoomSliderAction->setEnabled(enabled);
}

void MainWindowViewer::enableActions()
{
    setActionsEnabled(true);
}

void MainWindowViewer::disableActions()
{
    setActionsEnabled(false);
    for (QAction *action : std::as_const(magnifyingGlassActions))
        action->setEnabled(false);
    for (QAction *action : std::as_const(readingActions))
        action->setEnabled(false);
    if (QAction *bookmark = actionById(QStringLiteral("SET_BOOKMARK_ACTION_T")))
        bookmark->setEnabled(false);
}

void MainWindowViewer::disablePreviousNextComicActions()
{
    actionById(QStringLiteral("OPEN_PREVIOUS_COMIC_ACTION_T"))->setEnabled(false);
    actionById(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"))->setEnabled(false);
}

void MainWindowViewer::processReset()
{
    disableActions();
    refreshPrevNextActions();
}

// Full screen and the tool bar

void MainWindowViewer::toFullScreen()
{
    wasMaximized = isMaximized();
    comicToolBar->hide();
    toolbarsVisible = false;
    viewer->hide();
    normalGeometry = saveGeometry();
    setWindowState(Qt::WindowFullScreen);
    viewer->show();
}

void MainWindowViewer::toNormal()
{
    viewer->hide();
    if (wasMaximized)
        showMaximized();
    else
        showNormal();
    if (Configuration::instance().getShowToolbars()) {
        comicToolBar->show();
        toolbarsVisible = true;
    }
    viewer->show();
}

void MainWindowViewer::toggleFullScreen()
{
    if (fullscreen)
        toNormal();
    else
        toFullScreen();
    fullscreen = !fullscreen;
    settings->setValue(QStringLiteral("FULLSCREEN"), fullscreen);
}

void MainWindowViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (Configuration::instance().getMouseMode() == 0 && event->button() == Qt::LeftButton) {
        toggleFullScreen();
        event->accept();
    }
}

void MainWindowViewer::toggleToolBars()
{
    if (toolbarsVisible)
        comicToolBar->hide();
    else
        comicToolBar->show();
    toolbarsVisible = !toolbarsVisible;
    settings->setValue(QStringLiteral("SHOW_TOOLBARS"), toolbarsVisible);
    comicToolBar->setMovable(false);
}

void MainWindowViewer::hideToolBars()
{
    comicToolBar->hide();
    toolbarsVisible = false;
}

void MainWindowViewer::showToolBars()
{
    comicToolBar->show();
    toolbarsVisible = true;
}

// Context menu, options and escape

void MainWindowViewer::updateContextMenuPolicy()
{
    switch (Configuration::instance().getMouseMode()) {
    case 0:
    case 2:
        viewer->setContextMenuPolicy(Qt::ActionsContextMenu);
        break;
    case 1:
        // The right button turns pages.
        viewer->setContextMenuPolicy(Qt::NoContextMenu);
        break;
    default:
        break;
    }
}

void MainWindowViewer::reloadOptions()
{
    updateContextMenuPolicy();
    viewer->updateConfig(settings);
}

void MainWindowViewer::onEscapePressed()
{
    if (Configuration::instance().getEscapeKeyBehavior() != 1) {
        close();
        return;
    }
    if (fullscreen)
        toggleFullScreen();
}

// Drops and closing

void MainWindowViewer::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void MainWindowViewer::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (mime->hasUrls()) {
        const QString path = mime->urls().constFirst().toLocalFile();
        const QFileInfo info(path);
        if (info.isFile()) {
            if (isImageFileName(path))
                openFolderFromPath(info.absolutePath(), info.fileName());
            else
                openComicFromPath(path);
        } else if (info.isDir()) {
            openFolderFromPath(path);
        }
        isClient = false;
    }
    event->acceptProposedAction();
}

void MainWindowViewer::closeEvent(QCloseEvent *event)
{
    if (isClient)
        sendReadingProgress();
    viewer->save();
    settings->setValue(QStringLiteral("GEOMETRY"), fullscreen ? normalGeometry : saveGeometry());
    event->accept();
}

} // namespace Tessary
