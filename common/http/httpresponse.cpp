/*
 * Builds an HTTP reply part by part and sends it to a queue or straight to a device. Status,
 * headers and cookies are collected first; the first part written fixes them, because
 * sendHeaders() then chooses how the body is framed and renders the header block into m_pending.
 * The write methods end in writePart(), which joins that block, the framing and the data into
 * pieces for writePieces(). The part marked last closes the reply, and a failed send sets
 * m_failed; after either, further parts are refused.
 */
#include "http/httpresponse.h"

#include "http/httpheadertext.h"
#include "http/httpreplyqueue.h"
#include "http/httprequest.h"
#include "util/filedescriptor.h"

#include <QAbstractSocket>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace {

using HttpHeaderText::compareIgnoringCase;

// Each break becomes one blank, so the text keeps its length but can no longer end a header line
// early and start another. Status text, header values and cookies pass through here before they
// are stored.
QByteArray withoutLineBreaks(QByteArray text)
{
    if (!HttpHeaderText::hasLineBreak(text))
        return text;
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    text.replace('\0', ' ');
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The name as given when nothing has to go: no line break, no colon, no
// blank at either end.
QByteArray cleanHeaderName(const QByteArray &name)
{
    if (!name.isEmpty() && !isBlank(name.front()) && !isBlank(name.back()) && !name.contains(':')
        && !HttpHeaderText::hasLineBreak(name))
        return name;
    return withoutLineBreaks(name).replace(':', ' ').trimmed();
}

// False for 1xx, 204 and 304, which HTTP defines as ending with the header block: 204 gives false,
// 206 gives true.
bool statusHasBody(int code)
{
    return !(code < 200 || code == 204 || code == 304);
}

const QByteArray crlf = QByteArrayLiteral("\r\n");
// A chunk of size zero followed by an empty trailer, which ends a chunked body.
const QByteArray lastChunk = QByteArrayLiteral("0\r\n\r\n");

// An array that points into memory it does not own is only valid while the
// caller's write() lasts; a queued reply keeps it longer.
QByteArray owned(const QByteArray &data)
{
    // Arrays made with fromRawData() have no data block of their own, so d_ptr() is null and the
    // bytes are copied. Otherwise the copy shares the block and holds a reference, which costs no
    // allocation.
    QByteArray held = data;
    if (!held.isEmpty() && !held.data_ptr().d_ptr())
        held = QByteArray(data.constData(), data.size());
    return held;
}

} // namespace

// A code not listed gives an empty phrase; the status line is then sent with nothing after the
// blank that follows the code.
QByteArray httpReasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 424:
        return "Failed Dependency";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return QByteArray();
    }
}

// Copies what it needs from the request into flags and keeps no pointer to it. Without a request
// the flags keep their initial values.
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

// The device stays null here: isConnected() and writePieces() look at m_queue first and so never
// reach the device branch.
HttpResponse::HttpResponse(std::shared_ptr<HttpReplyQueue> queue, const HttpRequest *request)
    : HttpResponse(static_cast<QIODevice *>(nullptr), request)
{
    m_queue = std::move(queue);
}

// Has an effect on the reply only before the first part is written, since the status line is
// rendered once.
void HttpResponse::setStatus(int statusCode, const QByteArray &description)
{
    m_statusCode = statusCode;
    m_statusText = withoutLineBreaks(description.isEmpty() ? httpReasonPhrase(statusCode) : description);
}

// Keeps m_headers sorted by name without regard to case, with one entry per name, which the binary
// search in headerPosition() depends on. Setting a name again replaces value and spelling in
// place; a name with nothing left after cleaning is ignored.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    const QByteArray clean = cleanHeaderName(name);
    if (clean.isEmpty())
        return;
    const qsizetype at = headerPosition(clean);
    if (at < m_headers.size() && compareIgnoringCase(m_headers.at(at).name, clean) == 0) {
        m_headers[at] = Header { clean, withoutLineBreaks(value) };
        return;
    }
    m_headers.insert(m_headers.cbegin() + at, Header { clean, withoutLineBreaks(value) });
}

