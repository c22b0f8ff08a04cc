#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

class QIODevice;
class HttpRequest;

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
// Used by one thread, the connection handler's; writes block until the bytes
// are handed to the system or the write timeout passes.
class HttpResponse
{
public:
    // request (may be null) tells the method, version and keep-alive wish.
    HttpResponse(QIODevice *device, const HttpRequest *request = nullptr, int writeTimeoutMs = 10000);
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
    const QMap<QByteArray, QByteArray> &getHeaders() const { return m_headers; }

    // A "Set-Cookie" header; maxAgeSeconds < 0 leaves the cookie to the
    // browser session, 0 removes it.
    void setCookie(const QByteArray &name, const QByteArray &value, qint64 maxAgeSeconds = -1,
                   const QByteArray &path = QByteArrayLiteral("/"), bool httpOnly = true);

    // Sends a part of the body; lastPart ends the reply. False when the
    // client has gone or the reply had already ended.
    bool write(const QByteArray &data, bool lastPart = false);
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
    void sendHeaders(const QByteArray &firstData, bool lastPart);
    bool writeToDevice(const QByteArray &bytes);

    QIODevice *m_device;
    int m_writeTimeoutMs;
    bool m_headRequest = false;
    bool m_http10 = false;
    int m_statusCode = 200;
    QByteArray m_statusText = QByteArrayLiteral("OK");
    QMap<QByteArray, QByteArray> m_headers; // lower-case name -> value
    QMap<QByteArray, QByteArray> m_headerNames; // lower-case name -> name as set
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
