// The window's actions, its tool bar and the page view's context menu, with
// the small slots behind the fit and zoom actions.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "dialogs/bookmarksdialog.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "optionsdialog.h"
#include "pageview/viewer.h"
#include "widgets/tessaryslider.h"
#include "widgets/toolbartwin.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace Tessary {

QAction *MainWindowViewer::addTableAction(const QString &id, const QString &text, const QString &toolTip,
                                          bool checkable, bool checked)
{
    auto *action = new QAction(text, this);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    action->setData(id);
    action->setShortcut(ShortcutsManager::instance().shortcutFor(id));
    action->setCheckable(checkable);
    if (checkable)
        action->setChecked(checked);
    tableActions.append(action);
    return action;
}

QAction *MainWindowViewer::addShortcutAction(const QString &text, const QString &id)
{
    auto *action = new QAction(text, this);
    action->setData(id);
    action->setShortcut(ShortcutsManager::instance().shortcutFor(id));
    // On the window itself, so its key works wherever the focus is.
    addAction(action);
    tableActions.append(action);
    return action;
}

QAction *MainWindowViewer::actionById(const QString &id) const
{
    for (QAction *action : tableActions) {
        if (action->data().toString() == id)
            return action;
    }
    return nullptr;
}

void MainWindowViewer::createActions()
{
    Configuration &config = Configuration::instance();

    connect(addTableAction(QStringLiteral("OPEN_ACTION_T"), tr("&Open"), tr("Open a comic")), &QAction::triggered,
            this, qOverload<>(&MainWindowViewer::open));
    connect(addTableAction(QStringLiteral("OPEN_FOLDER_ACTION_T"), tr("Open Folder"), tr("Open image folder")),
            &QAction::triggered, this, &MainWindowViewer::openFolder);
    QAction *latest = addShortcutAction(tr("Open latest comic"), QStringLiteral("OPEN_LATEST_COMIC_T"));
    latest->setToolTip(tr("Open the latest comic opened in the previous reading session"));
    connect(latest, &QAction::triggered, this, &MainWindowViewer::openLatestComic);

    const int recentSize = config.getOpenRecentSize();
    for (int i = 0; i < recentSize; ++i) {
        auto *recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &MainWindowViewer::openRecent);
        recentFileActions.append(recent);
    }
    clearRecentAction = new QAction(tr("Clear"), this);
    clearRecentAction->setToolTip(tr("Clear open recent list"));
    connect(clearRecentAction, &QAction::triggered, this, &MainWindowViewer::clearRecentFiles);

    connect(addTableAction(QStringLiteral("SAVE_IMAGE_ACTION_T"), tr("Save"), tr("Save current page")),
            &QAction::triggered, this, &MainWindowViewer::saveImage);
    connect(addTableAction(QStringLiteral("EXTRACT_PAGES_ACTION_T"), tr("Extract page(s)"),
                           tr("Extract page(s) from the original source")),
            &QAction::triggered, this, &MainWindowViewer::extractPages);
    connect(addTableAction(QStringLiteral("OPEN_PREVIOUS_COMIC_ACTION_T"), tr("Previous Comic"),
                           tr("Open previous comic")),
            &QAction::triggered, this, &MainWindowViewer::openLeftComic);
    connect(addTableAction(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"), tr("Next Comic"), tr("Open next comic")),
            &QAction::triggered, this, &MainWindowViewer::openRightComic);
    // Left and Right move inside a page too: as page keys they act only while
    // the page view has the focus.
    QAction *previousPage = addTableAction(QStringLiteral("PREV_ACTION_T"), tr("&Previous"), tr("Go to previous page"));
    previousPage->setShortcutContext(Qt::WidgetShortcut);
    connect(previousPage, &QAction::triggered, viewer, &Viewer::left);
    QAction *nextPage = addTableAction(QStringLiteral("NEXT_ACTION_T"), tr("&Next"), tr("Go to next page"));
    nextPage->setShortcutContext(Qt::WidgetShortcut);
    connect(nextPage, &QAction::triggered, viewer, &Viewer::right);

    QAction *fitHeight = addTableAction(QStringLiteral("ADJUST_HEIGHT_T"), tr("Fit Height"), tr("Fit image to height"), true);
    connect(fitHeight, &QAction::triggered, this, &MainWindowViewer::fitToHeight);
    QAction *fitWidth = addTableAction(QStringLiteral("ADJUST_WIDTH_T"), tr("Fit Width"), tr("Fit image to width"), true);
    connect(fitWidth, &QAction::triggered, this, &MainWindowViewer::fitToWidth);
    QAction *fullSize = addTableAction(QStringLiteral("ADJUST_TO_FULL_SIZE_ACTION_T"), tr("Show full size"), {}, true);
    connect(fullSize, &QAction::triggered, this, &MainWindowViewer::adjustToFullSizeSwitch);
    QAction *fitPage = addTableAction(QStringLiteral("FIT_TO_PAGE_ACTION_T"), tr("Fit to page"), {}, true);
    connect(fitPage, &QAction::triggered, this, &MainWindowViewer::fitToPageSwitch);
    QAction *continuousScroll =
            addTableAction(QStringLiteral("CONTINUOUS_SCROLL_ACTION_T"), tr("Continuous scroll"),
                           tr("Switch to continuous scroll mode"), true, config.getContinuousScroll());
    // toggled, not triggered: the group unchecking it for a fit leaves the mode.
    connect(continuousScroll, &QAction::toggled, viewer, &Viewer::setContinuousScroll);

    fitGroup = new QActionGroup(this);
    fitGroup->setExclusive(true);
    for (QAction *action : { fitHeight, fitWidth, fullSize, fitPage, continuousScroll })
        fitGroup->addAction(action);

    connect(addTableAction(QStringLiteral("RESET_ZOOM_ACTION_T"), tr("Reset zoom"), {}), &QAction::triggered, this,
            &MainWindowViewer::resetZoomLevel);
    showZoomSliderAction = new QAction(tr("Show zoom slider"), this);
    connect(addTableAction(QStringLiteral("ZOOM_PLUS_ACTION_T"), tr("Zoom+"), {}), &QAction::triggered, this,
            &MainWindowViewer::increasePageZoomLevel);
    connect(addTableAction(QStringLiteral("ZOOM_MINUS_ACTION_T"), tr("Zoom-"), {}), &QAction::triggered, this,
            &MainWindowViewer::decreasePageZoomLevel);
    connect(addTableAction(QStringLiteral("LEFT_ROTATION_ACTION_T"), tr("Rotate image to the left"), {}),
            &QAction::triggered, viewer, &Viewer::rotateLeft);
    connect(addTableAction(QStringLiteral("RIGHT_ROTATION_ACTION_T"), tr("Rotate image to the right"), {}),
            &QAction::triggered, viewer, &Viewer::rotateRight);
    connect(addTableAction(QStringLiteral("DOUBLE_PAGE_ACTION_T"), tr("Double page mode"),
                           tr("Switch to double page mode"), true, config.getDoublePage()),
            &QAction::triggered, viewer, &Viewer::doublePageSwitch);
    QAction *manga = addTableAction(QStringLiteral("DOUBLE_MANGA_PAGE_ACTION_T"), tr("Double page manga mode"),
                                    tr("Reverse reading order in double page mode"), true, config.getDoubleMangaPage());
    connect(manga, &QAction::triggered, this, [this] {
        viewer->doubleMangaPageSwitch();
        refreshPrevNextActions();
    });
    connect(addTableAction(QStringLiteral("GO_TO_PAGE_ACTION_T"), tr("Go To"), tr("Go to page...")),
            &QAction::triggered, viewer, &Viewer::showGoToDialog);

    connect(addTableAction(QStringLiteral("OPTIONS_ACTION_T"), tr("Options"), tr("Tessary options")),
            &QAction::triggered, optionsDialog, &OptionsDialog::show);
    connect(addTableAction(QStringLiteral("HELP_ABOUT_ACTION_T"), tr("Help"), tr("Help, About Tessary")),
            &QAction::triggered, helpAboutDialog, &HelpAboutDialog::show);
    connect(addTableAction(QStringLiteral("SHOW_MAGNIFYING_GLASS_ACTION_T"), tr("Magnifying glass"),
                           tr("Switch Magnifying glass"), true),
            &QAction::triggered, viewer, &Viewer::magnifyingGlassSwitch);

    QAction *bookmark = addTableAction(QStringLiteral("SET_BOOKMARK_ACTION_T"), tr("Set bookmark"),
                                       tr("Set a bookmark on the current page"), true);
    connect(bookmark, &QAction::triggered, viewer, &Viewer::setBookmark);
    connect(viewer, &Viewer::pageAvailable, bookmark, &QAction::setEnabled);
    connect(viewer, &Viewer::pageIsBookmark, bookmark, &QAction::setChecked);
    connect(addTableAction(QStringLiteral("SHOW_BOOKMARKS_ACTION_T"), tr("Show bookmarks"),
                           tr("Show the bookmarks of the current comic")),
            &QAction::triggered, this, [this] {
                if (BookmarksDialog *dialog = viewer->bookmarksDialog())
                    dialog->show();
            });
    connect(addTableAction(QStringLiteral("SHOW_SHORCUTS_ACTION_T"), tr("Show keyboard shortcuts"), {}),
            &QAction::triggered, editShortcutsDialog, &EditShortcutsDialog::show);
    connect(addTableAction(QStringLiteral("SHOW_INFO_ACTION_T"), tr("Show Info"), {}), &QAction::triggered, viewer,
            &Viewer::informationSwitch);
    connect(addTableAction(QStringLiteral("CLOSE_ACTION_T"), tr("Escape"),
                           tr("Escape key: quit, or cancel the active mode")),
            &QAction::triggered, this, &MainWindowViewer::onEscapePressed);
    closeWindowAction = new QAction(tr("Close"), this);
    connect(closeWindowAction, &QAction::triggered, this, &QWidget::close);
    connect(addTableAction(QStringLiteral("SHOW_DICTIONARY_ACTION_T"), tr("Show Dictionary"), {}),
            &QAction::triggered, this, &MainWindowViewer::translatorSwitch);
    connect(addTableAction(QStringLiteral("SHOW_FLOW_ACTION_T"), tr("Show go to flow"), {}), &QAction::triggered,
            viewer, &Viewer::goToFlowSwitch);
    connect(addTableAction(QStringLiteral("SHOW_EDIT_SHORTCUTS_ACTION_T"), tr("Edit shortcuts"), {}),
            &QAction::triggered, editShortcutsDialog, &EditShortcutsDialog::show);

    updateModeActions(config.getDoubleMangaPage(), config.getContinuousScroll());
}

