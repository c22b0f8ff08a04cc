// The window's answers to the user's own commands: full screen, the
// comics-information dialogs, re-reading the options, closing to the tray or
// for good with the orderly stop before it, and the application-wide input
// filter.

#include "window/librarywindow.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/contentheader.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "http/tessaryhttpserver.h"
#include "library/librariesupdatecoordinator.h"
#include "library_dialogs/exportcomicsinfodialog.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "options/recentvisibilitycoordinator.h"
#include "tray/trayiconcontroller.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QSystemTrayIcon>

namespace {

// True when the stacked widget currently shows the comics view. Switching in or out of full screen
// uses this so that a comics view hidden behind another page is left alone.
bool comicsViewShown(TessaryContentViewsManager *manager)
{
    return manager->comicsViewsStack()->currentWidget() == manager->comicsView();
}

} // namespace

// Strips the window down to its content and records what toNormal() and prepareToCloseApp() need
// later. It leaves m_fullScreen untouched; toggleFullScreen() keeps that flag.
void LibraryWindow::toFullScreen()
{
    // Has to be read before showFullScreen(), which clears the maximized state.
    m_maximizedBeforeFullScreen = isMaximized();
    m_sidePane->hide();
    m_libraryHeader->sidebarHeader()->hide();
    m_libraryHeader->contentHeader()->hide();
    if (comicsViewShown(m_contentViewsManager))
        m_contentViewsManager->comicsView()->toFullScreen();
    // Taken while the window is still in its ordinary state. Saved after the switch, the geometry
    // would describe a full-screen window.
    m_geometryBeforeFullScreen = saveGeometry();
    showFullScreen();
}

// Undoes toFullScreen(). The window returns to maximized or normal according to the state
// remembered on the way in, because showNormal() alone would lose a maximized state.
void LibraryWindow::toNormal()
{
    m_sidePane->show();
    if (comicsViewShown(m_contentViewsManager))
        m_contentViewsManager->comicsView()->toNormal();
    if (m_maximizedBeforeFullScreen)
        showMaximized();
    else
        showNormal();
    m_libraryHeader->sidebarHeader()->show();
    m_libraryHeader->contentHeader()->show();
}

// Flips the flag after the switch, so during toFullScreen() and toNormal() it still holds the old
// mode. prepareToCloseApp() relies on it to choose which geometry to store.
void LibraryWindow::toggleFullScreen()
{
    if (m_fullScreen)
        toNormal();
    else
        toFullScreen();
    m_fullScreen = !m_fullScreen;
}

// Runs on the options dialog's optionsChanged signal and passes the settings on to the parts that
// depend on them, without reopening the library.
void LibraryWindow::reloadOptions()
{
    m_contentViewsManager->comicsView()->updateConfig(m_settings);
    m_trayIconController->updateIconVisibility();
    m_recentVisibilityCoordinator->updateTimeRange();
}

void LibraryWindow::showExportComicsInfo()
{
    // The path is set at each opening, since the current library may have changed since the dialog
    // was last shown.
    m_exportComicsInfoDialog->setSourceDatabase(libraryDbFilePath(m_context->libraryPath()));
    m_exportComicsInfoDialog->open();
}

// Points the dialog at the current library's database before opening it. The reload that follows
// is wired in createConnections() to the dialog's finished signal.
void LibraryWindow::showImportComicsInfo()
{
    m_importComicsInfoDialog->setDestinationDatabase(libraryDbFilePath(m_context->libraryPath()));
    m_importComicsInfoDialog->open();
}

