#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPair>

// One HTTP request as the connection handler parsed it. A plain value: the
// handler thread owns it while a request handler serves it.
//
// Header names are kept in lower case and looked up without regard to case.
// Parameters come from the query string and, for a body of type
// "application/x-www-form-urlencoded", from the body; names and values are
// URL-decoded with "+" read as a blank.
class HttpRequest
{
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    HttpRequest() = default;
    // target is the request target as sent ("/path?query", or in absolute
    // form "http://host/path?query", which is kept in origin form); version
    // is "HTTP/1.1" or "HTTP/1.0".
    HttpRequest(const QByteArray &method, const QByteArray &target, const QByteArray &version,
                const HeaderList &headers, const QByteArray &body, bool keepAlive = true,
                const QHostAddress &peerAddress = QHostAddress());

    QByteArray getMethod() const { return m_method; }
    // The path without the query, URL-decoded once ("+" as a blank).
    QByteArray getPath() const { return m_path; }
    // The request target as sent (in origin form), query included.
    QByteArray getRawPath() const { return m_target; }
    QByteArray getVersion() const { return m_version; }

    // The first value of the header, empty when absent.
    QByteArray getHeader(const QByteArray &name) const;
    QList<QByteArray> getHeaders(const QByteArray &name) const;
    // Lower-case names to values.
    const QMultiMap<QByteArray, QByteArray> &getHeaderMap() const { return m_headers; }

    // The first value of the parameter, empty when absent; a name in both
    // the body and the query gives the body's value first.
    QByteArray getParameter(const QByteArray &name) const;
    // Every value of the name, body values first, each part in sent order.
    QList<QByteArray> getParameters(const QByteArray &name) const;
    bool hasParameter(const QByteArray &name) const { return m_parameters.contains(name); }
    const QMultiMap<QByteArray, QByteArray> &getParameterMap() const { return m_parameters; }

    QByteArray getBody() const { return m_body; }

    // Cookies of the "cookie" headers.
    QByteArray getCookie(const QByteArray &name) const { return m_cookies.value(name); }
    const QMap<QByteArray, QByteArray> &getCookieMap() const { return m_cookies; }

    QHostAddress getPeerAddress() const { return m_peerAddress; }
    // Whether the client lets the connection stay open after this request.
    bool keepAlive() const { return m_keepAlive; }

    // Percent-decoding with "+" read as a blank.
    static QByteArray urlDecode(const QByteArray &text);

private:
    friend class HttpRequestParser;
    // The parser's form: headers already keyed by lower-case names, each
    // name's values first to last as QMultiMap::values() lists them.
    enum class Parsed { Headers };
    HttpRequest(Parsed, const QByteArray &method, const QByteArray &target, const QByteArray &version,
                QMultiMap<QByteArray, QByteArray> &&lowerCaseHeaders, const QByteArray &body, bool keepAlive,
                const QHostAddress &peerAddress);
    // Path, parameters and cookies, from the target, headers and body.
    void readTargetAndCookies();
    void addParameters(const QByteArray &encoded);

    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_path;
    QByteArray m_version;
    QMultiMap<QByteArray, QByteArray> m_headers;
    QMultiMap<QByteArray, QByteArray> m_parameters;
    QMap<QByteArray, QByteArray> m_cookies;
    QByteArray m_body;
    QHostAddress m_peerAddress;
    bool m_keepAlive = true;
};