void HttpResponse::setHeader(const QByteArray &name, qint64 value)
{
    setHeader(name, QByteArray::number(value));
}

// Gives the index of the first header not ordered before name: its own place if present, otherwise
// where it has to be inserted, up to m_headers.size(). Callers must compare the name there to tell
// the two apart.
qsizetype HttpResponse::headerPosition(QByteArrayView name) const
{
    const auto before
            = [](const Header &header, QByteArrayView key) { return compareIgnoringCase(header.name, key) < 0; };
    return std::lower_bound(m_headers.cbegin(), m_headers.cend(), name, before) - m_headers.cbegin();
}

// The pointer leads into m_headers, so it is good only until a header is next set or removed.
const HttpResponse::Header *HttpResponse::findHeader(QByteArrayView name) const
{
    const qsizetype at = headerPosition(name);
    return at < m_headers.size() && compareIgnoringCase(m_headers.at(at).name, name) == 0 ? &m_headers.at(at) : nullptr;
}

void HttpResponse::removeHeader(QByteArrayView name)
{
    if (const Header *header = findHeader(name))
        m_headers.erase(header);
}

QByteArray HttpResponse::getHeader(const QByteArray &name) const
{
    const Header *header = findHeader(name);
    return header ? header->value : QByteArray();
}

// Names are lowered for the map's keys, so callers can look them up in one spelling; cookies are
// held apart and do not appear.
QMap<QByteArray, QByteArray> HttpResponse::getHeaders() const
{
    QMap<QByteArray, QByteArray> headers;
    for (const Header &header : m_headers)
        headers.insert(HttpHeaderText::lowered(header.name), header.value);
    return headers;
}

// Cookies have a list of their own because each needs a separate Set-Cookie line, while m_headers
// holds one value per name. Setting the same cookie twice sends two lines. A negative
// maxAgeSeconds leaves Max-Age out; 0 is sent and tells the client to drop the cookie.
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
    // A device that is no socket has no connection state, so being open is enough.
    return true;
}

