#include "http/httpconnectionhandler.h"

#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httprequestparser.h"
#include "http/httpresponse.h"
#include "log/logger.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The most the handler reads ahead of the parser, and the socket's own
// buffer: a client that sends faster than it is served meets TCP's flow
// control instead of filling memory.
constexpr qsizetype readChunk = 64 * 1024;
constexpr qint64 socketReadBuffer = 256 * 1024;
// How long a refused request's remaining bytes are read and dropped before
// closing, so the client sees the answer rather than a reset.
constexpr int lingerMs = 2000;

} // namespace

HttpConnectionHandler::HttpConnectionHandler(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                                             const std::optional<QSslConfiguration> &sslConfiguration)
    : m_settings(settings)
    , m_requestHandler(requestHandler)
    , m_sslConfiguration(sslConfiguration)
    , m_thread(new QThread)
    , m_ownerThread(QThread::currentThread())
    , m_readTimer(new QTimer(this))
    , m_parser(std::make_unique<HttpRequestParser>(settings.maxRequestSize, settings.maxMultiPartSize))
{
    m_thread->setObjectName(QStringLiteral("HttpConnectionHandler"));
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &QTimer::timeout, this, &HttpConnectionHandler::onReadTimeout);
    moveToThread(m_thread);
    // Runs on the handler's thread as it ends: the socket and timer are
    // released where they live, then the object goes back to its owner so
    // the pool can delete it.
    connect(
        m_thread, &QThread::finished, this,
        [this] {
            closeConnection();
            moveToThread(m_ownerThread);
        },
        Qt::DirectConnection);
    m_thread->start();
}

HttpConnectionHandler::~HttpConnectionHandler()
{
    if (m_thread->isRunning())
        stopThread(-1);
    delete m_thread;
}

void HttpConnectionHandler::requestStop()
{
    m_thread->quit();
}

bool HttpConnectionHandler::waitStopped(int timeoutMs)
{
    return m_thread->wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
}

void HttpConnectionHandler::handleConnection(qintptr socketDescriptor)
{
    Q_ASSERT(QThread::currentThread() == m_thread);
    if (m_socket)
        closeConnection();
    m_busy.store(true);
    QTcpSocket *socket = nullptr;
    if (m_sslConfiguration) {
        auto *sslSocket = new QSslSocket(this);
        sslSocket->setSslConfiguration(*m_sslConfiguration);
        socket = sslSocket;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        QLOG_ERROR() << "HttpConnectionHandler: cannot take the connection:" << socket->errorString();
        ::close(static_cast<int>(socketDescriptor));
        delete socket;
        m_busy.store(false);
        return;
    }
    m_socket = socket;
    m_socket->setReadBufferSize(socketReadBuffer);
    // Replies go out in whole writes; waiting to fill segments only adds
    // the client's delayed acknowledgement to every reply.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peerAddress = m_socket->peerAddress();
    m_buffer.clear();
    m_lingering = false;
    m_disconnectedInService = false;
    m_parser = std::make_unique<HttpRequestParser>(m_settings.maxRequestSize, m_settings.maxMultiPartSize);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnectionHandler::readFromSocket);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnectionHandler::onDisconnected);
    if (auto *sslSocket = qobject_cast<QSslSocket *>(m_socket)) {
        connect(sslSocket, &QSslSocket::sslErrors, this, [](const QList<QSslError> &errors) {
            for (const QSslError &error : errors)
                QLOG_WARN() << "HttpConnectionHandler: TLS error:" << error.errorString();
        });
        sslSocket->startServerEncryption();
    }
    m_readTimer->start(m_settings.readTimeout);
    readFromSocket();
}

void HttpConnectionHandler::readFromSocket()
{
    if (!m_socket || m_inService)
        return; // served requests pick up what has come meanwhile
    if (m_lingering) {
        m_socket->readAll();
        return;
    }
    m_readTimer->start(m_settings.readTimeout);
    serveBufferedRequests();
}

void HttpConnectionHandler::serveBufferedRequests()
{
    while (m_socket && !m_lingering) {
        if (m_buffer.size() < readChunk && m_socket->bytesAvailable() > 0)
            m_buffer += m_socket->read(readChunk - m_buffer.size());
        const HttpRequestParser::State state = m_parser->feed(m_buffer);
        switch (state) {
        case HttpRequestParser::State::NeedMore:
            if (m_socket->bytesAvailable() > 0 && m_buffer.size() < readChunk)
                continue;
            return;
        case HttpRequestParser::State::ContinueExpected:
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_socket->flush();
            continue;
        case HttpRequestParser::State::Failed:
            answerErrorAndClose(m_parser->errorStatus());
            return;
        case HttpRequestParser::State::Complete:
            break;
        }

        m_readTimer->stop();
        HttpRequest request = m_parser->takeRequest(m_peerAddress);
        bool close = false;
        {
            m_inService = true;
            HttpResponse response(m_socket, &request, m_settings.readTimeout);
            m_requestHandler->service(request, response);
            if (!response.hasSentLastPart())
                response.write(QByteArray(), true);
            close = response.closesConnection() || !response.isConnected();
            m_inService = false;
        }
        if (close || m_disconnectedInService) {
            closeConnection();
            return;
        }
        m_readTimer->start(m_settings.readTimeout);
    }
}

void HttpConnectionHandler::answerErrorAndClose(int statusCode)
{
    if (!m_socket)
        return;
    QLOG_DEBUG() << "HttpConnectionHandler: refused a request from" << m_peerAddress.toString() << "with" << statusCode;
    {
        HttpResponse response(m_socket, nullptr, m_settings.readTimeout);
        response.setStatus(statusCode);
        response.setHeader("Content-Type", "text/plain; charset=utf-8");
        response.setHeader("Connection", "close");
        response.write(QByteArray::number(statusCode) + ' ' + httpReasonPhrase(statusCode).toLower(), true);
    }
    if (qobject_cast<QSslSocket *>(m_socket) || m_socket->state() != QAbstractSocket::ConnectedState) {
        closeConnection();
        return;
    }
    // Closing with unread bytes makes the system reset the connection, which
    // can destroy the answer before the client reads it: stop sending, drop
    // what still arrives, and close when the client does or the time is up.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    m_lingering = true;
    m_buffer.clear();
    m_socket->readAll();
    m_readTimer->start(qMin(lingerMs, m_settings.readTimeout));
}

void HttpConnectionHandler::onReadTimeout()
{
    if (!m_socket || m_inService)
        return;
    if (!m_lingering && m_parser->hasStarted()) {
        answerErrorAndClose(408);
        if (m_lingering)
            closeConnection(); // a silent client gets no second wait
        return;
    }
    closeConnection();
}

void HttpConnectionHandler::onDisconnected()
{
    if (m_inService) {
        m_disconnectedInService = true;
        return;
    }
    closeConnection();
}

void HttpConnectionHandler::closeConnection()
{
    m_readTimer->stop();
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    m_buffer.clear();
    m_lingering = false;
    m_busy.store(false);
}
