#include "http/httpconnectionhandler.h"

#include "http/httpbodybudget.h"
#include "http/httpreplyqueue.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httprequestparser.h"
#include "http/httpresponse.h"
#include "http/httpworkerpool.h"
#include "log/logger.h"
#include "util/filedescriptor.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <optional>

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The most the handler reads ahead of the parser, and the socket's own
// buffer: a client that sends faster than it is served meets TCP's flow
// control instead of filling memory.
constexpr qsizetype readChunk = 64 * 1024;
constexpr qint64 socketReadBuffer = 64 * 1024;
// How much of a reply may wait in the socket's own buffer. Plain connections
// hand the queued pieces to the system directly and use that buffer only for
// what the system did not take at once, so Qt tells when to go on.
constexpr qint64 socketWriteBuffer = 64 * 1024;
constexpr int piecesPerWrite = 64;
// How long a refused request's remaining bytes are read and dropped before
// closing, so the client sees the answer rather than a reset.
constexpr int lingerMs = 2000;

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// What the socket holds that the system has not taken yet; a TLS socket
// keeps the encrypted bytes apart from the plain ones.
qint64 unsentBytes(QTcpSocket *socket)
{
    qint64 bytes = socket->bytesToWrite();
    if (auto *sslSocket = qobject_cast<QSslSocket *>(socket))
        bytes += sslSocket->encryptedBytesToWrite();
    return bytes;
}

enum class Sent { All, NotAll, Failed };

// Hands pieces to the system on a plain socket as far as it takes them at
// once, dropping from the queue what it took: each run of byte pieces in one
// gather, a file straight from the page cache. A run followed by a file is
// held back (MSG_MORE) to go out with the file's first bytes, so a reply's
// head does not make a segment of its own that waits for the client's
// delayed acknowledgement. NotAll when the system's buffer is full, or it
// will not send from that file: the socket's own buffer takes the rest.
// Failed on an error and on a file that ends before the length announced
// for it (the client would wait for bytes that never come).
Sent sendPieces(int socket, HttpReplyQueue &queue, const HttpReplyPiece *pieces, int count, bool *progress)
{
    int index = 0;
    while (index < count) {
        if (const HttpReplyPiece &piece = pieces[index]; piece.file) {
            off_t offset = off_t(piece.offset);
            const ssize_t sent = ::sendfile(socket, piece.file->get(), &offset, size_t(piece.length));
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINVAL || errno == ENOSYS ? Sent::NotAll
                                                                                                     : Sent::Failed;
            if (sent == 0)
                return Sent::Failed;
            queue.consume(sent);
            *progress = true;
            if (sent < piece.length)
                return Sent::NotAll;
            ++index;
            continue;
        }
        iovec vectors[piecesPerWrite];
        qint64 total = 0;
        int end = index;
        for (; end < count && !pieces[end].file; ++end) {
            vectors[end - index].iov_base = const_cast<char *>(pieces[end].bytes.constData() + pieces[end].offset);
            vectors[end - index].iov_len = static_cast<size_t>(pieces[end].length);
            total += pieces[end].length;
        }
        msghdr message {};
        message.msg_iov = vectors;
        message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(end - index);
        const int flags = MSG_NOSIGNAL | MSG_DONTWAIT | (end < count ? MSG_MORE : 0);
        const ssize_t sent = ::sendmsg(socket, &message, flags);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? Sent::NotAll : Sent::Failed;
        queue.consume(sent);
        *progress = *progress || sent > 0;
        if (sent < total)
            return Sent::NotAll;
        index = end;
    }
    return Sent::All;
}

// Puts up to socketWriteBuffer bytes of piece into the socket's own buffer
// and drops them from the queue; a file's bytes are read for it unless the
// piece carries them. False when
// the socket takes nothing or the file cannot be read or ends early.
bool bufferPiece(QTcpSocket *socket, HttpReplyQueue &queue, const HttpReplyPiece &piece)
{
    const qint64 length = qMin<qint64>(piece.length, socketWriteBuffer);
    qint64 taken = 0;
    if (piece.file && !piece.bytes.isNull()) {
        taken = socket->write(piece.bytes.constData() + piece.copyOffset, length);
    } else if (piece.file) {
        const std::optional<QByteArray> bytes = piece.file->read(piece.offset, length);
        if (!bytes || bytes->isEmpty())
            return false;
        taken = socket->write(*bytes);
    } else {
        taken = socket->write(piece.bytes.constData() + piece.offset, length);
    }
    if (taken <= 0)
        return false;
    queue.consume(taken);
    return true;
}

