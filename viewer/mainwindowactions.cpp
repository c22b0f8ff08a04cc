// The window's action table (every action with an id, and the shortcut
// editor's groups), its tool bar and the page view's context menu, with the
// small slots behind the fit and zoom actions.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "dialogs/bookmarksdialog.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/shortcuts/actionrow.h"
#include "gui/shortcuts/editshortcutsdialog.h"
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

namespace {

// The translation context of the table's texts: the window's own.
const char *const tableContext = "Tessary::MainWindowViewer";

// Marks a text for translation but leaves it a plain literal in the table. The context must stay
// equal to tableContext, which createActions() passes on with each row; a text extracted under
// another context would not be found.
#define T(text) QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", text)

// Connects an action's trigger to a member function or a lambda. The receiver is the context
// object in both cases, so the connection ends when the receiver is destroyed.
template<typename Receiver, typename Slot> void onTrigger(QAction *action, Receiver *receiver, Slot slot)
{
    QObject::connect(action, &QAction::triggered, receiver, slot);
}

} // namespace

// Returns a view of one static table, valid for the rest of the program. The wire functions read
// the viewer and the dialogs from the window when they run, not when the table is built, so those
// members must exist before createActions() goes through the rows.
std::span<const ViewerActionRow> MainWindowViewer::actionRows()
{
    using W = MainWindowViewer;
    using enum ShortcutGroup;
    using enum ActionRows::Flag;
    // Every action with an id, in the shortcut editor's order; the actions
    // that exist only for their keys are Window actions.
    static const ViewerActionRow rows[] = {
        // Comics
        { { Comics, "OPEN_ACTION_T", T("&Open"), T("Open a comic"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, qOverload<>(&W::open)); } },
        { { Comics, "OPEN_LATEST_COMIC_T", T("Open latest comic"),
            T("Open the latest comic opened in the previous reading session"), Window },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::openLatestComic); } },
        { { Comics, "OPEN_FOLDER_ACTION_T", T("Open Folder"), T("Open image folder"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::openFolder); } },
        { { Comics, "SAVE_IMAGE_ACTION_T", T("Save"), T("Save current page"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::saveImage); } },
        { { Comics, "EXTRACT_PAGES_ACTION_T", T("Extract page(s)"), T("Extract page(s) from the original source"),
            NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::extractPages); } },
        { { Comics, "OPEN_PREVIOUS_COMIC_ACTION_T", T("Previous Comic"), T("Open previous comic"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::openLeftComic); } },
        { { Comics, "OPEN_NEXT_COMIC_ACTION_T", T("Next Comic"), T("Open next comic"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::openRightComic); } },

        // General
        { { General, "OPTIONS_ACTION_T", T("Options"), T("Tessary options"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.optionsDialog, &OptionsDialog::show); } },
        { { General, "HELP_ABOUT_ACTION_T", T("Help"), T("Help, About Tessary"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.helpAboutDialog, &HelpAboutDialog::show); } },
        { { General, "SHOW_SHORCUTS_ACTION_T", T("Show keyboard shortcuts"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.editShortcutsDialog, &EditShortcutsDialog::show); } },
        { { General, "SHOW_INFO_ACTION_T", T("Show Info"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::informationSwitch); } },
        { { General, "CLOSE_ACTION_T", T("Escape"), T("Escape key: quit, or cancel the active mode"), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::onEscapePressed); } },
        { { General, "SHOW_DICTIONARY_ACTION_T", T("Show Dictionary"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::translatorSwitch); } },
        { { General, "SHOW_FLOW_ACTION_T", T("Show go to flow"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::goToFlowSwitch); } },
        { { General, "TOGGLE_FULL_SCREEN_ACTION_T", T("Toggle fullscreen mode"), nullptr, Window },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::toggleFullScreen); } },
        { { General, "TOGGLE_TOOL_BARS_ACTION_T", T("Hide/show toolbar"), nullptr, Window },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::toggleToolBars); } },
        { { General, "SHOW_EDIT_SHORTCUTS_ACTION_T", T("Edit shortcuts"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.editShortcutsDialog, &EditShortcutsDialog::show); } },

        // Magnifying glass
        { { MagnifyingGlass, "SHOW_MAGNIFYING_GLASS_ACTION_T", T("Magnifying glass"), T("Switch Magnifying glass"),
            Checkable },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::magnifyingGlassSwitch); } },
        { { MagnifyingGlass, "SIZE_UP_MGLASS_ACTION_T", T("Size up magnifying glass"), nullptr, Window },
          [](W &w, QAction *a) { w.addGlassCommand(a, &Viewer::magnifyingGlassSizeUp); } },
        { { MagnifyingGlass, "SIZE_DOWN_MGLASS_ACTION_T", T("Size down magnifying glass"), nullptr, Window },
          [](W &w, QAction *a) { w.addGlassCommand(a, &Viewer::magnifyingGlassSizeDown); } },
        { { MagnifyingGlass, "ZOOM_IN_MGLASS_ACTION_T", T("Zoom in magnifying glass"), nullptr, Window },
          [](W &w, QAction *a) { w.addGlassCommand(a, &Viewer::magnifyingGlassZoomIn); } },
        { { MagnifyingGlass, "ZOOM_OUT_MGLASS_ACTION_T", T("Zoom out magnifying glass"), nullptr, Window },
          [](W &w, QAction *a) { w.addGlassCommand(a, &Viewer::magnifyingGlassZoomOut); } },
        { { MagnifyingGlass, "RESET_MGLASS_ACTION_T", T("Reset magnifying glass"), nullptr, Window },
          [](W &w, QAction *a) { w.addGlassCommand(a, &Viewer::resetMagnifyingGlass); } },

        // Page adjustment: the fits and the continuous scroll form fitGroup.
        { { PageAdjustment, "ADJUST_HEIGHT_T", T("Fit Height"), T("Fit image to height"), Checkable },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::fitToHeight); } },
        { { PageAdjustment, "ADJUST_WIDTH_T", T("Fit Width"), T("Fit image to width"), Checkable },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::fitToWidth); } },
        { { PageAdjustment, "CHANGE_FIT_ACTION_T", T("Toggle between fit to width and fit to height"), nullptr,
            Window },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::toggleWidthHeight); } },
        { { PageAdjustment, "LEFT_ROTATION_ACTION_T", T("Rotate image to the left"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::rotateLeft); } },
        { { PageAdjustment, "RIGHT_ROTATION_ACTION_T", T("Rotate image to the right"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::rotateRight); } },
        { { PageAdjustment, "DOUBLE_PAGE_ACTION_T", T("Double page mode"), T("Switch to double page mode"), Checkable },
          [](W &w, QAction *a) {
              // Restores the saved mode without running the switch: setChecked() emits toggled,
              // while the slot below is connected to triggered.
              a->setChecked(Configuration::instance().getDoublePage());
              onTrigger(a, w.viewer, &Viewer::doublePageSwitch);
          } },
        { { PageAdjustment, "DOUBLE_MANGA_PAGE_ACTION_T", T("Double page manga mode"),
            T("Reverse reading order in double page mode"), Checkable },
          [](W &w, QAction *a) {
              a->setChecked(Configuration::instance().getDoubleMangaPage());
              // One lambda instead of two connections keeps the order fixed: the viewer switches
              // first, and the refresh then runs with the new mode in place. The window is
              // captured as a pointer because the lambda outlives this wiring call.
              onTrigger(a, &w, [window = &w] {
                  window->viewer->doubleMangaPageSwitch();
                  window->refreshPrevNextActions();
              });
          } },
        { { PageAdjustment, "CONTINUOUS_SCROLL_ACTION_T", T("Continuous scroll"), T("Switch to continuous scroll mode"),
            Checkable },
          [](W &w, QAction *a) {
              // Set before toggled is connected, so that restoring a saved mode does not call
              // setContinuousScroll() while the actions are still being made. With the two steps
              // swapped, a saved true would call it at once.
              a->setChecked(Configuration::instance().getContinuousScroll());
              // toggled, not triggered: the group unchecking it for a fit leaves the mode.
              QObject::connect(a, &QAction::toggled, w.viewer, &Viewer::setContinuousScroll);
          } },
        { { PageAdjustment, "ADJUST_TO_FULL_SIZE_ACTION_T", T("Show full size"), nullptr, Checkable },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::adjustToFullSizeSwitch); } },
        { { PageAdjustment, "FIT_TO_PAGE_ACTION_T", T("Fit to page"), nullptr, Checkable },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::fitToPageSwitch); } },
        { { PageAdjustment, "ZOOM_PLUS_ACTION_T", T("Zoom+"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::increasePageZoomLevel); } },
        { { PageAdjustment, "ZOOM_MINUS_ACTION_T", T("Zoom-"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::decreasePageZoomLevel); } },
        { { PageAdjustment, "RESET_ZOOM_ACTION_T", T("Reset zoom"), nullptr, NoFlag },
          [](W &w, QAction *a) { onTrigger(a, &w, &W::resetZoomLevel); } },

        // Reading. Left and Right move inside a page too: as page keys they
        // act only while the page view has the focus.
        { { Reading, "NEXT_ACTION_T", T("&Next"), T("Go to next page"), WidgetKey },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::right); } },
        { { Reading, "PREV_ACTION_T", T("&Previous"), T("Go to previous page"), WidgetKey },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::left); } },
        { { Reading, "SET_BOOKMARK_ACTION_T", T("Set bookmark"), T("Set a bookmark on the current page"), Checkable },
          [](W &w, QAction *a) {
              onTrigger(a, w.viewer, &Viewer::setBookmark);
              QObject::connect(w.viewer, &Viewer::pageAvailable, a, &QAction::setEnabled);
              // The viewer has the last word on the check mark. setChecked() does not emit
              // triggered, so a page reported as bookmarked does not run setBookmark() again.
              QObject::connect(w.viewer, &Viewer::pageIsBookmark, a, &QAction::setChecked);
          } },
        { { Reading, "SHOW_BOOKMARKS_ACTION_T", T("Show bookmarks"), T("Show the bookmarks of the current comic"),
            NoFlag },
          [](W &w, QAction *a) {
              onTrigger(a, &w, [window = &w] {
                  // Looked up at each trigger and not captured once, as the viewer may have no
                  // dialog; the action then does nothing.
                  if (BookmarksDialog *dialog = window->viewer->bookmarksDialog())
                      dialog->show();
              });
          } },
        // The scrolling commands go to the page view's input handling.
        { { Reading, "AUTO_SCROLL_FORWARD_ACTION_T", T("Autoscroll down"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollForward); } },
        { { Reading, "AUTO_SCROLL_BACKWARD_ACTION_T", T("Autoscroll up"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollBackward); } },
        { { Reading, "AUTO_SCROLL_FORWARD_HORIZONTAL_FIRST_ACTION_T", T("Autoscroll forward, horizontal first"),
            nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollForwardHorizontalFirst); } },
        { { Reading, "AUTO_SCROLL_BACKWARD_HORIZONTAL_FIRST_ACTION_T", T("Autoscroll backward, horizontal first"),
            nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollBackwardHorizontalFirst); } },
        { { Reading, "AUTO_SCROLL_FORWARD_VERTICAL_FIRST_ACTION_T", T("Autoscroll forward, vertical first"), nullptr,
            Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollForwardVerticalFirst); } },
        { { Reading, "AUTO_SCROLL_BACKWARD_VERTICAL_FIRST_ACTION_T", T("Autoscroll backward, vertical first"), nullptr,
            Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::scrollBackwardVerticalFirst); } },
        { { Reading, "MOVE_DOWN_ACTION_T", T("Move down"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, [view = w.viewer] { view->scrollByKey(Qt::Key_Down); }); } },
        { { Reading, "MOVE_UP_ACTION_T", T("Move up"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, [view = w.viewer] { view->scrollByKey(Qt::Key_Up); }); } },
        { { Reading, "MOVE_LEFT_ACTION_T", T("Move left"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, [view = w.viewer] { view->scrollByKey(Qt::Key_Left); }); } },
        { { Reading, "MOVE_RIGHT_ACTION_T", T("Move right"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, [view = w.viewer] { view->scrollByKey(Qt::Key_Right); }); } },
        { { Reading, "GO_TO_FIRST_PAGE_ACTION_T", T("Go to the first page"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::goToFirstPage); } },
        { { Reading, "GO_TO_LAST_PAGE_ACTION_T", T("Go to the last page"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::goToLastPage); } },
        { { Reading, "OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T", T("Offset double page to the left"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::offsetDoublePageToTheLeft); } },
        { { Reading, "OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T", T("Offset double page to the right"), nullptr, Window },
          [](W &w, QAction *a) { w.addReadingCommand(a, &Viewer::offsetDoublePageToTheRight); } },
        { { Reading, "GO_TO_PAGE_ACTION_T", T("Go To"), T("Go to page..."), NoFlag },
          [](W &w, QAction *a) { onTrigger(a, w.viewer, &Viewer::showGoToDialog); } },
    };
    // The span takes its length from the array, so a new row needs no count changed elsewhere.
    return rows;
}