void MainWindowViewer::addToolbarTwin(QAction *action)
{
    comicToolBar->addAction(wrapToolbarAction(action));
}

void MainWindowViewer::createToolBars()
{
    comicToolBar = addToolBar(tr("&File"));
    comicToolBar->setObjectName(QStringLiteral("comicToolBar"));
    comicToolBar->setAccessibleName(tr("Comic tool bar"));
    comicToolBar->setStyleSheet(QStringLiteral("\n        QToolBar { border: none; }\n        QToolButton:checked "
                                               "{ background-color: #cccccc; }\n    "));
    comicToolBar->setIconSize(QSize(18, 18));

    const auto byId = [this](const char *id) { return actionById(QLatin1String(id)); };
    const auto addTwins = [&](std::initializer_list<const char *> ids) {
        QList<QAction *> twins;
        for (const char *id : ids) {
            if (QAction *action = byId(id)) {
                addToolbarTwin(action);
                twins.append(toolbarTwin(action));
            }
        }
        return twins;
    };

    m_recentMenu = new QMenu(tr("Open recent"), this);
    m_recentMenu->addActions(recentFileActions);
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(clearRecentAction);

    m_openButton = new QToolButton(comicToolBar);
    m_openButton->setAccessibleName(tr("Open"));
    QAction *openTwin = wrapToolbarAction(byId("OPEN_ACTION_T"));
    m_openButton->addAction(openTwin);
    m_openButton->addAction(wrapToolbarAction(byId("OPEN_LATEST_COMIC_T")));
    m_openButton->addAction(wrapToolbarAction(byId("OPEN_FOLDER_ACTION_T")));
    m_openButton->addAction(m_recentMenu->menuAction());
    m_openButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_openButton->setDefaultAction(openTwin);
    comicToolBar->addWidget(m_openButton);

    addTwins({ "SAVE_IMAGE_ACTION_T", "EXTRACT_PAGES_ACTION_T", "OPEN_PREVIOUS_COMIC_ACTION_T",
               "OPEN_NEXT_COMIC_ACTION_T" });
    comicToolBar->addSeparator();
    addTwins({ "PREV_ACTION_T", "NEXT_ACTION_T", "GO_TO_PAGE_ACTION_T" });
    comicToolBar->addSeparator();
    const QList<QAction *> fitTwins = addTwins(
            { "ADJUST_WIDTH_T", "ADJUST_HEIGHT_T", "ADJUST_TO_FULL_SIZE_ACTION_T", "FIT_TO_PAGE_ACTION_T",
              "CONTINUOUS_SCROLL_ACTION_T" });
    comicToolBar->addSeparator();
    auto *fitTwinGroup = new QActionGroup(this);
    fitTwinGroup->setExclusive(true);
    for (QAction *twin : fitTwins)
        fitTwinGroup->addAction(twin);

    m_zoomSlider = new TessarySlider(this);
    m_zoomSlider->hide();
    addToolbarTwin(showZoomSliderAction);
    connect(showZoomSliderAction, &QAction::triggered, this, &MainWindowViewer::toggleFitToWidthSlider);
    connect(m_zoomSlider, &TessarySlider::zoomRatioChanged, viewer, &Viewer::updateZoomRatio);
    connect(viewer, &Viewer::zoomUpdated, m_zoomSlider, &TessarySlider::updateZoomRatio);

    addTwins({ "LEFT_ROTATION_ACTION_T", "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T",
               "DOUBLE_MANGA_PAGE_ACTION_T" });
    comicToolBar->addSeparator();
    addTwins({ "SHOW_MAGNIFYING_GLASS_ACTION_T" });
    comicToolBar->addSeparator();
    addTwins({ "SET_BOOKMARK_ACTION_T", "SHOW_BOOKMARKS_ACTION_T" });
    comicToolBar->addSeparator();
    addTwins({ "SHOW_DICTIONARY_ACTION_T", "SHOW_FLOW_ACTION_T", "SHOW_INFO_ACTION_T" });

    comicToolBar->addWidget(new TessaryToolBarStretch(comicToolBar));
    addTwins({ "SHOW_SHORCUTS_ACTION_T", "OPTIONS_ACTION_T", "HELP_ABOUT_ACTION_T" });
    comicToolBar->setMovable(false);

    // The page view carries the actions, so that their shortcuts work while
    // the tool bar is hidden, and shows them as its context menu.
    const auto separator = [this] {
        auto *action = new QAction(viewer);
        action->setSeparator(true);
        viewer->addAction(action);
    };
    const auto addToView = [&](std::initializer_list<const char *> ids) {
        for (const char *id : ids) {
            if (QAction *action = byId(id))
                viewer->addAction(action);
        }
    };
    addToView({ "OPEN_ACTION_T", "OPEN_FOLDER_ACTION_T", "SAVE_IMAGE_ACTION_T", "EXTRACT_PAGES_ACTION_T",
                "OPEN_PREVIOUS_COMIC_ACTION_T", "OPEN_NEXT_COMIC_ACTION_T" });
    separator();
    addToView({ "PREV_ACTION_T", "NEXT_ACTION_T", "GO_TO_PAGE_ACTION_T" });
    separator();
    addToView({ "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "ADJUST_TO_FULL_SIZE_ACTION_T", "FIT_TO_PAGE_ACTION_T",
                "CONTINUOUS_SCROLL_ACTION_T" });
    separator();
    addToView({ "LEFT_ROTATION_ACTION_T", "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T",
                "DOUBLE_MANGA_PAGE_ACTION_T" });
    separator();
    addToView({ "SHOW_MAGNIFYING_GLASS_ACTION_T", "ZOOM_PLUS_ACTION_T", "ZOOM_MINUS_ACTION_T",
                "RESET_ZOOM_ACTION_T" });
    separator();
    addToView({ "SET_BOOKMARK_ACTION_T", "SHOW_BOOKMARKS_ACTION_T" });
    separator();
    addToView({ "SHOW_DICTIONARY_ACTION_T", "SHOW_FLOW_ACTION_T", "SHOW_INFO_ACTION_T" });
    separator();
    addToView({ "SHOW_SHORCUTS_ACTION_T", "SHOW_EDIT_SHORTCUTS_ACTION_T", "OPTIONS_ACTION_T",
                "HELP_ABOUT_ACTION_T" });
    separator();
    addToView({ "CLOSE_ACTION_T" });

    updateContextMenuPolicy();
    updateRecentFileActions();
}

