#include "http/httprequestparser.h"

#include "http/httpbodybudget.h"
#include "http/httpheadertext.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace http = boost::beast::http;

struct HttpRequestParser::Impl
{
    std::optional<http::request_parser<http::string_body>> parser;
};

namespace {

// Chunked bodies take their share of the budget in steps of this size rather
// than at every chunk.
constexpr qint64 reserveStep = 64 * 1024;

QByteArray bytes(boost::beast::string_view view)
{
    return QByteArray(view.data(), static_cast<qsizetype>(view.size()));
}

// The lower-case names of the fields Beast knows, made once: arrays over
// memory that lives as long as the program, so a request's copies neither
// allocate nor count references that every connection's thread would share.
class KnownNames
{
public:
    KnownNames()
    {
        const auto count = static_cast<std::size_t>(http::field::xref) + 1;
        std::vector<std::size_t> offsets(count, 0);
        for (std::size_t i = 1; i < count; ++i) {
            offsets[i] = m_text.size();
            const auto name = http::to_string(static_cast<http::field>(i));
            for (const char c : name)
                m_text.push_back(HttpHeaderText::asciiLower(c));
            m_text.push_back('\0');
        }
        m_names.resize(count);
        for (std::size_t i = 1; i < count; ++i)
            m_names[i] = QByteArray::fromRawData(m_text.data() + offsets[i],
                                                 qsizetype(std::strlen(m_text.data() + offsets[i])));
    }

