#include "http/httpresponse.h"

#include "http/httpreplyqueue.h"
#include "http/httprequest.h"

#include <QAbstractSocket>
#include <QIODevice>

#include <utility>

namespace {

QByteArray withoutLineBreaks(QByteArray text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    text.replace('\0', ' ');
    return text;
}

bool statusHasBody(int code)
{
    return !(code < 200 || code == 204 || code == 304);
}

const QByteArray crlf = QByteArrayLiteral("\r\n");
const QByteArray lastChunk = QByteArrayLiteral("0\r\n\r\n");

// An array that points into memory it does not own is only valid while the
// caller's write() lasts; a queued reply keeps it longer.
QByteArray owned(const QByteArray &data)
{
    QByteArray held = data;
    if (!held.isEmpty() && !held.data_ptr().d_ptr())
        held = QByteArray(data.constData(), data.size());
    return held;
}

} // namespace

QByteArray httpReasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 424: return "Failed Dependency";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return QByteArray();
    }
}

HttpResponse::HttpResponse(QIODevice *device, const HttpRequest *request, int writeTimeoutMs)
    : m_device(device)
    , m_writeTimeoutMs(writeTimeoutMs)
{
    if (request) {
        m_headRequest = request->getMethod() == "HEAD";
        m_http10 = request->getVersion() == "HTTP/1.0";
        m_closeAfter = !request->keepAlive();
    }
}

HttpResponse::HttpResponse(std::shared_ptr<HttpReplyQueue> queue, const HttpRequest *request)
    : HttpResponse(static_cast<QIODevice *>(nullptr), request)
{
    m_queue = std::move(queue);
}

void HttpResponse::setStatus(int statusCode, const QByteArray &description)
{
    m_statusCode = statusCode;
    m_statusText = withoutLineBreaks(description.isEmpty() ? httpReasonPhrase(statusCode) : description);
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    const QByteArray clean = withoutLineBreaks(name).replace(':', ' ').trimmed();
    if (clean.isEmpty())
        return;
    m_headers.insert(clean.toLower(), withoutLineBreaks(value));
    m_headerNames.insert(clean.toLower(), clean);
}

void HttpResponse::setHeader(const QByteArray &name, qint64 value)
{
    setHeader(name, QByteArray::number(value));
}

QByteArray HttpResponse::getHeader(const QByteArray &name) const
{
    return m_headers.value(name.toLower());
}

void HttpResponse::setCookie(const QByteArray &name, const QByteArray &value, qint64 maxAgeSeconds,
                             const QByteArray &path, bool httpOnly)
{
    QByteArray cookie = withoutLineBreaks(name) + '=' + withoutLineBreaks(value);
    if (maxAgeSeconds >= 0)
        cookie += "; Max-Age=" + QByteArray::number(maxAgeSeconds);
    if (!path.isEmpty())
        cookie += "; Path=" + withoutLineBreaks(path);
    if (httpOnly)
        cookie += "; HttpOnly";
    m_cookies.append(cookie);
}

bool HttpResponse::isConnected() const
{
    if (m_queue)
        return !m_failed && m_queue->isOpen();
    if (m_failed || !m_device || !m_device->isOpen())
        return false;
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_device))
        return socket->state() == QAbstractSocket::ConnectedState;
    return true;
}

