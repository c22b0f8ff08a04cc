#pragma once

#include "http/httplistenersettings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <atomic>
#include <memory>
#include <optional>

class HttpRequestHandler;
class HttpRequestParser;
class QTcpSocket;
class QThread;
class QTimer;

// Serves one connection at a time on a thread of its own, one request after
// the other while the client keeps the connection open. Made and owned by
// the handler pool on the listener's thread; everything after
// handleConnection() runs on the handler's thread.
//
// A connection silent for the read timeout is closed (with 408 when a request
// had begun); a request the parser refuses gets its status and the connection
// ends.
class HttpConnectionHandler : public QObject
{
    Q_OBJECT

public:
    HttpConnectionHandler(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                          const std::optional<QSslConfiguration> &sslConfiguration);
    ~HttpConnectionHandler() override;

    // Read and set by the pool under its lock; the handler clears it on its
    // own thread when the connection has ended.
    bool isBusy() const { return m_busy.load(); }
    void setBusy() { m_busy.store(true); }

    // Ends the handler's thread after the request in progress: asks, then
    // waits (timeoutMs < 0: for ever). False when it did not end within the
    // time; the object must then be left alone.
    void requestStop();
    bool waitStopped(int timeoutMs);
    bool stopThread(int timeoutMs)
    {
        requestStop();
        return waitStopped(timeoutMs);
    }

    // Takes over an accepted socket; call on the handler's thread (queued).
    void handleConnection(qintptr socketDescriptor);

private:
    void readFromSocket();
    void serveBufferedRequests();
    void onReadTimeout();
    void onDisconnected();
    void answerErrorAndClose(int statusCode);
    void closeConnection();

    HttpListenerSettings m_settings;
    HttpRequestHandler *m_requestHandler;
    std::optional<QSslConfiguration> m_sslConfiguration;
    QThread *m_thread;
    QThread *m_ownerThread;
    QTimer *m_readTimer;
    QTcpSocket *m_socket = nullptr;
    QHostAddress m_peerAddress;
    QByteArray m_buffer;
    std::unique_ptr<HttpRequestParser> m_parser;
    std::atomic<bool> m_busy { false };
    bool m_inService = false;
    bool m_lingering = false;
    bool m_disconnectedInService = false;
};
