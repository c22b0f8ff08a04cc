#include "http/httprequest.h"

#include "http/httpheadertext.h"

#include <QUrl>

#include <utility>

namespace {

// The origin form ("/path?query") of a target. A server accepts the absolute
// form ("http://host/path?query") too (RFC 9112, 3.2.2); its authority only
// names this server, so the rest is what routes are matched on.
QByteArray originForm(const QByteArray &target)
{
    if (target.startsWith('/'))
        return target;
    const QByteArray lower = target.left(8).toLower();
    qsizetype start = -1;
    if (lower.startsWith("http://"))
        start = 7;
    else if (lower.startsWith("https://"))
        start = 8;
    if (start < 0)
        return target;
    const qsizetype end = target.indexOf('/', start);
    const qsizetype query = target.indexOf('?', start);
    if (end < 0 || (query >= 0 && query < end))
        return '/' + (query < 0 ? QByteArray() : target.mid(query));
    return target.mid(end);
}

constexpr qsizetype lookupBufferSize = 64;

// The lower-case form of a header name to look up with: name itself, or a
// copy in buffer, which the result points into, so that a lookup allocates
// nothing.
QByteArray lookupKey(const QByteArray &name, char (&buffer)[lookupBufferSize])
{
    if (!HttpHeaderText::hasUpper(name))
        return name;
    if (name.size() >= lookupBufferSize)
        return HttpHeaderText::lowered(QByteArrayView(name));
    for (qsizetype i = 0; i < name.size(); ++i)
        buffer[i] = HttpHeaderText::asciiLower(name[i]);
    buffer[name.size()] = '\0';
    return QByteArray::fromRawData(buffer, name.size());
}

} // namespace

HttpRequest::HttpRequest(const QByteArray &method, const QByteArray &target, const QByteArray &version,
                         const HeaderList &headers, const QByteArray &body, bool keepAlive,
                         const QHostAddress &peerAddress)
    : m_method(method)
    , m_target(originForm(target))
    , m_version(version)
    , m_body(body)
    , m_peerAddress(peerAddress)
    , m_keepAlive(keepAlive)
{
    // QMultiMap returns the most recently inserted value first; insert in
    // reverse so getHeader() gives the first header as sent.
    for (auto it = headers.crbegin(); it != headers.crend(); ++it)
        m_headers.insert(HttpHeaderText::lowered(it->first), it->second);
    readTargetAndCookies();
}

HttpRequest::HttpRequest(Parsed, const QByteArray &method, const QByteArray &target, const QByteArray &version,
                         QMultiMap<QByteArray, QByteArray> &&lowerCaseHeaders, const QByteArray &body, bool keepAlive,
                         const QHostAddress &peerAddress)
    : m_method(method)
    , m_target(originForm(target))
    , m_version(version)
    , m_headers(std::move(lowerCaseHeaders))
    , m_body(body)
    , m_peerAddress(peerAddress)
    , m_keepAlive(keepAlive)
{
    readTargetAndCookies();
}

void HttpRequest::readTargetAndCookies()
{
    const qsizetype question = m_target.indexOf('?');
    const QByteArray rawPath = question < 0 ? m_target : m_target.left(question);
    m_path = urlDecode(rawPath);
    if (question >= 0)
        addParameters(m_target.mid(question + 1));

    const QByteArray contentType = getHeader(QByteArrayLiteral("content-type")).toLower();
    if (contentType.startsWith("application/x-www-form-urlencoded"))
        addParameters(m_body);

    const auto cookieKey = QByteArrayLiteral("cookie");
    if (!m_headers.contains(cookieKey))
        return;
    for (const QByteArray &header : getHeaders(cookieKey)) {
        for (const QByteArray &part : header.split(';')) {
            const qsizetype equals = part.indexOf('=');
            if (equals <= 0)
                continue;
            const QByteArray name = part.left(equals).trimmed();
            QByteArray value = part.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            if (!name.isEmpty() && !m_cookies.contains(name))
                m_cookies.insert(name, value);
        }
    }
}

QByteArray HttpRequest::getHeader(const QByteArray &name) const
{
    char buffer[lookupBufferSize];
    return m_headers.value(lookupKey(name, buffer));
}

QList<QByteArray> HttpRequest::getHeaders(const QByteArray &name) const
{
    char buffer[lookupBufferSize];
    return m_headers.values(lookupKey(name, buffer));
}

QByteArray HttpRequest::getParameter(const QByteArray &name) const
{
    return m_parameters.value(name);
}

QList<QByteArray> HttpRequest::getParameters(const QByteArray &name) const
{
    return m_parameters.values(name);
}

QByteArray HttpRequest::urlDecode(const QByteArray &text)
{
    // Most paths and values have nothing to decode.
    if (!text.contains('%') && !text.contains('+'))
        return text;
    QByteArray plusAsBlank = text;
    plusAsBlank.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plusAsBlank);
}

void HttpRequest::addParameters(const QByteArray &encoded)
{
    // Inserted back to front: QMultiMap lists the newest value first, so the
    // values of a name come out in the order they were sent.
    const QList<QByteArray> pairs = encoded.split('&');
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (it->isEmpty())
            continue;
        const qsizetype equals = it->indexOf('=');
        const QByteArray name = urlDecode(equals < 0 ? *it : it->left(equals));
        const QByteArray value = equals < 0 ? QByteArray() : urlDecode(it->mid(equals + 1));
        if (!name.isEmpty())
            m_parameters.insert(name, value);
    }
}