// Lets answer reply to request (true when it did), and ends a reply it left
// open. Once answered, the request and its share of the body budget go, and
// close tells whether the connection has to close after the reply.
template<typename Answer>
bool serveRequest(Answer answer, std::shared_ptr<HttpRequest> &request, qint64 reserved, HttpBodyBudget *budget,
                  const std::shared_ptr<HttpReplyQueue> &queue, bool *close)
{
    {
        HttpResponse response(queue, request.get());
        if (!answer(*request, response))
            return false;
        if (!response.hasSentLastPart())
            response.write(QByteArray(), true);
        *close = response.closesConnection() || !response.isConnected();
    }
    request.reset();
    if (budget && reserved > 0)
        budget->release(reserved);
    return true;
}

} // namespace

// What a request handler's thread holds of the connection: it may post to
// the handler only while the handler exists, and the handler clears this
// under the lock as it goes.
struct HttpConnectionHandler::Link
{
    QMutex mutex;
    HttpConnectionHandler *handler = nullptr;
    // Set before any request is read and not changed after.
    QThread *ioThread = nullptr;
    // Only read and written on the I/O thread: it is answering a request
    // itself and writes the reply when the answer is done.
    bool answeringHere = false;

    // Runs function(handler) on the handler's thread, if there is one.
    template<typename Function> void post(Function function)
    {
        QMutexLocker locker(&mutex);
        if (!handler)
            return;
        HttpConnectionHandler *target = handler;
        QMetaObject::invokeMethod(
                target, [target, function = std::move(function)] { function(target); }, Qt::QueuedConnection);
    }

    // Brings the I/O thread to write what was queued.
    void wakeWriter()
    {
        if (QThread::currentThread() == ioThread && answeringHere)
            return;
        post([](HttpConnectionHandler *target) { target->writeReplies(); });
    }
};

HttpConnectionHandler::HttpConnectionHandler(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                                             HttpWorkerPool *workers, HttpBodyBudget *budget,
                                             const std::optional<QSslConfiguration> &sslConfiguration)
    : m_settings(settings)
    , m_requestHandler(requestHandler)
    , m_workers(workers)
    , m_budget(budget)
    , m_sslConfiguration(sslConfiguration)
    , m_link(std::make_shared<Link>())
    , m_timer(new QTimer(this))
    , m_writeTimer(new QTimer(this))
{
    m_link->handler = this;
    m_timer->setSingleShot(true);
    m_writeTimer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HttpConnectionHandler::onTimeout);
    connect(m_writeTimer, &QTimer::timeout, this, &HttpConnectionHandler::onWriteTimeout);
}

HttpConnectionHandler::~HttpConnectionHandler()
{
    {
        QMutexLocker locker(&m_link->mutex);
        m_link->handler = nullptr;
    }
    if (m_queue)
        m_queue->close();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpConnectionHandler::handleConnection(qintptr socketDescriptor)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QTcpSocket *socket = nullptr;
    if (m_sslConfiguration) {
        auto *sslSocket = new QSslSocket(this);
        sslSocket->setSslConfiguration(*m_sslConfiguration);
        socket = sslSocket;
        m_plain = false;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        QLOG_ERROR() << "HttpConnectionHandler: cannot take the connection:" << socket->errorString();
        ::close(static_cast<int>(socketDescriptor));
        delete socket;
        closeConnection();
        return;
    }
    m_socket = socket;
    m_socket->setReadBufferSize(socketReadBuffer);
    // Replies go out in whole writes; waiting to fill segments only adds
    // the client's delayed acknowledgement to every reply.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peerAddress = m_socket->peerAddress();
    m_link->ioThread = thread();
    const std::shared_ptr<Link> link = m_link;
    m_queue = std::make_shared<HttpReplyQueue>([link] { link->wakeWriter(); }, m_settings.readTimeout, m_plain);
    m_parser = std::make_unique<HttpRequestParser>(m_settings.maxRequestSize, m_settings.maxMultiPartSize, m_budget);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnectionHandler::readFromSocket);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnectionHandler::writeReplies);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnectionHandler::onDisconnected);
    if (auto *sslSocket = qobject_cast<QSslSocket *>(m_socket)) {
        connect(sslSocket, &QSslSocket::encryptedBytesWritten, this, &HttpConnectionHandler::writeReplies);
        connect(sslSocket, &QSslSocket::sslErrors, this, [](const QList<QSslError> &errors) {
            for (const QSslError &error : errors)
                QLOG_WARN() << "HttpConnectionHandler: TLS error:" << error.errorString();
        });
        sslSocket->startServerEncryption();
    }
    m_phase = Phase::Idle;
    armTimer(m_settings.readTimeout);
    readFromSocket();
}

void HttpConnectionHandler::abortConnection()
{
    closeConnection();
}

void HttpConnectionHandler::readFromSocket()
{
    if (!m_socket)
        return;
    if (m_phase == Phase::Lingering) {
        m_socket->readAll();
        return;
    }
    if (m_phase == Phase::Service)
        return; // picked up once the reply is done
    serveBufferedRequests();
}

