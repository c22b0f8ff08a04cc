/*
 * Asks the desktop's file manager over the session bus to show a file, and opens the folder that
 * holds it when that is not possible. The folder is opened at once when the bus or the service is
 * missing, and later when the asynchronous call comes back with an error. Control returns to the
 * caller before that outcome is known.
 */
#include "comic_management/filereveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

void openContainingFolder(const QString &filePath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

// Running, or started by the bus on the first call.
bool sessionBusOffersFileManager(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(fileManagerService))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    // A query that fails gives an invalid reply, which counts as not offered and leads to the
    // plain folder.
    return activatable.isValid() && activatable.value().contains(fileManagerService);
}

} // namespace

void showFileInFileManager(const QString &filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!sessionBusOffersFileManager(bus)) {
        openContainingFolder(filePath);
        return;
    }
    QDBusMessage call
            = QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                             fileManagerService, QStringLiteral("ShowItems"));
    // The types must match the signature of ShowItems, a list of URIs followed by one string,
    // hence the one-element list.
    call << QStringList { QUrl::fromLocalFile(filePath).toString() } << QString();
    // Not waited for: a file manager being started must not block the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is its own context object and has no parent, so the handler has to delete it, on
    // success and on error alike.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [filePath](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             openContainingFolder(filePath);
                         finished->deleteLater();
                     });
}
