// The window's actions, its tool bar and the page view's context menu, with
// the small slots behind the fit and zoom actions.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "optionsdialog.h"
#include "pageview/viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>

namespace Tessary {

QAction *MainWindowViewer::addTableAction(const QString &id, const QString &text, const QString &toolTip,
                                          bool checkable, bool checked)
{
    auto *action = new QAction(text, this);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    action->setData(id);
    action->setCheckable(checkable);
    if (checkable)
        action->setChecked(checked);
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
    QAction *latest = addTableAction(QStringLiteral("OPEN_LATEST_COMIC_T"), tr("Open latest comic"),
                                     tr("Open the latest comic opened in the previous reading session"));
    connect(latest, &QAction::triggered, this, &MainWindowViewer::openLatestComic);
    addAction(latest);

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

    connect(addTableAction(QStringLiteral("OPEN_PREVIOUS_COMIC_ACTION_T"), tr("Previous Comic"),
                           tr("Open previous comic")),
            &QAction::triggered, this, &MainWindowViewer::openLeftComic);
    connect(addTableAction(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"), tr("Next Comic"), tr("Open next comic")),
            &QAction::triggered, this, &MainWindowViewer::openRightComic);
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
    connect(continuousScroll, &QAction::toggled, viewer, &Viewer::setContinuousScroll);

    fitGroup = new QActionGroup(this);
    fitGroup->setExclusive(true);
    for (QAction *action : { fitHeight, fitWidth, fullSize, fitPage, continuousScroll })
        fitGroup->addAction(action);

    connect(addTableAction(QStringLiteral("RESET_ZOOM_ACTION_T"), tr("Reset zoom"), {}), &QAction::triggered, this,
            &MainWindowViewer::resetZoomLevel);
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

    connect(addTableAction(QStringLiteral("OPTIONS_ACTION_T"), tr("Options"), tr("Tessary options")),
            &QAction::triggered, optionsDialog, &OptionsDialog::show);

    QAction *bookmark = addTableAction(QStringLiteral("SET_BOOKMARK_ACTION_T"), tr("Set bookmark"),
                                       tr("Set a bookmark on the current page"), true);
    connect(bookmark, &QAction::triggered, viewer, &Viewer::setBookmark);
    connect(viewer, &Viewer::pageAvailable, bookmark, &QAction::setEnabled);
    connect(viewer, &Viewer::pageIsBookmark, bookmark, &QAction::setChecked);

    connect(addTableAction(QStringLiteral("CLOSE_ACTION_T"), tr("Escape"),
                           tr("Escape key: quit, or cancel the active mode")),
            &QAction::triggered, this, &MainWindowViewer::onEscapePressed);
    closeWindowAction = new QAction(tr("Close"), this);
    connect(closeWindowAction, &QAction::triggered, this, &QWidget::close);

    updateModeActions(config.getDoubleMangaPage(), config.getContinuousScroll());
}

void MainWindowViewer::createToolBars()
{
    comicToolBar = addToolBar(tr("&File"));
    comicToolBar->setObjectName(QStringLiteral("comicToolBar"));
    comicToolBar->setAccessibleName(tr("Comic tool bar"));
    comicToolBar->setStyleSheet(QStringLiteral("\n        QToolBar { border: none; }\n        QToolButton:checked "
                                               "{ background-color: #cccccc; }\n    "));
    comicToolBar->setIconSize(QSize(18, 18));
    comicToolBar->setMovable(false);

    const auto add = [this](const char *id) {
        if (QAction *action = actionById(QLatin1String(id)))
            comicToolBar->addAction(action);
    };
    for (const char *id : { "OPEN_ACTION_T", "OPEN_LATEST_COMIC_T", "OPEN_FOLDER_ACTION_T",
                            "OPEN_PREVIOUS_COMIC_ACTION_T", "OPEN_NEXT_COMIC_ACTION_T" })
        add(id);
    comicToolBar->addSeparator();
    for (const char *id : { "PREV_ACTION_T", "NEXT_ACTION_T" })
        add(id);
    comicToolBar->addSeparator();
    for (const char *id :
         { "ADJUST_WIDTH_T", "ADJUST_HEIGHT_T", "ADJUST_TO_FULL_SIZE_ACTION_T", "FIT_TO_PAGE_ACTION_T" })
        add(id);
    comicToolBar->addSeparator();
    for (const char *id : { "LEFT_ROTATION_ACTION_T", "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T",
                            "DOUBLE_MANGA_PAGE_ACTION_T" })
        add(id);
    comicToolBar->addSeparator();
    add("SET_BOOKMARK_ACTION_T");
    comicToolBar->addSeparator();
    add("OPTIONS_ACTION_T");

    // The page view carries the actions, so that their shortcuts work while
    // the tool bar is hidden, and shows them as its context menu.
    const auto separator = [this] {
        auto *action = new QAction(viewer);
        action->setSeparator(true);
        viewer->addAction(action);
    };
    const auto addToView = [this](const char *id) {
        if (QAction *action = actionById(QLatin1String(id)))
            viewer->addAction(action);
    };
    for (const char *id : { "OPEN_ACTION_T", "OPEN_FOLDER_ACTION_T", "OPEN_PREVIOUS_COMIC_ACTION_T",
                            "OPEN_NEXT_COMIC_ACTION_T" })
        addToView(id);
    separator();
    for (const char *id : { "PREV_ACTION_T", "NEXT_ACTION_T" })
        addToView(id);
    separator();
    for (const char *id : { "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "ADJUST_TO_FULL_SIZE_ACTION_T",
                            "FIT_TO_PAGE_ACTION_T", "CONTINUOUS_SCROLL_ACTION_T" })
        addToView(id);
    separator();
    for (const char *id : { "LEFT_ROTATION_ACTION_T", "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T",
                            "DOUBLE_MANGA_PAGE_ACTION_T" })
        addToView(id);
    separator();
    for (const char *id : { "ZOOM_PLUS_ACTION_T", "ZOOM_MINUS_ACTION_T", "RESET_ZOOM_ACTION_T" })
        addToView(id);
    separator();
    addToView("SET_BOOKMARK_ACTION_T");
    separator();
    addToView("OPTIONS_ACTION_T");
    separator();
    addToView("CLOSE_ACTION_T");

    updateContextMenuPolicy();
    updateRecentFileActions();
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
        { "SET_BOOKMARK_ACTION_T", &icons.setBookmark },
        { "OPTIONS_ACTION_T", &icons.options },
        { "CLOSE_ACTION_T", &icons.close },
    };
    for (const auto &[id, pair] : entries) {
        if (QAction *action = actionById(QLatin1String(id)))
            action->setIcon(pair->icon18.isNull() ? pair->icon : pair->icon18);
    }
    if (closeWindowAction)
        closeWindowAction->setIcon(icons.close.icon);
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