void MainWindowViewer::setActionIcons(QAction *action, const QIcon &icon, const QIcon &icon18)
{
    if (!action)
        return;
    action->setIcon(icon);
    if (QAction *twin = toolbarTwin(action))
        twin->setIcon(icon18);
}

void MainWindowViewer::applyTheme(const Theme &newTheme)
{
    if (comicToolBar)
        comicToolBar->setStyleSheet(newTheme.toolbar.toolbarStyleSheet);
    const ViewerToolbarTheme &icons = newTheme.toolbar;
    const std::pair<const char *, const ToolbarIconPair *> entries[] = {
        { "OPEN_ACTION_T", &icons.open },
        { "OPEN_FOLDER_ACTION_T", &icons.openFolder },
        { "OPEN_LATEST_COMIC_T", &icons.openLatestComic },
        { "SAVE_IMAGE_ACTION_T", &icons.saveImage },
        { "EXTRACT_PAGES_ACTION_T", &icons.extractPages },
        { "OPEN_PREVIOUS_COMIC_ACTION_T", &icons.openPreviousComic },
        { "OPEN_NEXT_COMIC_ACTION_T", &icons.openNextComic },
        { "PREV_ACTION_T", &icons.previousPage },
        { "NEXT_ACTION_T", &icons.nextPage },
        { "ADJUST_HEIGHT_T", &icons.fitHeight },
        { "ADJUST_WIDTH_T", &icons.fitWidth },
        { "ADJUST_TO_FULL_SIZE_ACTION_T", &icons.fullSize },
        { "FIT_TO_PAGE_ACTION_T", &icons.fitToPage },
        { "CONTINUOUS_SCROLL_ACTION_T", &icons.continuousScroll },
        { "LEFT_ROTATION_ACTION_T", &icons.rotateLeft },
        { "RIGHT_ROTATION_ACTION_T", &icons.rotateRight },
        { "DOUBLE_PAGE_ACTION_T", &icons.doublePage },
        { "DOUBLE_MANGA_PAGE_ACTION_T", &icons.doubleMangaPage },
        { "GO_TO_PAGE_ACTION_T", &icons.goToPage },
        { "OPTIONS_ACTION_T", &icons.options },
        { "HELP_ABOUT_ACTION_T", &icons.help },
        { "SHOW_MAGNIFYING_GLASS_ACTION_T", &icons.magnifyingGlass },
        { "SET_BOOKMARK_ACTION_T", &icons.setBookmark },
        { "SHOW_BOOKMARKS_ACTION_T", &icons.showBookmarks },
        { "SHOW_SHORCUTS_ACTION_T", &icons.showShortcuts },
        { "SHOW_INFO_ACTION_T", &icons.showInfo },
        { "CLOSE_ACTION_T", &icons.close },
        { "SHOW_DICTIONARY_ACTION_T", &icons.translator },
        { "SHOW_FLOW_ACTION_T", &icons.showFlow },
    };
    for (const auto &[id, pair] : entries)
        setActionIcons(actionById(QLatin1String(id)), pair->icon, pair->icon18);
    setActionIcons(showZoomSliderAction, icons.zoom.icon, icons.zoom.icon18);
    setActionIcons(closeWindowAction, icons.close.icon, icons.close.icon18);
}

