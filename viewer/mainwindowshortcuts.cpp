// The actions that exist only for their keys, the shortcut editor's groups,
// and the update check with its offer.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "comic/httpversionchecker.h"
#include "pageview/viewer.h"

#include <QAction>
#include <QDate>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace Tessary {

namespace {

MainWindowViewer::MessageBoxHook &updateOfferHook()
{
    static MainWindowViewer::MessageBoxHook hook;
    return hook;
}

// The project's page, where a new release is offered for download.
const char *const projectWebPage = "https://tessary.invalid/download";

} // namespace

void MainWindowViewer::setUpdateOfferHookForTesting(MessageBoxHook hook)
{
    updateOfferHook() = std::move(hook);
}

void MainWindowViewer::setUpShortcutsManagement()
{
    const QString comics = tr("Comics");
    const QString general = tr("General");
    const QString glass = tr("Magnifying glass");
    const QString page = tr("Page adjustment");
    const QString reading = tr("Reading");
    editShortcutsDialog->setGroupIconProviders({
            { comics, [](const Theme &from) { return from.shortcutsIcons.comicsIcon; } },
            { general, [](const Theme &from) { return from.shortcutsIcons.generalIcon; } },
            { glass, [](const Theme &from) { return from.shortcutsIcons.magnifyingGlassIcon; } },
            { page, [](const Theme &from) { return from.shortcutsIcons.pageIcon; } },
            { reading, [](const Theme &from) { return from.shortcutsIcons.readingIcon; } },
    });
    // The window has not taken the theme yet: the groups start with the current one's icons.
    const ViewerShortcutsIconsTheme &icons = ThemeManager::instance().currentTheme().shortcutsIcons;

    QList<QAction *> all;
    const auto group = [&](const QString &name, const QIcon &icon, std::initializer_list<const char *> ids) {
        QList<QAction *> actions;
        for (const char *id : ids) {
            if (QAction *action = actionById(QLatin1String(id)))
                actions.append(action);
        }
        editShortcutsDialog->addActionsGroup(name, icon, actions);
        all += actions;
    };

    group(comics, icons.comicsIcon,
          { "OPEN_ACTION_T", "OPEN_LATEST_COMIC_T", "OPEN_FOLDER_ACTION_T", "SAVE_IMAGE_ACTION_T",
            "EXTRACT_PAGES_ACTION_T", "OPEN_PREVIOUS_COMIC_ACTION_T", "OPEN_NEXT_COMIC_ACTION_T" });

    connect(addShortcutAction(tr("Toggle fullscreen mode"), QStringLiteral("TOGGLE_FULL_SCREEN_ACTION_T")),
            &QAction::triggered, this, &MainWindowViewer::toggleFullScreen);
    connect(addShortcutAction(tr("Hide/show toolbar"), QStringLiteral("TOGGLE_TOOL_BARS_ACTION_T")),
            &QAction::triggered, this, &MainWindowViewer::toggleToolBars);
    group(general, icons.generalIcon,
          { "OPTIONS_ACTION_T", "HELP_ABOUT_ACTION_T", "SHOW_SHORCUTS_ACTION_T", "SHOW_INFO_ACTION_T",
            "CLOSE_ACTION_T", "SHOW_DICTIONARY_ACTION_T", "SHOW_FLOW_ACTION_T", "TOGGLE_FULL_SCREEN_ACTION_T",
            "TOGGLE_TOOL_BARS_ACTION_T", "SHOW_EDIT_SHORTCUTS_ACTION_T" });

    const std::pair<const char *, void (Viewer::*)()> glassRows[] = {
        { "SIZE_UP_MGLASS_ACTION_T", &Viewer::magnifyingGlassSizeUp },
        { "SIZE_DOWN_MGLASS_ACTION_T", &Viewer::magnifyingGlassSizeDown },
        { "ZOOM_IN_MGLASS_ACTION_T", &Viewer::magnifyingGlassZoomIn },
        { "ZOOM_OUT_MGLASS_ACTION_T", &Viewer::magnifyingGlassZoomOut },
        { "RESET_MGLASS_ACTION_T", &Viewer::resetMagnifyingGlass },
    };
    const char *const glassTexts[] = {
        QT_TR_NOOP("Size up magnifying glass"), QT_TR_NOOP("Size down magnifying glass"),
        QT_TR_NOOP("Zoom in magnifying glass"), QT_TR_NOOP("Zoom out magnifying glass"),
        QT_TR_NOOP("Reset magnifying glass"),
    };
    for (std::size_t i = 0; i < std::size(glassRows); ++i) {
        QAction *action = addShortcutAction(tr(glassTexts[i]), QLatin1String(glassRows[i].first));
        connect(action, &QAction::triggered, viewer, glassRows[i].second);
        magnifyingGlassActions.append(action);
    }
    group(glass, icons.magnifyingGlassIcon,
          { "SHOW_MAGNIFYING_GLASS_ACTION_T", "SIZE_UP_MGLASS_ACTION_T", "SIZE_DOWN_MGLASS_ACTION_T",
            "ZOOM_IN_MGLASS_ACTION_T", "ZOOM_OUT_MGLASS_ACTION_T", "RESET_MGLASS_ACTION_T" });

    connect(addShortcutAction(tr("Toggle between fit to width and fit to height"),
                              QStringLiteral("CHANGE_FIT_ACTION_T")),
            &QAction::triggered, this, &MainWindowViewer::toggleWidthHeight);
    group(page, icons.pageIcon,
          { "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "CHANGE_FIT_ACTION_T", "LEFT_ROTATION_ACTION_T",
            "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T", "DOUBLE_MANGA_PAGE_ACTION_T",
            "CONTINUOUS_SCROLL_ACTION_T", "ADJUST_TO_FULL_SIZE_ACTION_T", "FIT_TO_PAGE_ACTION_T",
            "ZOOM_PLUS_ACTION_T", "ZOOM_MINUS_ACTION_T", "RESET_ZOOM_ACTION_T" });

    // The scrolling commands go to the page view's input handling.
    const std::pair<const char *, const char *> readingRows[] = {
        { "AUTO_SCROLL_FORWARD_ACTION_T", QT_TR_NOOP("Autoscroll down") },
        { "AUTO_SCROLL_BACKWARD_ACTION_T", QT_TR_NOOP("Autoscroll up") },
        { "AUTO_SCROLL_FORWARD_HORIZONTAL_FIRST_ACTION_T", QT_TR_NOOP("Autoscroll forward, horizontal first") },
        { "AUTO_SCROLL_BACKWARD_HORIZONTAL_FIRST_ACTION_T", QT_TR_NOOP("Autoscroll backward, horizontal first") },
        { "AUTO_SCROLL_FORWARD_VERTICAL_FIRST_ACTION_T", QT_TR_NOOP("Autoscroll forward, vertical first") },
        { "AUTO_SCROLL_BACKWARD_VERTICAL_FIRST_ACTION_T", QT_TR_NOOP("Autoscroll backward, vertical first") },
        { "MOVE_DOWN_ACTION_T", QT_TR_NOOP("Move down") },
        { "MOVE_UP_ACTION_T", QT_TR_NOOP("Move up") },
        { "MOVE_LEFT_ACTION_T", QT_TR_NOOP("Move left") },
        { "MOVE_RIGHT_ACTION_T", QT_TR_NOOP("Move right") },
        { "GO_TO_FIRST_PAGE_ACTION_T", QT_TR_NOOP("Go to the first page") },
        { "GO_TO_LAST_PAGE_ACTION_T", QT_TR_NOOP("Go to the last page") },
        { "OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T", QT_TR_NOOP("Offset double page to the left") },
        { "OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T", QT_TR_NOOP("Offset double page to the right") },
    };
    for (const auto &[id, text] : readingRows)
        readingActions.append(addShortcutAction(tr(text), QLatin1String(id)));
    const std::pair<const char *, void (Viewer::*)()> scrollRows[] = {
        { "AUTO_SCROLL_FORWARD_ACTION_T", &Viewer::scrollForward },
        { "AUTO_SCROLL_BACKWARD_ACTION_T", &Viewer::scrollBackward },
        { "AUTO_SCROLL_FORWARD_HORIZONTAL_FIRST_ACTION_T", &Viewer::scrollForwardHorizontalFirst },
        { "AUTO_SCROLL_BACKWARD_HORIZONTAL_FIRST_ACTION_T", &Viewer::scrollBackwardHorizontalFirst },
        { "AUTO_SCROLL_FORWARD_VERTICAL_FIRST_ACTION_T", &Viewer::scrollForwardVerticalFirst },
        { "AUTO_SCROLL_BACKWARD_VERTICAL_FIRST_ACTION_T", &Viewer::scrollBackwardVerticalFirst },
    };
    for (const auto &[id, slot] : scrollRows)
        connect(actionById(QLatin1String(id)), &QAction::triggered, viewer, slot);
    const std::pair<const char *, Qt::Key> moveRows[] = {
        { "MOVE_DOWN_ACTION_T", Qt::Key_Down },
        { "MOVE_UP_ACTION_T", Qt::Key_Up },
        { "MOVE_LEFT_ACTION_T", Qt::Key_Left },
        { "MOVE_RIGHT_ACTION_T", Qt::Key_Right },
    };
    for (const auto &[id, key] : moveRows) {
        connect(actionById(QLatin1String(id)), &QAction::triggered, viewer,
                [target = viewer, key = key] { target->scrollByKey(key); });
    }
    connect(actionById(QStringLiteral("GO_TO_FIRST_PAGE_ACTION_T")), &QAction::triggered, viewer,
            &Viewer::goToFirstPage);
    connect(actionById(QStringLiteral("GO_TO_LAST_PAGE_ACTION_T")), &QAction::triggered, viewer,
            &Viewer::goToLastPage);
    connect(actionById(QStringLiteral("OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T")), &QAction::triggered, viewer,
            &Viewer::offsetDoublePageToTheLeft);
    connect(actionById(QStringLiteral("OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T")), &QAction::triggered, viewer,
            &Viewer::offsetDoublePageToTheRight);
    group(reading, icons.readingIcon,
          { "NEXT_ACTION_T", "PREV_ACTION_T", "SET_BOOKMARK_ACTION_T", "SHOW_BOOKMARKS_ACTION_T",
            "AUTO_SCROLL_FORWARD_ACTION_T", "AUTO_SCROLL_BACKWARD_ACTION_T",
            "AUTO_SCROLL_FORWARD_HORIZONTAL_FIRST_ACTION_T", "AUTO_SCROLL_BACKWARD_HORIZONTAL_FIRST_ACTION_T",
            "AUTO_SCROLL_FORWARD_VERTICAL_FIRST_ACTION_T", "AUTO_SCROLL_BACKWARD_VERTICAL_FIRST_ACTION_T",
            "MOVE_DOWN_ACTION_T", "MOVE_UP_ACTION_T", "MOVE_LEFT_ACTION_T", "MOVE_RIGHT_ACTION_T",
            "GO_TO_FIRST_PAGE_ACTION_T", "GO_TO_LAST_PAGE_ACTION_T", "OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T",
            "OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T", "GO_TO_PAGE_ACTION_T" });

    ShortcutsManager::instance().registerActions(all);
}

