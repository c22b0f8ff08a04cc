/*
 * Decides when the library manager may hide in the system tray and runs the icon that brings its
 * window back. The start-up check and the icon both read CLOSE_TO_TRAY afresh and ask whether a
 * tray is available. Nothing here watches the settings, so updateIconVisibility has to be called
 * after the option changes. A double click and the menu's restore entry both end in showWindow.
 */
#include "trayiconcontroller.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QWidget>

namespace Tessary {

bool windowStartsHidden(const QSettings &settings)
{
    if (!settings.value(QStringLiteral("START_TO_TRAY"), false).toBool())
        return false;
    // START_TO_TRAY alone is not enough: without CLOSE_TO_TRAY there is no icon, and a hidden
    // window could not be reached.
    return settings.value(QStringLiteral("CLOSE_TO_TRAY"), false).toBool() && QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIconController::TrayIconController(QSettings *settings, QWidget *mainWindow, QAction *quitAction)
    : QObject(mainWindow)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
    , m_trayMenu(new QMenu(mainWindow))
    , m_restoreAction(new QAction(tr("&Restore"), this))
{
    const QIcon windowIcon = QApplication::windowIcon();
    m_trayIcon.setIcon(windowIcon.isNull() ? QIcon(QStringLiteral(":/icon.ico")) : windowIcon);
    m_trayIcon.setToolTip(QApplication::applicationDisplayName());
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    connect(m_restoreAction, &QAction::triggered, this, &TrayIconController::showWindow);

    m_trayMenu->setAccessibleName(tr("Tray menu"));
    m_trayMenu->addAction(m_restoreAction);
    m_trayMenu->addSeparator();
    // The menu does not take ownership of this action; a null one leaves it without a quit entry.
    if (quitAction)
        m_trayMenu->addAction(quitAction);
    m_trayIcon.setContextMenu(m_trayMenu);

    updateIconVisibility();
}

bool TrayIconController::iconWanted() const
{
    return m_settings->value(QStringLiteral("CLOSE_TO_TRAY"), false).toBool()
            && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIconController::updateIconVisibility()
{
    m_trayIcon.setVisible(iconWanted());
}

void TrayIconController::showWindow()
{
    // Clearing only the minimized flag keeps the maximized or normal state
    // the window had; a window closed to the tray must be shown as well.
    if (m_mainWindow->isMinimized())
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    if (!m_mainWindow->isVisible())
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

} // namespace Tessary
