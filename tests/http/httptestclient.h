#pragma once

// A raw HTTP/1.1 client for the kit's tests: it sends bytes exactly as given
// and reads replies strictly (status line, headers, then a body framed by
// Content-Length, by chunks or by the end of the connection), so framing
// faults show. Blocking with bounded waits; meant for a thread of its own
// while the test's main thread runs the listener's event loop.

#include <QAbstractSocket>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace HttpTest {

constexpr int waitMs = 5000;

struct Reply
{
    bool ok = false; // a complete, well-framed reply was read
    QByteArray error;
    int status = 0;
    QByteArray reason;
    QMultiMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body; // decoded
    bool chunked = false;
    int chunkCount = 0;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

class Client
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(waitMs);
    }

    // From another loopback address (127.0.0.2, ...), as another peer would.
    bool connectFrom(const QHostAddress &source, quint16 port)
    {
        if (!m_socket.bind(source))
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(waitMs);
    }

    bool send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(waitMs))
                return false;
        }
        return true;
    }

    // Reads one reply; headOnly for replies to HEAD (no body follows).
    Reply read(bool headOnly = false)
    {
        Reply reply;
        QByteArray line;
        if (!readLine(&line)) {
            reply.error = "no status line";
            return reply;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/1.")) {
            reply.error = "bad status line: " + line;
            return reply;
        }
        reply.status = parts.at(1).toInt();
        reply.reason = line.mid(parts.at(0).size() + parts.at(1).size() + 2);
        while (true) {
            if (!readLine(&line)) {
                reply.error = "headers cut short";
                return reply;
            }
            if (line.isEmpty())
                break;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                reply.error = "bad header line: " + line;
                return reply;
            }
            reply.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
        }
        if (reply.status == 100) {
            reply.ok = true;
            return reply;
        }
        if (headOnly || reply.status == 204 || reply.status == 304) {
            reply.ok = true;
            return reply;
        }
        const QByteArray encoding = reply.header("transfer-encoding").toLower();
        if (reply.headers.count("transfer-encoding") > 1) {
            reply.error = "transfer-encoding sent twice";
            return reply;
        }
        if (encoding == "chunked") {
            reply.chunked = true;
            while (true) {
                if (!readLine(&line)) {
                    reply.error = "chunk size missing";
                    return reply;
                }
                bool ok = false;
                const qint64 size = line.toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    reply.error = "bad chunk size: " + line;
                    return reply;
                }
                if (size == 0) {
                    if (!readLine(&line) || !line.isEmpty()) {
                        reply.error = "bad chunked trailer";
                        return reply;
                    }
                    break;
                }
                QByteArray data;
                if (!readExactly(size, &data) || !readLine(&line) || !line.isEmpty()) {
                    reply.error = "bad chunk";
                    return reply;
                }
                ++reply.chunkCount;
                reply.body += data;
            }
        } else if (!encoding.isEmpty()) {
            reply.error = "unexpected transfer-encoding " + encoding;
            return reply;
        } else if (reply.headers.contains("content-length")) {
            if (!readExactly(reply.header("content-length").toLongLong(), &reply.body)) {
                reply.error = "body shorter than its length";
                return reply;
            }
        } else {
            // Delimited by the end of the connection.
            QDeadlineTimer deadline(waitMs);
            while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                if (!m_socket.waitForReadyRead(100) && m_socket.state() != QAbstractSocket::ConnectedState)
                    break;
                m_buffer += m_socket.readAll();
            }
            m_buffer += m_socket.readAll();
            reply.body = m_buffer;
            m_buffer.clear();
        }
        reply.ok = true;
        return reply;
    }

    Reply request(const QByteArray &bytes, bool headOnly = false)
    {
        if (!send(bytes)) {
            Reply reply;
            reply.error = "send failed";
            return reply;
        }
        return read(headOnly);
    }

    // True when the server closes the connection within timeoutMs (after
    // any bytes still to be read).
    bool waitForClose(int timeoutMs = waitMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return true;
            m_socket.waitForReadyRead(50);
            m_buffer += m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    QByteArray unreadBytes() const { return m_buffer; }
    QTcpSocket &socket() { return m_socket; }

private:
    bool fill()
    {
        if (m_socket.bytesAvailable() > 0) {
            m_buffer += m_socket.readAll();
            return true;
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return false;
        m_socket.waitForReadyRead(waitMs);
        if (m_socket.bytesAvailable() == 0)
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }

    bool readLine(QByteArray *line)
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end >= 0) {
                *line = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                return true;
            }
            if (!fill())
                return false;
        }
    }

    bool readExactly(qint64 size, QByteArray *data)
    {
        while (m_buffer.size() < size) {
            if (!fill())
                return false;
        }
        *data = m_buffer.left(size);
        m_buffer.remove(0, size);
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// Runs work on a thread of its own while this thread keeps its event loop
// turning (the listener and its timers live here). Bounded by the client's
// own waits.
template <typename Work>
auto onClientThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    std::optional<Result> result;
    std::atomic<bool> done { false };
    std::thread thread([&] {
        result.emplace(work());
        done.store(true);
    });
    QDeadlineTimer deadline(60000);
    while (!done.load() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
    return std::move(*result);
}

// Sends bytes on a connection of its own, from a client thread, and reads
// one reply (only its head when headOnly); an empty reply when the
// connection cannot be made.
inline Reply requestOnce(quint16 port, const QByteArray &bytes, bool headOnly = false)
{
    return onClientThread([&] {
        Client client;
        if (!client.connectTo(port))
            return Reply();
        return client.request(bytes, headOnly);
    });
}

inline QByteArray get(const QByteArray &target, const QByteArray &extraHeaders = QByteArray())
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// Everything a TLS connection to port brings back for request (which should
// ask for the connection to close) within timeoutMs, undecoded; or what kept
// the handshake from completing.
inline QByteArray fetchOverTls(quint16 port, const QByteArray &request, int timeoutMs = waitMs)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForEncrypted(waitMs))
        return QByteArray("no handshake: ") + socket.errorString().toUtf8();
    socket.write(request);
    QByteArray bytes;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        bytes += socket.readAll();
    }
    return bytes + socket.readAll();
}

} // namespace HttpTest