void HttpConnectionHandler::serveBufferedRequests()
{
    while (m_socket && m_phase != Phase::Service && m_phase != Phase::Lingering && !m_closeWhenWritten) {
        const qint64 available = m_buffer.size() < readChunk ? m_socket->bytesAvailable() : 0;
        if (available > 0) {
            // Straight into the buffer's own room: reading into an array of
            // its own would allocate the whole chunk for every request.
            const qsizetype before = m_buffer.size();
            m_buffer.resize(before + qsizetype(qMin<qint64>(available, readChunk - before)));
            const qint64 read = qMax<qint64>(0, m_socket->read(m_buffer.data() + before, m_buffer.size() - before));
            m_buffer.resize(before + qsizetype(read));
            if (m_phase == Phase::Body)
                m_bodyBytesInPeriod += read;
        }
        const HttpRequestParser::State state = m_parser->feed(m_buffer);
        // One deadline for the whole head, from its first byte on, however
        // slowly it comes; then a rate for the body.
        if (m_phase == Phase::Idle && m_parser->hasStarted()) {
            m_phase = Phase::Head;
            armTimer(m_settings.readTimeout);
        }
        if (m_phase == Phase::Head && m_parser->isReadingBody()) {
            m_phase = Phase::Body;
            m_bodyBytesInPeriod = 0;
            armTimer(m_settings.readTimeout);
        }
        switch (state) {
        case HttpRequestParser::State::NeedMore:
            if (m_socket->bytesAvailable() > 0 && m_buffer.size() < readChunk)
                continue;
            return;
        case HttpRequestParser::State::ContinueExpected: {
            static const QByteArray continueLine = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");
            const HttpReplyPiece piece { continueLine, 0, continueLine.size(), nullptr };
            m_queue->push(&piece, 1);
            continue;
        }
        case HttpRequestParser::State::Failed:
            answerErrorAndClose(m_parser->errorStatus());
            return;
        case HttpRequestParser::State::Complete:
            if (startService())
                continue;
            return;
        }
    }
}

bool HttpConnectionHandler::startService()
{
    // The timer may run on: it does nothing while a request is served, and
    // the end of the service sets the next deadline.
    m_phase = Phase::Service;
    qint64 reserved = 0;
    auto request = std::make_shared<HttpRequest>(m_parser->takeRequest(m_peerAddress, &reserved));
    HttpRequestHandler *requestHandler = m_requestHandler;
    bool close = false;
    m_link->answeringHere = true;
    const bool answered = serveRequest(
            [requestHandler](HttpRequest &r, HttpResponse &response) {
                return requestHandler->answerWhereRead(r, response);
            },
            request, reserved, m_budget, m_queue, &close);
    m_link->answeringHere = false;
    if (answered) {
        if (endService(close))
            writeReplies();
        return true;
    }
    HttpBodyBudget *budget = m_budget;
    std::shared_ptr<HttpReplyQueue> queue = m_queue;
    std::shared_ptr<Link> link = m_link;
    m_workers->run([request, reserved, budget, requestHandler, queue, link]() mutable {
        bool closeAfter = false;
        serveRequest(
                [requestHandler](HttpRequest &r, HttpResponse &response) {
                    requestHandler->service(r, response);
                    return true;
                },
                request, reserved, budget, queue, &closeAfter);
        link->post([closeAfter](HttpConnectionHandler *handler) { handler->serviceFinished(closeAfter); });
    });
    return false;
}

bool HttpConnectionHandler::endService(bool close)
{
    m_phase = Phase::Idle;
    if (close) {
        m_closeWhenWritten = true;
        writeReplies();
        return false;
    }
    armTimer(m_settings.readTimeout);
    return true;
}

void HttpConnectionHandler::serviceFinished(bool close)
{
    if (!m_socket)
        return;
    // Pipelined requests and what came meanwhile; the next reply queues
    // behind the last one's bytes still on their way.
    if (endService(close))
        serveBufferedRequests();
}

void HttpConnectionHandler::writeReplies()
{
    if (!m_socket || !m_queue)
        return;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        closeConnection();
        return;
    }
    bool progress = false;
    HttpReplyPiece pieces[piecesPerWrite];
    while (unsentBytes(m_socket) < socketWriteBuffer) {
        const int count = m_queue->front(pieces, piecesPerWrite);
        if (count == 0)
            break;
        if (m_plain && m_socket->bytesToWrite() == 0) {
            // Straight from the handlers' arrays and the files to the
            // system: chunk lines and page bytes are gathered by the kernel,
            // not copied here.
            const Sent sent
                    = sendPieces(static_cast<int>(m_socket->socketDescriptor()), *m_queue, pieces, count, &progress);
            if (sent == Sent::Failed) {
                closeConnection();
                return;
            }
            if (sent == Sent::All)
                continue;
            // The system's buffer is full: a little goes to the socket's
            // own buffer, whose drain tells when the system takes more.
            if (m_queue->front(pieces, 1) == 0)
                break;
        }
        if (!bufferPiece(m_socket, *m_queue, pieces[0])) {
            closeConnection();
            return;
        }
        progress = true;
        if (m_plain)
            break;
    }
    const bool pending = !m_queue->isEmpty() || unsentBytes(m_socket) > 0;
    if (!pending) {
        m_writeTimer->stop();
        repliesWritten();
    } else if (progress || !m_writeTimer->isActive()) {
        m_writeTimer->start(m_settings.readTimeout);
    }
}

