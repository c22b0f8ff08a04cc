// The shortcut editor's groups, filled from the action table, and the update
// check with its offer.

#include "mainwindowviewer.h"

#include "configuration.h"
#include "gui/shortcuts/actionrow.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "network/httpversionchecker.h"
#include "pageview/viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QMap>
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
    const auto name = [](const ViewerShortcutGroupRow &group) {
        return QCoreApplication::translate("Tessary::MainWindowViewer", group.name);
    };
    QMap<QString, EditShortcutsDialog::GroupIconProvider> providers;
    for (const ViewerShortcutGroupRow &group : shortcutGroupRows())
        providers.insert(name(group), [icon = group.icon](const Theme &from) { return from.shortcutsIcons.*icon; });
    editShortcutsDialog->setGroupIconProviders(providers);
    // The window has not taken the theme yet: the groups start with the current one's icons.
    const ViewerShortcutsIconsTheme &icons = ThemeManager::instance().currentTheme().shortcutsIcons;

    QList<QAction *> all;
    for (const ViewerShortcutGroupRow &group : shortcutGroupRows()) {
        const QList<QAction *> actions
                = ActionRows::groupActions(actionRows(), group.group, [this](const ViewerActionRow &row) {
                      return actionById(QLatin1String(row.id));
                  });
        editShortcutsDialog->addActionsGroup(name(group), icons.*group.icon, actions);
        all += actions;
    }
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