// Fit and zoom

void MainWindowViewer::setFitMode(int fitMode)
{
    Configuration::instance().setFitMode(fitMode);
    viewer->setZoomFactor(100);
    viewer->updatePage();
}

void MainWindowViewer::fitToWidth()
{
    setFitMode(1);
}

void MainWindowViewer::fitToHeight()
{
    setFitMode(2);
}

void MainWindowViewer::adjustToFullSizeSwitch()
{
    setFitMode(3);
}

void MainWindowViewer::fitToPageSwitch()
{
    setFitMode(4);
}

void MainWindowViewer::resetZoomLevel()
{
    viewer->setZoomFactor(100);
    viewer->updatePage();
}

void MainWindowViewer::toggleFitToWidthSlider()
{
    if (m_zoomSlider->isVisible()) {
        m_zoomSlider->hide();
        return;
    }
    m_zoomSlider->move(250, comicToolBar->frameGeometry().height());
    m_zoomSlider->show();
    m_zoomSlider->raise();
    m_zoomSlider->setFocus();
}

void MainWindowViewer::increasePageZoomLevel()
{
    viewer->increaseZoomFactor();
}

void MainWindowViewer::decreasePageZoomLevel()
{
    viewer->decreaseZoomFactor();
}

void MainWindowViewer::toggleWidthHeight()
{
    if (Configuration::instance().getFitMode() == 1)
        actionById(QStringLiteral("ADJUST_HEIGHT_T"))->trigger();
    else
        actionById(QStringLiteral("ADJUST_WIDTH_T"))->trigger();
}

} // namespace Tessary