// Runs once, from writePart() on the first part. firstLength counts only when lastPart is true, as
// only then is it the length of the whole body. A status without a body overrides the handler's
// headers, then chunked encoding goes before a declared length.
void HttpResponse::sendHeaders(qsizetype firstLength, bool lastPart)
{
    const Header *connection = findHeader("connection");
    if (connection && connection->value.toLower().contains("close"))
        m_closeAfter = true;

    const Header *encoding = findHeader("transfer-encoding");
    const Header *length = findHeader("content-length");
    if (!statusHasBody(m_statusCode)) {
        // Such replies never carry a body, so they need no framing either.
        removeHeader("transfer-encoding");
        m_mode = BodyMode::None;
    } else if (encoding && encoding->value.toLower().contains("chunked")) {
        // HTTP/1.0 has no chunked encoding, so the end of the connection has to mark the end of
        // the body.
        if (m_http10) {
            removeHeader("transfer-encoding");
            m_mode = BodyMode::UntilClose;
        } else {
            m_mode = BodyMode::Chunked;
        }
    } else if (length) {
        bool ok = false;
        m_declaredLength = length->value.trimmed().toLongLong(&ok);
        // A length that is no number or is negative, such as "abc" or "-5", is dropped, and the
        // body is framed as if no length had been given.
        if (!ok || m_declaredLength < 0) {
            m_declaredLength = -1;
            removeHeader("content-length");
            m_mode = m_http10 ? BodyMode::UntilClose : BodyMode::Chunked;
        } else {
            m_mode = BodyMode::Length;
        }
    } else if (lastPart) {
        // The whole body is in this one part, so its length is known: the 19 bytes of "501 not
        // implemented" give Content-Length: 19. A HEAD reply gets the same header although its
        // body is held back.
        m_declaredLength = firstLength;
        setHeader(QByteArrayLiteral("Content-Length"), m_declaredLength);
        m_mode = BodyMode::Length;
    } else {
        m_mode = m_http10 ? BodyMode::UntilClose : BodyMode::Chunked;
    }
    // The pointers above may be stale from here on.
    if (m_mode == BodyMode::Chunked && !findHeader("transfer-encoding"))
        setHeader(QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked"));
    if (m_mode == BodyMode::UntilClose)
        m_closeAfter = true;
    // HTTP/1.1 connections stay open unless told otherwise and HTTP/1.0 ones close unless told
    // otherwise, so only the departures from those defaults are announced.
    if (m_closeAfter)
        setHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    else if (m_http10)
        setHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("keep-alive"));

    // The block is measured first and written into one allocation.
    char code[16];
    // to_chars() writes no terminating zero, so the view's length comes from the end pointer it
    // returns. 16 characters hold any int.
    const QByteArrayView statusCode(code, std::to_chars(code, code + sizeof code, m_statusCode).ptr - code);
    const QByteArrayView version = m_http10 ? QByteArrayView("HTTP/1.0 ") : QByteArrayView("HTTP/1.1 ");
    const QByteArrayView lineEnd("\r\n");
    const QByteArrayView separator(": ");
    const QByteArrayView cookieName("Set-Cookie: ");
    // The 1 is the blank after the code; the two line ends are that of the status line and the
    // empty line that closes the block. The sums here must match the put() calls below exactly,
    // because put() does not check for room.
    qsizetype size = version.size() + statusCode.size() + 1 + m_statusText.size() + 2 * lineEnd.size();
    for (const Header &header : std::as_const(m_headers))
        size += header.name.size() + separator.size() + header.value.size() + lineEnd.size();
    for (const QByteArray &cookie : std::as_const(m_cookies))
        size += cookieName.size() + cookie.size() + lineEnd.size();
    QByteArray head(size, Qt::Uninitialized);
    char *out = head.data();
    const auto put = [&out](QByteArrayView text) {
        if (!text.isEmpty())
            out = std::copy(text.begin(), text.end(), out);
    };
    put(version);
    put(statusCode);
    put(" ");
    put(m_statusText);
    put(lineEnd);
    for (const Header &header : std::as_const(m_headers)) {
        put(header.name);
        put(separator);
        put(header.value);
        put(lineEnd);
    }
    for (const QByteArray &cookie : std::as_const(m_cookies)) {
        put(cookieName);
        put(cookie);
        put(lineEnd);
    }
    put(lineEnd);
    Q_ASSERT(out == head.constData() + head.size());
    // From here on, changed headers, cookies or status no longer reach the client.
    m_sentHeaders = true;
    // Sent together with the first part: two small writes in a row would
    // wait for the client's delayed acknowledgement.
    m_pending = head;
}

bool HttpResponse::write(const QByteArray &data, bool lastPart)
{
    return writeRange(data, 0, data.size(), lastPart);
}

// The range is clamped rather than refused: with 10 bytes of data, offset 8 and length 5 send the
// last 2. An empty range still counts as a part, so it can send the header block or end the reply.
bool HttpResponse::writeRange(const QByteArray &data, qsizetype offset, qsizetype length, bool lastPart)
{
    if (m_sentLastPart || m_failed)
        return false;
    offset = qBound<qsizetype>(0, offset, data.size());
    length = qBound<qsizetype>(0, length, data.size() - offset);
    return writePart({ data, offset, length, nullptr }, lastPart);
}

// A refused call returns false without setting m_failed, so the reply can still go on by another
// way.
bool HttpResponse::writeFile(std::shared_ptr<const FileDescriptor> file, qint64 offset, qint64 length, bool lastPart)
{
    if (m_sentLastPart || m_failed || !file || !file->isOpen() || offset < 0 || length < 0)
        return false;
    if (!m_queue || !m_queue->takesFiles()) {
        // Nothing here sends from a file: a device, or a connection that
        // encrypts what it sends.
        const std::optional<QByteArray> bytes = file->read(offset, length);
        // The bytes are read before any header is built, so when the first part cannot be read the
        // handler is still free to send a different status.
        if (!bytes)
            return false;
        return writeRange(*bytes, 0, bytes->size(), lastPart);
    }
    return writePart({ QByteArray(), qsizetype(offset), qsizetype(length), std::move(file) }, lastPart);
}