    // Empty for field::unknown.
    const QByteArray &name(http::field field) const { return m_names.at(static_cast<std::size_t>(field)); }

private:
    std::string m_text;
    std::vector<QByteArray> m_names;
};

template<typename Field> QByteArray lowerCaseName(const Field &field)
{
    static const KnownNames known;
    if (field.name() != http::field::unknown)
        return known.name(field.name());
    const auto name = field.name_string();
    return HttpHeaderText::lowered(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
}

// The methods checkHeader() lets through, without an allocation each.
template<typename Message> QByteArray methodName(const Message &message)
{
    switch (message.method()) {
    case http::verb::get:
        return QByteArrayLiteral("GET");
    case http::verb::head:
        return QByteArrayLiteral("HEAD");
    case http::verb::post:
        return QByteArrayLiteral("POST");
    case http::verb::put:
        return QByteArrayLiteral("PUT");
    case http::verb::delete_:
        return QByteArrayLiteral("DELETE");
    case http::verb::options:
        return QByteArrayLiteral("OPTIONS");
    default:
        return bytes(message.method_string());
    }
}

} // namespace

HttpRequestParser::HttpRequestParser(qint64 maxRequestSize, qint64 maxMultiPartSize, HttpBodyBudget *budget)
    : d(std::make_unique<Impl>())
    , m_maxRequestSize(qMin(maxRequestSize, largestBody))
    , m_maxMultiPartSize(maxMultiPartSize)
    , m_budget(budget)
{
    restart();
}

HttpRequestParser::~HttpRequestParser()
{
    releaseReservation();
}

bool HttpRequestParser::reserve(qint64 bodyBytes)
{
    if (!m_budget || bodyBytes <= m_reserved)
        return true;
    const qint64 more = bodyBytes - m_reserved;
    if (!m_budget->tryReserve(more))
        return false;
    m_reserved += more;
    return true;
}

void HttpRequestParser::releaseReservation()
{
    if (m_budget && m_reserved > 0)
        m_budget->release(m_reserved);
    m_reserved = 0;
}

bool HttpRequestParser::isReadingBody() const
{
    return m_headerChecked && !d->parser->is_done();
}

void HttpRequestParser::restart()
{
    releaseReservation();
    d->parser.emplace();
    d->parser->eager(false);
    m_headerLimit = qMin(headerLimit, qMax<qint64>(m_maxRequestSize, 1024));
    d->parser->header_limit(static_cast<std::uint32_t>(m_headerLimit));
    m_headerBytes = 0;
    // The limit that applies depends on the content type, known only once the
    // header is read; until then the larger one keeps Beast from refusing a
    // body the smaller limit would not cover. checkHeader() narrows it.
    d->parser->body_limit(static_cast<std::uint64_t>(qMax(m_maxRequestSize, m_maxMultiPartSize)));
    m_started = false;
    m_headerChecked = false;
    m_continueSent = false;
    m_errorStatus = 0;
}

HttpRequestParser::State HttpRequestParser::fail(int status)
{
    m_errorStatus = status;
    return State::Failed;
}

HttpRequestParser::State HttpRequestParser::feed(QByteArray &buffer)
{
    if (m_errorStatus != 0)
        return State::Failed;
    // Blank lines between requests are tolerated (RFC 9112, 2.2).
    if (!m_started) {
        qsizetype skip = 0;
        while (skip < buffer.size() && (buffer.at(skip) == '\r' || buffer.at(skip) == '\n'))
            ++skip;
        buffer.remove(0, skip);
    }
    while (!buffer.isEmpty() && !d->parser->is_done()) {
        boost::beast::error_code ec;
        const std::size_t used = d->parser->put(
                boost::asio::const_buffer(buffer.constData(), static_cast<std::size_t>(buffer.size())), ec);
        const bool inHeader = !d->parser->is_header_done() || !m_headerChecked;
        if (used > 0) {
            m_started = true;
            buffer.remove(0, static_cast<qsizetype>(used));
        }
        // Beast applies its header limit to each call, consuming whole fields
        // as they come, so a header sent in many small fields would never
        // reach it: the header block is counted here as a whole.
        if (inHeader && ec != http::error::header_limit) {
            m_headerBytes += static_cast<qint64>(used);
            const qint64 pending = d->parser->is_header_done() ? 0 : buffer.size();
            if (m_headerBytes + pending > m_headerLimit)
                ec = http::error::header_limit;
        }
        if (ec == http::error::need_more) {
            if (!buffer.isEmpty())
                m_started = true;
            // Beast waits for a whole chunk line or trailer block, however
            // long; past the limit it can only be an attack or a fault.
            if (used == 0 && m_headerChecked && buffer.size() > lineLimit)
                return fail(400);
            break;
        }
        if (ec == http::error::header_limit)
            return fail(m_headerLimit < headerLimit ? 413 : 431);
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
            return fail(413);
        if (ec)
            return fail(400);
        if (d->parser->is_header_done() && !m_headerChecked) {
            m_headerChecked = true;
            if (!checkHeader())
                return State::Failed;
        }
        if (m_headerChecked && d->parser->chunked()) {
            const qint64 body = static_cast<qint64>(d->parser->get().body().size());
            if (body > m_reserved && !reserve(qMin(body + reserveStep, m_bodyLimit)))
                return fail(503);
        }
        if (used == 0 && !d->parser->is_done())
            break;
    }
    if (d->parser->is_header_done() && !m_headerChecked) {
        m_headerChecked = true;
        if (!checkHeader())
            return State::Failed;
    }
    if (d->parser->is_done())
        return State::Complete;
    if (d->parser->is_header_done() && !m_continueSent) {
        const auto &message = d->parser->get();
        const auto expect = message[http::field::expect];
        if (message.version() >= 11 && boost::beast::iequals(expect, "100-continue")) {
            m_continueSent = true;
            return State::ContinueExpected;
        }
    }
    return State::NeedMore;
}

bool HttpRequestParser::checkHeader()
{
    const auto &message = d->parser->get();
    // A method nobody implements is not ours to route (RFC 9110, 9.1); Beast
    // knows many more (WebDAV and others), which are not implemented either.
    switch (message.method()) {
    case http::verb::get:
    case http::verb::head:
    case http::verb::post:
    case http::verb::put:
    case http::verb::delete_:
    case http::verb::options:
    case http::verb::trace:
    case http::verb::connect:
    case http::verb::patch:
        break;
    default:
        fail(501);
        return false;
    }
    // An HTTP/1.1 request names its host exactly once (RFC 9112, 3.2).
    if (message.version() >= 11 && message.count(http::field::host) != 1) {
        fail(400);
        return false;
    }
    const auto encoding = message.find(http::field::transfer_encoding);
    if (encoding != message.end()) {
        // Beast takes a coding list that does not end in "chunked" as no body
        // at all, which would let the rest be read as another request.
        if (!d->parser->chunked()) {
            fail(400);
            return false;
        }
        for (const auto &coding : http::token_list { encoding->value() }) {
            if (!boost::beast::iequals(coding, "chunked")) {
                fail(501);
                return false;
            }
        }
    }
    const auto type = message[http::field::content_type];
    const QByteArrayView contentType(type.data(), static_cast<qsizetype>(type.size()));
    const bool multipart = HttpHeaderText::startsWithIgnoringCase(contentType.trimmed(), "multipart/form-data");
    const qint64 limit = multipart ? m_maxMultiPartSize : m_maxRequestSize;
    const auto length = d->parser->content_length();
    if (length && *length > static_cast<std::uint64_t>(limit)) {
        fail(413);
        return false;
    }
    m_bodyLimit = limit;
    if (length && !reserve(static_cast<qint64>(*length))) {
        fail(503);
        return false;
    }
    // Nothing of the body has been read yet (the parser stops after the
    // header), so the limit applies to the whole body, chunked or not.
    d->parser->body_limit(static_cast<std::uint64_t>(limit));
    return true;
}

HttpRequest HttpRequestParser::takeRequest(const QHostAddress &peerAddress, qint64 *reservedBytes)
{
    const auto &message = d->parser->get();
    QMultiMap<QByteArray, QByteArray> headers;
    // Inserted back to front: the map gives the most recently inserted value
    // of a name first, and getHeader() is to give the first one sent.
    for (auto it = message.end(); it != message.begin();) {
        --it;
        headers.insert(lowerCaseName(*it), bytes(it->value()));
    }
    const QByteArray version = message.version() == 10 ? QByteArrayLiteral("HTTP/1.0") : QByteArrayLiteral("HTTP/1.1");
    HttpRequest request(HttpRequest::Parsed::Headers, methodName(message), bytes(message.target()), version,
                        std::move(headers), bytes(message.body()), d->parser->keep_alive(), peerAddress);
    if (reservedBytes) {
        *reservedBytes = m_reserved;
        m_reserved = 0; // the caller's now
    }
    restart();
    return request;
}