// Closing the window either hides it in the tray or ends the application. The first branch returns
// early, so none of the shutdown steps run while the program stays in the tray.
void LibraryWindow::closeEvent(QCloseEvent *event)
{
    // Only a tray that exists can bring the window back: an icon that is
    // "visible" without a tray host would leave nothing to click.
    if (m_trayIconController->trayIcon().isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
        const QString notifiedKey = QStringLiteral("CLOSE_TO_TRAY_NOTIFIED");
        // A missing key reads as false, so the message appears on the first close to the tray. The
        // flag is stored after the message is dismissed, and later closes skip it.
        if (!m_settings->value(notifiedKey, false).toBool()) {
            QMessageBox::information(this, tr("Systray"),
                                     tr("TessaryLibrary will keep running in the system tray. To terminate the "
                                        "program, choose <b>Quit</b> in the context menu of the system tray icon."),
                                     QMessageBox::Ok);
            m_settings->setValue(notifiedKey, true);
        }
        hide();
        // Ignoring the event stops Qt from carrying on with the close; the window is merely
        // hidden.
        event->ignore();
        return;
    }
    event->accept();
    prepareToCloseApp();
    QCoreApplication::exit(0);
}

// Ends the application without the tray check of closeEvent(), so it quits even when a tray icon
// is visible.
void LibraryWindow::closeApp()
{
    prepareToCloseApp();
    QCoreApplication::exit(0);
}

// Shared by both ways of quitting. Work is stopped first, then the layout is stored while the
// widgets still exist, and the settings are written out last.
void LibraryWindow::prepareToCloseApp()
{
    // A late update request gets "unavailable" instead of waiting on a task
    // that no longer answers.
    m_librariesUpdateCoordinator->withdrawFromRequests();
    if (m_httpServer)
        m_httpServer->stop();
    m_libraryCoordinator->stop();
    m_librariesUpdateCoordinator->stop();
    m_repairCoordinator->stop();
    // In full screen the geometry saved by toFullScreen() is stored instead of the current one, so
    // the full-screen size does not replace the user's window size.
    m_settings->setValue(QStringLiteral("MAIN_WINDOW_GEOMETRY"),
                         m_fullScreen ? m_geometryBeforeFullScreen : saveGeometry());
    m_settings->setValue(QStringLiteral("MAIN_WINDOW_STATE"), saveState(0));
    m_contentViewsManager->saveInactiveViewsLayouts();
    m_contentViewsManager->comicsView()->close();
    // The side bar keeps its splitter's state when it is closed.
    m_sideBar->close();
    // Comes after the views and the side bar are closed, so that what they put into these settings
    // on closing is written too.
    m_settings->sync();
    QCoreApplication::processEvents();
}

// Handles two cases, the mouse's back and forward buttons and single-letter shortcuts while the
// folder tree has focus. Returning true ends the event's delivery; the rest goes to QMainWindow.
bool LibraryWindow::eventFilter(QObject *object, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && isActiveWindow()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QAction *action = mouse->button() == Qt::ForwardButton ? m_actions.forwardAction
                : mouse->button() == Qt::BackButton            ? m_actions.backAction
                                                               : nullptr;
        if (action) {
            // The action fires on release, but the press is swallowed as well, so no widget below
            // sees half a click.
            if (type == QEvent::MouseButtonRelease)
                action->trigger();
            event->accept();
            return true;
        }
    }
    if (type == QEvent::Shortcut && m_sideBar->foldersView()->hasFocus()) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        const QKeySequence keys = shortcut->key();
        // A sequence of several keys, such as Ctrl+K followed by Ctrl+C, cannot be a typed letter
        // and takes the normal route.
        if (keys.count() > 1)
            return QMainWindow::eventFilter(object, event);
        const QString text = keys.toString(QKeySequence::NativeText);
        // Plain "G" has one character and no modifier, so it searches the tree. "F5" has two
        // characters and Ctrl+G has a modifier, so both still act as shortcuts.
        if (keys[0].keyboardModifiers() == Qt::NoModifier && text.size() == 1) {
            // A letter typed into the tree searches it instead of firing
            // the action it is also the key of.
            event->ignore();
            m_sideBar->foldersView()->keyboardSearch(text);
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}