// The copy holds the range in memory from copyOffset on, and is sent instead whenever the file
// cannot be.
bool HttpResponse::writeFile(std::shared_ptr<const FileDescriptor> file, qint64 offset, qint64 length,
                             const QByteArray &copy, qsizetype copyOffset, bool lastPart)
{
    // Comparing with what is left after copyOffset avoids a sum that could overflow; the check
    // before it keeps that difference from being negative.
    if (copyOffset < 0 || length < 0 || copyOffset > copy.size() || length > copy.size() - copyOffset)
        return false;
    if (m_sentLastPart || m_failed || !file || !file->isOpen() || offset < 0 || !m_queue || !m_queue->takesFiles())
        return writeRange(copy, copyOffset, qsizetype(length), lastPart);
    // The copy is made to own its bytes here because writePart() does so only for pieces without a
    // file.
    return writePart({ owned(copy), qsizetype(offset), qsizetype(length), std::move(file), copyOffset }, lastPart);
}

// Every part of a reply passes through here, in the order sent. For a HEAD request or a status
// without a body only the header block goes out, and m_bodyBytes stays as it is.
bool HttpResponse::writePart(HttpReplyPiece body, bool lastPart)
{
    // Taken first, since addBody() moves the piece away.
    const qsizetype length = body.length;
    if (!m_sentHeaders)
        sendHeaders(length, lastPart);
    const bool sendBody = !m_headRequest && m_mode != BodyMode::None;
    // At most: the header block, a chunk line, the data, its line end and
    // the last chunk, each a piece of its own rather than one new array.
    HttpReplyPiece pieces[5];
    int count = 0;
    auto add = [&](const QByteArray &bytes, qsizetype from, qsizetype size) {
        if (size > 0)
            pieces[count++] = { bytes, from, size, nullptr };
    };
    // Moves body out, so it may run at most once per part. size may be less than the part's length
    // when only its beginning is to be sent.
    auto addBody = [&](qsizetype size) {
        if (size <= 0)
            return;
        HttpReplyPiece &piece = pieces[count++];
        piece = std::move(body);
        piece.length = size;
        if (!piece.file)
            piece.bytes = owned(piece.bytes);
        if (m_queue)
            piece.keep = m_keep;
    };
    // Emptied as it is taken, so the block goes out once, with the first part, even when that part
    // has no data.
    const QByteArray head = std::exchange(m_pending, QByteArray());
    add(head, 0, head.size());
    if (sendBody && length > 0) {
        if (m_mode == BodyMode::Chunked) {
            // An empty chunk would end the body, so empty parts send nothing.
            const QByteArray line = QByteArray::number(length, 16) + crlf;
            // The chunk size is written in hexadecimal: a part of 300 bytes is announced as "12c".
            add(line, 0, line.size());
            addBody(length);
            add(crlf, 0, crlf.size());
        } else if (m_mode == BodyMode::Length) {
            // With 10 bytes declared and 8 already sent, a part of 5 has room for 2. m_bodyBytes
            // then becomes 13, so room is negative for later parts and addBody() sends nothing of
            // them.
            const qint64 room = m_declaredLength - m_bodyBytes;
            if (length > room) {
                // More than the handler announced: the rest would be read as
                // the next reply, so the connection ends after what fits.
                addBody(room);
                m_closeAfter = true;
            } else {
                addBody(length);
            }
        } else {
            addBody(length);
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

// 303 has the client fetch the new address with GET, whatever the method of this request was. The
// reply is complete afterwards, so nothing more may be written.
void HttpResponse::redirect(const QByteArray &url)
{
    setStatus(303, "See Other");
    setHeader("Location", url);
    write("Redirect", true);
}

// Sends the pieces in order, either by handing them to the queue or by writing them to the device
// here. m_failed is never cleared in this code, so one failure ends the reply for good. Pieces
// that reach the device hold their data in memory, since writeFile() passes a file on only when
// there is a queue.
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
        // A short write counts as a failure: what follows would no longer match the length or
        // chunk size already announced.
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
            // The timeout applies to each wait, not to the whole reply, so a slow client that
            // keeps reading is not cut off.
            if (!socket->waitForBytesWritten(m_writeTimeoutMs)) {
                m_failed = true;
                return false;
            }
        }
    }
    return true;
}
