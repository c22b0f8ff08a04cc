/*
 * Starts and stops the embedded web server and prepares what its requests rely on. start() makes a
 * session store and a static-file controller current, settles the port in the settings file,
 * probes whether it can be bound, and only then creates the listener, so these are in place before
 * the first request. stop() takes down the listener alone; the store, the controller and the
 * mapper stay until a later start replaces them or the application ends. Two atomic pointers let
 * other threads find the server and the controller.
 */
#include "http/tessaryhttpserver.h"

#include "http/httplistener.h"
#include "http/httplistenersettings.h"
#include "http/reportingrequesthandler.h"
#include "http/staticfilecontroller.h"
#include "http/tessaryhttpsessionstore.h"
#include "log/logger.h"
#include "util/memoryrelease.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>

namespace {

QAtomicPointer<TessaryHttpServer> serverInstance;
QAtomicPointer<StaticFileController> currentStaticFileController;

// Fills in a missing key only, so a value already in the settings file survives each start.
void writeDefault(QSettings &settings, const char *key, const QVariant &value)
{
    if (settings.value(QLatin1String(key)).isNull())
        settings.setValue(QLatin1String(key), value);
}

} // namespace

TessaryHttpServer::TessaryHttpServer(RequestMapperFactory mapperFactory)
    : m_mapperFactory(std::move(mapperFactory))
{
    serverInstance.storeRelease(this);
}

// The listener is closed first, so instance() still answers meanwhile. The pointer is then cleared
// only if it still names this object; one stored by a later instance is kept.
TessaryHttpServer::~TessaryHttpServer()
{
    stop();
    serverInstance.testAndSetOrdered(this, nullptr);
}

TessaryHttpServer *TessaryHttpServer::instance()
{
    return serverInstance.loadAcquire();
}

StaticFileController *TessaryHttpServer::staticFileController()
{
    return currentStaticFileController.loadAcquire();
}

// Depends on the application's name, and the folder also on its organization, so both must be set
// before the first call.
QString TessaryHttpServer::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/')
            + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

