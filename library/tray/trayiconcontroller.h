#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace Tessary {

// Whether the window stays hidden at start: START_TO_TRAY and CLOSE_TO_TRAY
// of the group entered in settings both set, and a tray to come back from.
bool windowStartsHidden(const QSettings &settings);

// The tray icon that keeps the library manager running while its window is
// closed: shown while CLOSE_TO_TRAY is set, and only where a tray host runs,
// so the window never hides into a tray that is not there. A double click or
// "&Restore" brings the window back; the icon's menu also offers the
// window's quit action.
class TrayIconController : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; the settings have the group libraryConfig open. The
    // quit action is the window's own (its action table's "&Quit").
    TrayIconController(QSettings *settings, QWidget *mainWindow, QAction *quitAction);

    QSystemTrayIcon &trayIcon() { return m_trayIcon; }
    QMenu *trayMenu() const { return m_trayMenu; }
    // Whether the icon should be shown now: the option set and a tray host
    // there to show it.
    bool iconWanted() const;

public slots:
    void showWindow();
    void updateIconVisibility();

private:
    QSystemTrayIcon m_trayIcon;
    QSettings *m_settings;
    QWidget *m_mainWindow;
    QMenu *m_trayMenu;
    QAction *m_restoreAction;
};

} // namespace Tessary
