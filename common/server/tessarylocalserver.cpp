#include "server/tessarylocalserver.h"

#include "log/logger.h"
#include "protocol/localsocketprotocol.h"
#include "server/tessaryclientconnectionworker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int closingAcceptMs = 1000;

} // namespace

TessaryLocalServer::TessaryLocalServer(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    const QString name = Tessary::localServerName();
    // Not QLocalServer::UserAccessOption: with it Qt binds elsewhere and
    // renames the socket over the path, replacing a live server's socket.
    // The runtime folder is the user's own (0700); the file is made so too.
    bool listening = m_server->listen(name);
    // A socket file left by a program that ended without closing is removed;
    // one that a server still answers on is not, so that a program started
    // at the same moment as another cannot take the other's socket away.
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError && !isRunning()) {
        QLocalServer::removeServer(name);
        listening = m_server->listen(name);
    }
    if (listening) {
        QFile::setPermissions(m_server->fullServerName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        QLOG_ERROR() << "Unable to create local server" << m_server->errorString();
    }
    connect(m_server, &QLocalServer::newConnection, this, &TessaryLocalServer::sendResponse);
}

TessaryLocalServer::~TessaryLocalServer()
{
    close();
    // All are told first, so that the updates still waiting on a busy library
    // wait out their time together rather than one after another. Each worker
    // bounds its own wait.
    m_workers.removeAll(nullptr);
    for (const QPointer<TessaryClientConnectionWorker> &worker : std::as_const(m_workers))
        worker->requestInterruption();
    for (const QPointer<TessaryClientConnectionWorker> &worker : std::as_const(m_workers)) {
        if (!worker)
            continue;
        worker->wait();
        delete worker.data();
    }
}

bool TessaryLocalServer::isListening() const
{
    return m_server->isListening();
}

void TessaryLocalServer::sendResponse()
{
    m_workers.removeAll(nullptr);
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(nullptr);
        auto *worker = new TessaryClientConnectionWorker(socket);
        socket->moveToThread(worker);
        connect(worker, &TessaryClientConnectionWorker::comicUpdated, this, &TessaryLocalServer::comicUpdated,
                Qt::QueuedConnection);
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        m_workers.append(worker);
        worker->start();
        QLOG_TRACE() << "connection incoming";
    }
}

bool TessaryLocalServer::isRunning()
{
    QLocalSocket socket;
    socket.connectToServer(Tessary::localServerName(), QIODevice::ReadWrite);
    return socket.waitForConnected(500);
}

void TessaryLocalServer::close()
{
    // A viewer's connection is made, and its update written, before the event
    // loop hands it to a worker; one made just before the program quit waits
    // here, in the listener or still in the system's queue, and closing the
    // listener would drop it with the update the viewer thinks delivered.
    // Each is served before the listener goes; for a second at most, so
    // that a program that keeps connecting cannot hold the quit.
    const QDeadlineTimer deadline(closingAcceptMs);
    bool noneWaiting = false;
    while (m_server->isListening() && !noneWaiting && !deadline.hasExpired()) {
        sendResponse();
        // Accepts one that waits in the system's queue (newConnection comes
        // at once); reports none waiting otherwise.
        m_server->waitForNewConnection(0, &noneWaiting);
    }
    sendResponse();
    m_server->close();
}
