#pragma once

#include "http/httplistenersettings.h"

#include <QTcpServer>

class HttpConnectionHandlerPool;
class HttpRequestHandler;
class QSettings;

// Accepts connections on "host"/"port" and hands each to its pool, which
// serves it on one of a few I/O threads and runs its requests on a bounded
// pool of request-handler threads; a connection beyond the pool's caps (per
// peer address, and what the process may open) gets 503 and is closed. With "sslKeyFile" and "sslCertFile" set the
// connections speak TLS ("caCertFile", "verifyPeer" for client
// certificates); a key or certificate that cannot be loaded keeps the
// listener closed rather than serving in the clear.
//
// Lives on the thread that made it, which must run an event loop. The
// request handler must outlive the listener.
class HttpListener : public QTcpServer
{
    Q_OBJECT

public:
    // settings has entered the listener's group; it is read here only.
    // Starts listening at once.
    HttpListener(const QSettings *settings, HttpRequestHandler *requestHandler, QObject *parent = nullptr);
    HttpListener(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler, QObject *parent = nullptr);
    // Closes, waiting for requests in progress.
    ~HttpListener() override;

    // Binds and starts accepting; see isListening() and errorString().
    void listen();
    // Stops accepting and ends every connection handler.
    void close();

    const HttpListenerSettings &listenerSettings() const { return m_settings; }
    // Null while not listening.
    const HttpConnectionHandlerPool *pool() const { return m_pool; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuseConnection(qintptr socketDescriptor);

    HttpListenerSettings m_settings;
    HttpRequestHandler *m_requestHandler;
    HttpConnectionHandlerPool *m_pool = nullptr;
};
