#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QVarLengthArray>

#include <memory>

class FileDescriptor;
class QIODevice;
class HttpReplyQueue;
class HttpRequest;
struct HttpReplyPiece;

// The reply to one request, written to the connection as the handler goes.
//
// The first write() sends the status line and the headers. When that first
// write is also the last part and the handler set no length or coding, the
// body gets a Content-Length; otherwise it is sent chunked (a handler that set
// "Transfer-Encoding: chunked" itself gets the same single chunking) or, with
// a handler's own Content-Length, as is. HTTP/1.0 clients, which know no
// chunks, get a body ended by closing the connection. Replies to HEAD and
// statuses without a body (1xx, 204, 304) send headers only.
//
// Used by one thread, the request handler's. On a device, writes block until
// the bytes are handed to the device (and, for a socket, to the system) or the
// write timeout passes. On a connection's reply queue, the bytes are handed
// over without copying and written by the connection's I/O thread; a write
// waits only while much is still queued for a slow client.
class HttpResponse
{
public:
    // request (may be null) tells the method, version and keep-alive wish.
    HttpResponse(QIODevice *device, const HttpRequest *request = nullptr, int writeTimeoutMs = 10000);
    // The connection handler's form: the reply goes into the queue.
    HttpResponse(std::shared_ptr<HttpReplyQueue> queue, const HttpRequest *request);
    HttpResponse(const HttpResponse &) = delete;
    HttpResponse &operator=(const HttpResponse &) = delete;

    // An empty description takes the standard reason phrase of the code.
    void setStatus(int statusCode, const QByteArray &description = QByteArray());
    int getStatusCode() const { return m_statusCode; }
    QByteArray getStatusDescription() const { return m_statusText; }

    // Replaces a header of that name (names compared without regard to case).
    // Line breaks are dropped from names and values so that no handler can
    // add headers of its own making through a value.
    void setHeader(const QByteArray &name, const QByteArray &value);
    void setHeader(const QByteArray &name, qint64 value);
    QByteArray getHeader(const QByteArray &name) const;
    // Lower-case names to values.
    QMap<QByteArray, QByteArray> getHeaders() const;

    // A "Set-Cookie" header; maxAgeSeconds < 0 leaves the cookie to the
    // browser session, 0 removes it.
    void setCookie(const QByteArray &name, const QByteArray &value, qint64 maxAgeSeconds = -1,
                   const QByteArray &path = QByteArrayLiteral("/"), bool httpOnly = true);

    // Sends a part of the body; lastPart ends the reply. False when the
    // client has gone or the reply had already ended.
    bool write(const QByteArray &data, bool lastPart = false);
    // The same for length bytes of data from offset on, as one part: a
    // large array is sent in parts without copying any of it.
    bool writeRange(const QByteArray &data, qsizetype offset, qsizetype length, bool lastPart = false);
    // The same for length bytes of file from offset on, framed as write()
    // frames them. On a plain connection the system sends them from the file
    // (a file shorter than announced by then ends the connection); elsewhere
    // they are read here first. False as for write(), and, with nothing sent,
    // when the file cannot be read here.
    bool writeFile(std::shared_ptr<const FileDescriptor> file, qint64 offset, qint64 length, bool lastPart = false);
    // The same where the bytes are also in memory, copy from copyOffset on:
    // those go instead wherever the file's would be read first.
    bool writeFile(std::shared_ptr<const FileDescriptor> file, qint64 offset, qint64 length, const QByteArray &copy,
                   qsizetype copyOffset, bool lastPart = false);
    // The body's parts written from now on keep owner alive until the
    // connection has sent or dropped them, which may be after the handler
    // returned; on a device, writes end before they return.
    void keepWhileSending(std::shared_ptr<const void> owner) { m_keep = std::move(owner); }
    // 303 "See Other" to url with the body "Redirect".
    void redirect(const QByteArray &url);

    bool hasSentHeaders() const { return m_sentHeaders; }
    bool hasSentLastPart() const { return m_sentLastPart; }
    // Whether the connection has to be closed after this reply (the client
    // or the handler asked for it, or the body was ended by closing).
    bool closesConnection() const { return m_closeAfter; }
    bool isConnected() const;

private:
    enum class BodyMode { None, Length, Chunked, UntilClose };
    struct Header
    {
        QByteArray name; // as set
        QByteArray value;
    };
    // Where a header of that name is or would go.
    qsizetype headerPosition(QByteArrayView name) const;
    const Header *findHeader(QByteArrayView name) const;
    void removeHeader(QByteArrayView name);
    void sendHeaders(qsizetype firstLength, bool lastPart);
    // Frames body, a part of bytes or of a file, and hands it on.
    bool writePart(HttpReplyPiece body, bool lastPart);
    bool writePieces(const HttpReplyPiece *pieces, int count);

    QIODevice *m_device = nullptr;
    std::shared_ptr<HttpReplyQueue> m_queue;
    std::shared_ptr<const void> m_keep;
    int m_writeTimeoutMs;
    bool m_headRequest = false;
    bool m_http10 = false;
    int m_statusCode = 200;
    QByteArray m_statusText = QByteArrayLiteral("OK");
    // Ordered by the lower-case name: a reply has a handful, and a map's
    // allocations per header cost more than the search.
    QVarLengthArray<Header, 8> m_headers;
    QList<QByteArray> m_cookies;
    QByteArray m_pending; // the header block until the first part goes out
    BodyMode m_mode = BodyMode::None;
    qint64 m_declaredLength = -1;
    qint64 m_bodyBytes = 0;
    bool m_sentHeaders = false;
    bool m_sentLastPart = false;
    bool m_closeAfter = false;
    bool m_failed = false;
};

// The standard reason phrase of a status code ("Not Found"), empty for
// unknown codes.
QByteArray httpReasonPhrase(int statusCode);