#undef T

// One row for each value of ShortcutGroup, in the same order; a group added to the enum needs its
// row here. The rows hold pointers to members of the icon theme, not icons, so the table can be
// built without a theme and read against whichever one is in use.
std::span<const ViewerShortcutGroupRow> MainWindowViewer::shortcutGroupRows()
{
    using enum ShortcutGroup;
    static const ViewerShortcutGroupRow groups[] = {
        { Comics, QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", "Comics"), &ViewerShortcutsIconsTheme::comicsIcon },
        { General, QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", "General"), &ViewerShortcutsIconsTheme::generalIcon },
        { MagnifyingGlass, QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", "Magnifying glass"),
          &ViewerShortcutsIconsTheme::magnifyingGlassIcon },
        { PageAdjustment, QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", "Page adjustment"),
          &ViewerShortcutsIconsTheme::pageIcon },
        { Reading, QT_TRANSLATE_NOOP("Tessary::MainWindowViewer", "Reading"), &ViewerShortcutsIconsTheme::readingIcon },
    };
    return groups;
}

// Wires a magnifying glass command to the viewer and collects its action in
// magnifyingGlassActions, so that these keys can be handled as one set. The action that switches
// the glass on and off is wired with onTrigger() and stays out of the list. As a template defined
// in this source file, it can be used only from here.
template<typename Slot> void MainWindowViewer::addGlassCommand(QAction *action, Slot slot)
{
    onTrigger(action, viewer, slot);
    magnifyingGlassActions.append(action);
}

// The counterpart for scrolling, moving, page jumps and double page offsets, collected in
// readingActions. The slot may be a member of the viewer or a lambda, as in the Move rows, which
// pass a key on to scrollByKey(). Next, Previous, Go To and the bookmark actions are wired without
// it and are not in the list.
template<typename Slot> void MainWindowViewer::addReadingCommand(QAction *action, Slot slot)
{
    onTrigger(action, viewer, slot);
    readingActions.append(action);
}

// Searches the table's actions for the id kept in their data, compared exactly, and returns null
// when none has it. That is the result for every id until createActions() has filled the list.
// Actions made outside the table, such as the recent files and the zoom slider's, cannot be found
// this way.
QAction *MainWindowViewer::actionById(const QString &id) const
{
    for (QAction *action : tableActions) {
        if (action->data().toString() == id)
            return action;
    }
    return nullptr;
}

// Makes the actions that the tool bar, the menus and the themes later look up, so it has to run
// before createToolBars(). The viewer and the dialogs must exist by then, because each row is
// wired to them as soon as its action is made.
void MainWindowViewer::createActions()
{
    for (const ViewerActionRow &row : actionRows()) {
        // The window owns the action, and the order of the table becomes the order of
        // tableActions.
        QAction *action = ActionRows::makeAction(row, tableContext, this);
        // On the window itself, so its key works wherever the focus is.
        if (row.flags & ActionRows::Window)
            addAction(action);
        tableActions.append(action);
        row.wire(*this, action);
    }

    // The recent file entries are made once, for the size configured now, and start hidden because
    // they name no file yet. A size of 10 gives ten entries to fill or leave invisible, and 0
    // gives none.
    const int recentSize = Configuration::instance().getOpenRecentSize();
    for (int i = 0; i < recentSize; ++i) {
        auto *recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &MainWindowViewer::openRecent);
        recentFileActions.append(recent);
    }
    clearRecentAction = new QAction(tr("Clear"), this);
    clearRecentAction->setToolTip(tr("Clear open recent list"));
    connect(clearRecentAction, &QAction::triggered, this, &MainWindowViewer::clearRecentFiles);

    // Checking one member of an exclusive group unchecks the one checked before. The actions join
    // after they are wired, so a continuous scroll restored as checked enters the group as its
    // current member.
    fitGroup = new QActionGroup(this);
    fitGroup->setExclusive(true);
    // Each id has to name a Checkable row of the table, as these five do, because the result of
    // the lookup goes straight to the group.
    for (const char *id : { "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "ADJUST_TO_FULL_SIZE_ACTION_T", "FIT_TO_PAGE_ACTION_T",
                            "CONTINUOUS_SCROLL_ACTION_T" })
        fitGroup->addAction(actionById(QLatin1String(id)));

    // Made without an id, so neither of these two is in the table or found by actionById(). This
    // one is connected in createToolBars(), where the slider it shows is made.
    showZoomSliderAction = new QAction(tr("Show zoom slider"), this);
    closeWindowAction = new QAction(tr("Close"), this);
    connect(closeWindowAction, &QAction::triggered, this, &QWidget::close);

    // Done last, when every action exists, to bring the actions in line with the two saved modes.
    Configuration &config = Configuration::instance();
    updateModeActions(config.getDoubleMangaPage(), config.getContinuousScroll());
}

// The tool bar shows a twin of the action and not the action itself, so that the two can carry
// different icons; setActionIcons() sets both.
void MainWindowViewer::addToolbarTwin(QAction *action)
{
    comicToolBar->addAction(wrapToolbarAction(action));
}

// Builds the tool bar from twins of the actions, then gives the originals to the page view. It
// needs the viewer and everything createActions() makes, and the order of the calls is the order
// on screen.
void MainWindowViewer::createToolBars()
{
    comicToolBar = addToolBar(tr("&File"));
    // QMainWindow knows a tool bar by its object name when it saves and restores its state, so
    // this name stays fixed and untranslated, unlike the title.
    comicToolBar->setObjectName(QStringLiteral("comicToolBar"));
    comicToolBar->setAccessibleName(tr("Comic tool bar"));
    // A plain look to start with; applyTheme() replaces the whole style sheet with the theme's.
    comicToolBar->setStyleSheet(QStringLiteral("\n        QToolBar { border: none; }\n        QToolButton:checked "
                                               "{ background-color: #cccccc; }\n    "));
    comicToolBar->setIconSize(QSize(18, 18));

    const auto byId = [this](const char *id) { return actionById(QLatin1String(id)); };
    // Adds a twin for each id and returns the twins in the same order. An id that names no action
    // is skipped, so the result can be shorter than the list. The twin is asked for only after
    // addToolbarTwin() has made it.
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
    // The menu holds the recent file actions themselves, without twins, so a text or visibility
    // set on them later shows here at once. Hidden entries take no room.
    m_recentMenu->addActions(recentFileActions);
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(clearRecentAction);

    m_openButton = new QToolButton(comicToolBar);
    m_openButton->setAccessibleName(tr("Open"));
    // Kept in a variable because it is used twice, as the first entry of the drop-down and as the
    // button's default action.
    QAction *openTwin = wrapToolbarAction(byId("OPEN_ACTION_T"));
    m_openButton->addAction(openTwin);
    m_openButton->addAction(wrapToolbarAction(byId("OPEN_LATEST_COMIC_T")));
    m_openButton->addAction(wrapToolbarAction(byId("OPEN_FOLDER_ACTION_T")));
    m_openButton->addAction(m_recentMenu->menuAction());
    m_openButton->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself runs the default action, while the arrow beside it opens the
    // entries added above. The button also takes its icon and text from this action, so a theme's
    // new icon on the twin reaches the button.
    m_openButton->setDefaultAction(openTwin);
    comicToolBar->addWidget(m_openButton);

    addTwins({ "SAVE_IMAGE_ACTION_T", "EXTRACT_PAGES_ACTION_T", "OPEN_PREVIOUS_COMIC_ACTION_T",
               "OPEN_NEXT_COMIC_ACTION_T" });
    comicToolBar->addSeparator();
    addTwins({ "PREV_ACTION_T", "NEXT_ACTION_T", "GO_TO_PAGE_ACTION_T" });
    comicToolBar->addSeparator();
    const QList<QAction *> fitTwins = addTwins({ "ADJUST_WIDTH_T", "ADJUST_HEIGHT_T", "ADJUST_TO_FULL_SIZE_ACTION_T",
                                                 "FIT_TO_PAGE_ACTION_T", "CONTINUOUS_SCROLL_ACTION_T" });
    comicToolBar->addSeparator();
    // The twins need an exclusive group of their own: an action belongs to one group at a time,
    // and fitGroup holds the originals.
    auto *fitTwinGroup = new QActionGroup(this);
    fitTwinGroup->setExclusive(true);
    for (QAction *twin : fitTwins)
        fitTwinGroup->addAction(twin);

    // A child of the window and not of the tool bar, so that it can lie over the page below the
    // bar. It stays hidden until its action is triggered.
    m_zoomSlider = new TessarySlider(this);
    m_zoomSlider->hide();
    addToolbarTwin(showZoomSliderAction);
    connect(showZoomSliderAction, &QAction::triggered, this, &MainWindowViewer::toggleFitToWidthSlider);
    // The two connections run in opposite directions: the slider sends its ratio to the viewer,
    // and a zoom the viewer reports comes back to the slider.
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
        // A new separator each time, owned by the view: adding the same action to a widget again
        // would only move it.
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
    // A row of the table without the Window flag has to appear in one of these calls, as each of
    // them does now. createActions() puts only the Window rows on the window, so an action left
    // out of both would have no widget for its shortcut to work from.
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
    addToView({ "SHOW_MAGNIFYING_GLASS_ACTION_T", "ZOOM_PLUS_ACTION_T", "ZOOM_MINUS_ACTION_T", "RESET_ZOOM_ACTION_T" });
    separator();
    addToView({ "SET_BOOKMARK_ACTION_T", "SHOW_BOOKMARKS_ACTION_T" });
    separator();
    addToView({ "SHOW_DICTIONARY_ACTION_T", "SHOW_FLOW_ACTION_T", "SHOW_INFO_ACTION_T" });
    separator();
    addToView({ "SHOW_SHORCUTS_ACTION_T", "SHOW_EDIT_SHORTCUTS_ACTION_T", "OPTIONS_ACTION_T", "HELP_ABOUT_ACTION_T" });
    separator();
    addToView({ "CLOSE_ACTION_T" });

    // Both updates come last, when the view has its full list of actions and the recent files have
    // their menu.
    updateContextMenuPolicy();
    updateRecentFileActions();
}

// Sets the icon of an action and of its tool bar twin. A null action is passed over, so
// applyTheme() can hand on a lookup that found nothing.
void MainWindowViewer::setActionIcons(QAction *action, const QIcon &icon, const QIcon &icon18)
{
    if (!action)
        return;
    action->setIcon(icon);
    // Some actions have no twin, CLOSE_ACTION_T for one, which goes to the page view alone; they
    // take just the first icon.
    if (QAction *twin = toolbarTwin(action))
        twin->setIcon(icon18);
}

// Replaces the tool bar's style and the icons with those of the given theme. It only overwrites,
// so it can run again for each change of theme.
void MainWindowViewer::applyTheme(const Theme &newTheme)
{
    // A theme may be applied before the tool bar is made; the style is then skipped.
    if (comicToolBar)
        comicToolBar->setStyleSheet(newTheme.toolbar.toolbarStyleSheet);
    const ViewerToolbarTheme &icons = newTheme.toolbar;
    // The entries point into newTheme and are used only within this call. An action without an
    // entry, such as ZOOM_PLUS_ACTION_T, keeps whatever icon it has, so a new action with a themed
    // icon needs a line here.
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
    // These two have no id to look up, so they are passed directly. The second shares its icons
    // with CLOSE_ACTION_T.
    setActionIcons(showZoomSliderAction, icons.zoom.icon, icons.zoom.icon18);
    setActionIcons(closeWindowAction, icons.close.icon, icons.close.icon18);
}

// Fit and zoom

void MainWindowViewer::setFitMode(int fitMode)
{
    // The mode goes to the configuration and not to the viewer, so updatePage() comes last, once
    // both the mode and the zoom are set. A page zoomed to 150 under one fit starts at 100 again
    // under the next.
    Configuration::instance().setFitMode(fitMode);
    viewer->setZoomFactor(100);
    viewer->updatePage();
}

void MainWindowViewer::fitToWidth()
{
    // The number is what the configuration stores, and toggleWidthHeight() compares with the same
    // 1, so the two have to change together.
    setFitMode(1);
}

void MainWindowViewer::fitToHeight()
{
    setFitMode(2);
}

void MainWindowViewer::adjustToFullSizeSwitch()
{
    // Triggering this again sets the same mode again: in an exclusive group the checked action
    // stays checked, so full size is left by choosing another member of the group.
    setFitMode(3);
}

void MainWindowViewer::fitToPageSwitch()
{
    setFitMode(4);
}

void MainWindowViewer::resetZoomLevel()
{
    // Only the zoom goes back to 100; the fit mode stays as it is, unlike in setFitMode().
    viewer->setZoomFactor(100);
    viewer->updatePage();
}

void MainWindowViewer::toggleFitToWidthSlider()
{
    // The slider's own visibility is the state that is toggled; no separate flag has to be kept in
    // step with it.
    if (m_zoomSlider->isVisible()) {
        m_zoomSlider->hide();
        return;
    }
    // Placed in the window's coordinates, directly below a bar at the top: with a bar 40 pixels
    // high it goes to (250, 40). The height is read at each showing, so a bar that has changed its
    // height is followed.
    m_zoomSlider->move(250, comicToolBar->frameGeometry().height());
    m_zoomSlider->show();
    // Raised above the window's other children, which could cover it otherwise, and then given the
    // focus so that keys reach it.
    m_zoomSlider->raise();
    m_zoomSlider->setFocus();
}

void MainWindowViewer::increasePageZoomLevel()
{
    // The step is the viewer's own, and so is any redraw, since no updatePage() follows here as it
    // does in resetZoomLevel().
    viewer->increaseZoomFactor();
}

void MainWindowViewer::decreasePageZoomLevel()
{
    viewer->decreaseZoomFactor();
}

void MainWindowViewer::toggleWidthHeight()
{
    // Goes through the actions instead of calling the fit slots, so that the check marks of the
    // group follow the change. Any mode but 1 leads to the width: from full size, which is 3, the
    // first use gives the width and the next one the height.
    if (Configuration::instance().getFitMode() == 1)
        actionById(QStringLiteral("ADJUST_HEIGHT_T"))->trigger();
    else
        actionById(QStringLiteral("ADJUST_WIDTH_T"))->trigger();
}

} // namespace Tessary
