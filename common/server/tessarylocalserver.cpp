#include "server/tessarylocalserver.h"

#include "log/logger.h"
#include "protocol/localsocketprotocol.h"
#include "server/tessaryclientconnectionworker.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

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
    for (const QPointer<TessaryClientConnectionWorker> &worker : std::as_const(m_workers)) {
        if (!worker)
            continue;
        worker->requestInterruption();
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
    m_server->close();
}
