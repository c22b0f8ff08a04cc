#pragma once

#include "http/httplistenersettings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <memory>
#include <optional>

class HttpBodyBudget;
class HttpReplyQueue;
class HttpRequestHandler;
class HttpRequestParser;
class HttpWorkerPool;
class QTcpSocket;
class QTimer;

// Serves one connection on one of the pool's I/O threads, where it shares an
// event loop with many others: it reads and parses requests, hands each
// complete one to the worker pool (or answers it itself, when the request
// handler says it may: HttpRequestHandler::answerWhereRead) and writes the
// replies that come back through its reply queue, one request after the
// other while the client keeps the connection open. Made by the pool and moved to its I/O thread;
// everything from handleConnection() on runs there, and it deletes itself
// (after finished()) when the connection ends.
//
// Time limits, all from "readTimeout": a connection idle that long is closed;
// a request head has that long from its first byte to its end, however it is
// sent; a body must bring minBodyBytesPerSecond in each such period; a client
// that reads nothing of its reply for that long is given up. A request past
// its time gets 408; one the parser refuses gets its status; the connection
// ends after either.
class HttpConnectionHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 minBodyBytesPerSecond = 4096;

    HttpConnectionHandler(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                          HttpWorkerPool *workers, HttpBodyBudget *budget,
                          const std::optional<QSslConfiguration> &sslConfiguration);
    ~HttpConnectionHandler() override;

    // Takes over an accepted socket; call on the I/O thread (queued).
    void handleConnection(qintptr socketDescriptor);
    // Ends the connection at once; call on the I/O thread.
    void abortConnection();

signals:
    // The connection has ended; the handler deletes itself afterwards.
    void finished();

private:
    struct Link;
    enum class Phase { Idle, Head, Body, Service, Lingering };

    void readFromSocket();
    void serveBufferedRequests();
    // Answers the parsed request here when the request handler may, true
    // then; otherwise hands it to the worker pool.
    bool startService();
    // Back to reading after a reply; false when the connection closes.
    bool endService(bool close);
    void serviceFinished(bool close);
    void writeReplies();
    void repliesWritten();
    // The read deadline from now on. The timer itself is only restarted when
    // it would fire too late; firing early, it waits out the rest, so a
    // request costs no timer registration.
    void armTimer(int ms);
    void onTimeout();
    void onWriteTimeout();
    void onDisconnected();
    void answerErrorAndClose(int statusCode);
    void closeConnection();

    HttpListenerSettings m_settings;
    HttpRequestHandler *m_requestHandler;
    HttpWorkerPool *m_workers;
    HttpBodyBudget *m_budget;
    std::optional<QSslConfiguration> m_sslConfiguration;
    std::shared_ptr<Link> m_link;
    std::shared_ptr<HttpReplyQueue> m_queue;
    QTimer *m_timer;
    QTimer *m_writeTimer;
    qint64 m_deadlineMs = 0;
    qint64 m_timerFiresAtMs = 0;
    QTcpSocket *m_socket = nullptr;
    bool m_plain = true;
    QHostAddress m_peerAddress;
    QByteArray m_buffer;
    std::unique_ptr<HttpRequestParser> m_parser;
    Phase m_phase = Phase::Idle;
    qint64 m_bodyBytesInPeriod = 0;
    bool m_closeWhenWritten = false;
    bool m_lingerWhenWritten = false;
    bool m_finished = false;
};