void HttpConnectionHandler::repliesWritten()
{
    if (m_queue->hasStalled()) {
        closeConnection();
        return;
    }
    if (m_lingerWhenWritten) {
        m_lingerWhenWritten = false;
        if (!m_plain) {
            closeConnection();
            return;
        }
        // Closing with unread bytes makes the system reset the connection,
        // which can destroy the answer before the client reads it: stop
        // sending, drop what still arrives, and close when the client does
        // or the time is up.
        ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
        m_phase = Phase::Lingering;
        m_buffer.clear();
        m_socket->readAll();
        armTimer(qMin(lingerMs, m_settings.readTimeout));
        return;
    }
    if (m_closeWhenWritten)
        closeConnection();
}

void HttpConnectionHandler::answerErrorAndClose(int statusCode)
{
    if (!m_socket)
        return;
    QLOG_DEBUG() << "HttpConnectionHandler: refused a request from" << m_peerAddress.toString() << "with" << statusCode;
    m_timer->stop();
    {
        HttpResponse response(m_queue, nullptr);
        response.setStatus(statusCode);
        response.setHeader("Content-Type", "text/plain; charset=utf-8");
        response.setHeader("Connection", "close");
        response.write(QByteArray::number(statusCode) + ' ' + httpReasonPhrase(statusCode).toLower(), true);
    }
    m_parser = std::make_unique<HttpRequestParser>(m_settings.maxRequestSize, m_settings.maxMultiPartSize, m_budget);
    m_buffer.clear();
    m_lingerWhenWritten = true;
    m_closeWhenWritten = true;
    m_phase = Phase::Idle;
    // A client that does not read even the answer gets no more time.
    armTimer(m_settings.readTimeout);
    writeReplies();
}

void HttpConnectionHandler::armTimer(int ms)
{
    m_deadlineMs = monotonicMs() + ms;
    if (!m_timer->isActive() || m_timerFiresAtMs > m_deadlineMs) {
        m_timer->start(ms);
        m_timerFiresAtMs = m_deadlineMs;
    }
}

void HttpConnectionHandler::onTimeout()
{
    if (!m_socket)
        return;
    if (m_phase != Phase::Service) {
        const qint64 left = m_deadlineMs - monotonicMs();
        if (left > 0) {
            m_timer->start(int(left));
            m_timerFiresAtMs = m_deadlineMs;
            return;
        }
    }
    switch (m_phase) {
    case Phase::Service:
        return;
    case Phase::Lingering:
        closeConnection();
        return;
    case Phase::Body:
        if (m_bodyBytesInPeriod >= minBodyBytesPerSecond * m_settings.readTimeout / 1000) {
            m_bodyBytesInPeriod = 0;
            armTimer(m_settings.readTimeout);
            return;
        }
        break;
    case Phase::Head:
        break;
    case Phase::Idle:
        if (!m_parser->hasStarted() || m_closeWhenWritten) {
            closeConnection();
            return;
        }
        break;
    }
    answerErrorAndClose(408);
    // A silent client gets no second wait.
    m_lingerWhenWritten = false;
}

void HttpConnectionHandler::onWriteTimeout()
{
    // The client has read nothing of its reply for the whole time.
    closeConnection();
}

void HttpConnectionHandler::onDisconnected()
{
    closeConnection();
}

void HttpConnectionHandler::closeConnection()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    m_writeTimer->stop();
    if (m_queue)
        m_queue->close();
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->setParent(nullptr);
        // Closed from the event loop: this may run inside one of the
        // socket's own signals (a TLS socket's write emits them in the middle
        // of its work), and calls the socket posted to itself (a TLS flush)
        // come first. Everything queued has been written by now, or is given
        // up.
        QMetaObject::invokeMethod(
                socket,
                [socket] {
                    if (unsentBytes(socket) == 0)
                        socket->close();
                    else
                        socket->abort();
                    socket->deleteLater();
                },
                Qt::QueuedConnection);
    }
    m_buffer.clear();
    m_parser.reset();
    emit finished();
    deleteLater();
}