void TessaryHttpServer::start(quint16 temporaryPort)
{
    // A listener that failed to bind counts as well: after a failed start, stop() has to come
    // before the next attempt.
    if (m_listener) {
        QLOG_WARN() << "ServiceHelper: the service runs already";
        return;
    }
    const QString settingsFile = settingsFilePath();
    // Pages rendered and inflated for clients come and go by the megabyte,
    // on many threads.
    mapLargeBlocksApart();
    TessaryHttpSessionStore::setCurrent(std::make_shared<TessaryHttpSessionStore>());

    // Objects of a start live as long as the application: handlers of an
    // earlier start may be the last users of them.
    QObject *owner = QCoreApplication::instance();

    QSettings docrootSettings(settingsFile, QSettings::IniFormat);
    docrootSettings.beginGroup(QStringLiteral("docroot"));
    // Written anew at each start, so a path edited by hand in the file does not last. The
    // controller reads it through this same object, whose group is already entered.
    docrootSettings.setValue(
            QStringLiteral("path"),
            QDir::cleanPath(
                    QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("server/docroot"))));
    docrootSettings.sync();
    auto *staticFiles = new StaticFileController(&docrootSettings, owner);
    currentStaticFileController.storeRelease(staticFiles);
    QLOG_DEBUG() << "ServiceHelper: Starting service";

    QSettings listenerSettings(settingsFile, QSettings::IniFormat);
    listenerSettings.beginGroup(QStringLiteral("listener"));
    writeDefault(listenerSettings, "maxRequestSize", QStringLiteral("32000000"));
    writeDefault(listenerSettings, "maxMultiPartSize", QStringLiteral("32000000"));
    writeDefault(listenerSettings, "cleanupInterval", 10000);
    writeDefault(listenerSettings, "maxThreads", 1000);
    writeDefault(listenerSettings, "minThreads", 50);
    writeDefault(listenerSettings, "port", 8080);

    const QString cachedPortKey = QStringLiteral("cachedPort");
    const QString portKey = QStringLiteral("port");
    // A temporary port is stored as "port" and the usual one set aside. From 8080, start(9000)
    // stores port 9000 and cachedPort 8080; start(9001) leaves cachedPort at 8080, or 9000 would
    // pass for the usual port; start(0) puts 8080 back and removes cachedPort.
    if (temporaryPort != 0) {
        if (!listenerSettings.contains(cachedPortKey))
            listenerSettings.setValue(cachedPortKey, listenerSettings.value(portKey).toInt());
        listenerSettings.setValue(portKey, temporaryPort);
    } else if (listenerSettings.contains(cachedPortKey)) {
        listenerSettings.setValue(portKey, listenerSettings.value(cachedPortKey));
        listenerSettings.remove(cachedPortKey);
    }

    // A port another program holds moves this run to a free one. The
    // configured port stays as it is: apps set up for it reach the server
    // again once the other program has let it go. The probe binds where the
    // listener will, so a port free only on other interfaces does not fool it.
    const QString host = listenerSettings.value(QStringLiteral("host")).toString();
    const QHostAddress probeAddress = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    quint16 runPort = 0;
    {
        QTcpServer probe;
        const int configuredPort = listenerSettings.value(portKey).toInt();
        // The range is tested before the cast, which would wrap: 65537 would become port 1. A
        // number out of range is handled like a busy port.
        if (configuredPort < 0 || configuredPort > 65535
            || !probe.listen(probeAddress, static_cast<quint16>(configuredPort))) {
            probe.close();
            // Port 0 lets the system pick a free port. If even that fails runPort stays 0 and the
            // listener tries the configured port itself.
            if (probe.listen(probeAddress, 0)) {
                runPort = probe.serverPort();
                QLOG_WARN().noquote() << QStringLiteral("Port %1 is busy: serving on port %2 for this run; the "
                                                        "configured port stays %1")
                                                 .arg(configuredPort)
                                                 .arg(runPort);
            }
        }
        // The probe has to let go of the port before the listener can bind it.
        probe.close();
    }
    listenerSettings.sync();

    HttpListenerSettings listening = HttpListenerSettings::fromSettings(listenerSettings);
    // Changes only the copy in memory; the settings were synced before this and keep the
    // configured port.
    if (runPort != 0)
        listening.port = runPort;
    // The mapper's parent is the application, not the listener, so deleting the listener in stop()
    // leaves it alive. A factory that returns null has the same effect as no factory.
    HttpRequestHandler *mapper = m_mapperFactory ? m_mapperFactory(owner) : nullptr;
    m_listener = new HttpListener(listening, mapper ? mapper : staticFiles, this);
    // The mapper emits on the request threads; its reports reach the server
    // queued, on the server's thread.
    if (auto *reporting = qobject_cast<ReportingRequestHandler *>(mapper)) {
        connect(reporting, &ReportingRequestHandler::comicUpdated, this, &TessaryHttpServer::comicUpdated);
        connect(reporting, &ReportingRequestHandler::libraryContentChanged, this,
                &TessaryHttpServer::libraryContentChanged);
    }
    if (m_listener->isListening())
        QLOG_DEBUG() << "ServiceHelper: Service has started";
    else
        QLOG_DEBUG() << "ServiceHelper: Could not launch service";
}

// Resetting the pointer is what lets start() run again and makes portText() answer "-1". Calling
// it while stopped only logs.
void TessaryHttpServer::stop()
{
    QLOG_DEBUG() << "ServiceHelper: Service has been stopped";
    if (!m_listener)
        return;
    m_listener->close();
    delete m_listener;
    m_listener = nullptr;
}

// After a move off a busy port this is the port in use, which differs from the one in the settings
// file.
QString TessaryHttpServer::portText() const
{
    if (!m_listener)
        return QStringLiteral("-1");
    return QStringLiteral("%1").arg(m_listener->isListening() ? m_listener->serverPort() : 0);
}

// Both tests are needed, since a listener that could not bind still exists until stop().
bool TessaryHttpServer::isListening() const
{
    return m_listener && m_listener->isListening();
}
