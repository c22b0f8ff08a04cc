#pragma once

#include "http/httpbodybudget.h"
#include "http/httplistenersettings.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <optional>

class HttpConnectionHandler;
class HttpRequestHandler;
class HttpWorkerPool;
class QThread;

// The connections of one listener and the threads that serve them. A few I/O
// threads (ioThreadCount, one event loop each) read and write all
// connections, many to a loop; request handlers run on a bounded worker pool
// ("minThreads" kept, at most "maxThreads" at once but never more than
// requestThreadCount(), idle ones beyond the minimum ended after
// "cleanupInterval"), so a slow or idle client holds no
// thread. A peer address has at most maxConnectionsPerPeer connections at
// once and the listener at most what the process may open; request bodies
// share one budget. Lives on the listener's thread.
class HttpConnectionHandlerPool : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxConnectionsPerPeer = 512;
    // The bytes all request bodies may hold at once, at least one of each
    // kind at its limit.
    static constexpr qint64 bodyBudget = 64 * 1024 * 1024;

    HttpConnectionHandlerPool(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                              const std::optional<QSslConfiguration> &sslConfiguration, QObject *parent = nullptr);
    // Ends every connection and waits for the requests in progress.
    ~HttpConnectionHandlerPool() override;

    // Takes an accepted connection; false when its peer or the listener has
    // too many, and the caller refuses it.
    bool handleConnection(qintptr socketDescriptor, const QHostAddress &peer);

    int connectionCount() const { return m_connectionCount; }
    int connectionsFrom(const QHostAddress &peer) const { return m_perPeer.value(peer); }
    // Request-handler threads, idle ones included.
    int handlerCount() const;
    static int ioThreadCount();
    // The request-handler threads that serve at once: "maxThreads", held to a
    // small multiple of the cores.
    static int requestThreadCount(int maxThreads);

private:
    void connectionEnded(quint64 id, const QHostAddress &peer);

    HttpListenerSettings m_settings;
    HttpRequestHandler *m_requestHandler;
    std::optional<QSslConfiguration> m_sslConfiguration;
    HttpBodyBudget m_budget;
    HttpWorkerPool *m_workers;
    QList<QThread *> m_ioThreads;
    // Each handler with the I/O thread it lives on, which alone may look at
    // it: a handler ends and deletes itself on its own thread at any time.
    struct Connection
    {
        QPointer<HttpConnectionHandler> handler;
        QThread *thread = nullptr;
    };
    QHash<quint64, Connection> m_handlers;
    QHash<QHostAddress, int> m_perPeer;
    quint64 m_nextId = 1;
    int m_nextThread = 0;
    int m_connectionCount = 0;
    int m_maxConnections;
};