void HttpResponse::sendHeaders(qsizetype firstLength, bool lastPart)
{
    const QByteArray connection = m_headers.value("connection").toLower();
    if (connection.contains("close"))
        m_closeAfter = true;

    if (!statusHasBody(m_statusCode)) {
        // Such replies never carry a body, so they need no framing either.
        m_headers.remove("transfer-encoding");
        m_mode = BodyMode::None;
    } else if (m_headers.value("transfer-encoding").toLower().contains("chunked")) {
        if (m_http10) {
            m_headers.remove("transfer-encoding");
            m_mode = BodyMode::UntilClose;
        } else {
            m_mode = BodyMode::Chunked;
        }
    } else if (m_headers.contains("content-length")) {
        bool ok = false;
        m_declaredLength = m_headers.value("content-length").trimmed().toLongLong(&ok);
        if (!ok || m_declaredLength < 0) {
            m_declaredLength = -1;
            m_headers.remove("content-length");
            m_mode = m_http10 ? BodyMode::UntilClose : BodyMode::Chunked;
        } else {
            m_mode = BodyMode::Length;
        }
    } else if (lastPart) {
        m_declaredLength = firstLength;
        setHeader("Content-Length", m_declaredLength);
        m_mode = BodyMode::Length;
    } else {
        m_mode = m_http10 ? BodyMode::UntilClose : BodyMode::Chunked;
    }
    if (m_mode == BodyMode::Chunked && !m_headers.contains("transfer-encoding"))
        setHeader("Transfer-Encoding", "chunked");
    if (m_mode == BodyMode::UntilClose)
        m_closeAfter = true;
    if (m_closeAfter)
        setHeader("Connection", "close");
    else if (m_http10)
        setHeader("Connection", "keep-alive");

    QByteArray head = (m_http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(m_statusCode) + ' ' + m_statusText + "\r\n";
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        head += m_headerNames.value(it.key(), it.key()) + ": " + it.value() + "\r\n";
    for (const QByteArray &cookie : std::as_const(m_cookies))
        head += "Set-Cookie: " + cookie + "\r\n";
    head += "\r\n";
    m_sentHeaders = true;
    // Sent together with the first part: two small writes in a row would
    // wait for the client's delayed acknowledgement.
    m_pending = head;
}

bool HttpResponse::write(const QByteArray &data, bool lastPart)
{
    return writeRange(data, 0, data.size(), lastPart);
}

bool HttpResponse::writeRange(const QByteArray &data, qsizetype offset, qsizetype length, bool lastPart)
{
    if (m_sentLastPart || m_failed)
        return false;
    offset = qBound<qsizetype>(0, offset, data.size());
    length = qBound<qsizetype>(0, length, data.size() - offset);
    if (!m_sentHeaders)
        sendHeaders(length, lastPart);
    const bool sendBody = !m_headRequest && m_mode != BodyMode::None;
    // At most: the header block, a chunk line, the data, its line end and
    // the last chunk, each a piece of its own rather than one new array.
    HttpReplyPiece pieces[5];
    int count = 0;
    auto add = [&](const QByteArray &bytes, qsizetype from, qsizetype size) {
        if (size > 0)
            pieces[count++] = { bytes, from, size };
    };
    const QByteArray head = std::exchange(m_pending, QByteArray());
    add(head, 0, head.size());
    if (sendBody && length > 0) {
        const QByteArray held = owned(data);
        if (m_mode == BodyMode::Chunked) {
            // An empty chunk would end the body, so empty parts send nothing.
            const QByteArray line = QByteArray::number(length, 16) + crlf;
            add(line, 0, line.size());
            add(held, offset, length);
            add(crlf, 0, crlf.size());
        } else if (m_mode == BodyMode::Length) {
            const qint64 room = m_declaredLength - m_bodyBytes;
            if (length > room) {
                // More than the handler announced: the rest would be read as
                // the next reply, so the connection ends after what fits.
                add(held, offset, room);
                m_closeAfter = true;
            } else {
                add(held, offset, length);
            }
        } else {
            add(held, offset, length);
        }
        m_bodyBytes += length;
    }
    if (lastPart) {
        m_sentLastPart = true;
        if (sendBody && m_mode == BodyMode::Chunked)
            add(lastChunk, 0, lastChunk.size());
        if (sendBody && m_mode == BodyMode::Length && m_bodyBytes < m_declaredLength)
            m_closeAfter = true; // the client waits for bytes that never come
    }
    writePieces(pieces, count);
    return !m_failed;
}

void HttpResponse::redirect(const QByteArray &url)
{
    setStatus(303, "See Other");
    setHeader("Location", url);
    write("Redirect", true);
}

bool HttpResponse::writePieces(const HttpReplyPiece *pieces, int count)
{
    if (m_failed)
        return false;
    if (count == 0)
        return true;
    if (m_queue) {
        if (!m_queue->push(pieces, count))
            m_failed = true;
        return !m_failed;
    }
    if (!m_device) {
        m_failed = true;
        return false;
    }
    auto *socket = qobject_cast<QAbstractSocket *>(m_device);
    if (socket && socket->state() != QAbstractSocket::ConnectedState) {
        m_failed = true;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const HttpReplyPiece &piece = pieces[i];
        if (m_device->write(piece.bytes.constData() + piece.offset, piece.length) != piece.length) {
            m_failed = true;
            return false;
        }
    }
    if (socket) {
        // A socket written directly is drained before going on, so a large
        // body is never held whole in its buffer; a client that reads
        // nothing for the timeout is given up.
        while (socket->bytesToWrite() > 0) {
            if (!socket->waitForBytesWritten(m_writeTimeoutMs)) {
                m_failed = true;
                return false;
            }
        }
    }
    return true;
}