// Update check

void MainWindowViewer::checkNewVersion(const QString &versionFileUrl)
{
    const QDate last = settings->value(QStringLiteral("LAST_VERSION_CHECK")).toDate();
    const QDate today = QDate::currentDate();
    const int days = settings->value(QStringLiteral("NUM_DAYS_BETWEEN_VERSION_CHECKS"), 1).toInt();
    if (last.isValid() && last.daysTo(today) < days)
        return;

    dropVersionChecker();
    m_versionChecker = new HttpVersionChecker(versionFileUrl);
    HttpVersionChecker *checker = m_versionChecker;
    connect(checker, &HttpVersionChecker::newVersionDetected, this, &MainWindowViewer::newVersion);
    QTimer::singleShot(100, checker, &HttpWorker::get);
    settings->setValue(QStringLiteral("LAST_VERSION_CHECK"), today);
}

void MainWindowViewer::dropVersionChecker()
{
    if (!m_versionChecker)
        return;
    // A thread must end before its object goes; the fetch has a time limit.
    m_versionChecker->wait();
    delete m_versionChecker;
    m_versionChecker = nullptr;
}

void MainWindowViewer::newVersion()
{
    QMessageBox box;
    box.setText(tr("There is a new version available"));
    box.setInformativeText(tr("Do you want to download the new version?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore);
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Ignore)->setText(tr("Remind me in 14 days"));
    box.button(QMessageBox::No)->setText(tr("Not now"));
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.setModal(true);
    const int answer = updateOfferHook() ? updateOfferHook()(box) : box.exec();
    switch (answer) {
    case QMessageBox::Yes:
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(projectWebPage)));
        break;
    case QMessageBox::No:
        Configuration::instance().setNumDaysBetweenVersionChecks(1);
        break;
    case QMessageBox::Ignore:
        Configuration::instance().setNumDaysBetweenVersionChecks(14);
        break;
    default:
        break;
    }
}

} // namespace Tessary
