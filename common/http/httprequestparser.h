#pragma once

#include "http/httprequest.h"

#include <QByteArray>
#include <QHostAddress>

#include <memory>

class HttpBodyBudget;

// Reads one request at a time from the bytes a connection received, with
// Boost.Beast's request parser underneath (kept out of this header so that
// only one translation unit pays for it).
//
// Refused with a status: malformed request lines, headers or chunks, a header
// name with a blank, both Content-Length and Transfer-Encoding, a transfer
// coding other than a final "chunked" (400; unknown codings 501), a header
// block over the header limit (431, or 413 when the request size limit is the
// smaller one), a body over its limit (413; "multipart/form-data" bodies
// have a limit of their own; others have the request size limit, at most
// largestBody), a body that does not fit the budget shared by all
// connections (503), and a chunk line or trailer longer than lineLimit (400).
class HttpRequestParser
{
public:
    enum class State {
        NeedMore, // give it more bytes
        ContinueExpected, // header complete and the client waits for "100 Continue"
        Complete, // takeRequest() is ready
        Failed, // errorStatus() says how to answer; the connection cannot go on
    };

    // budget (may be null, then bodies are only held to their limits) must
    // outlive the parser.
    HttpRequestParser(qint64 maxRequestSize, qint64 maxMultiPartSize, HttpBodyBudget *budget = nullptr);
    ~HttpRequestParser();
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Consumes bytes from the front of buffer; the bytes of a following
    // (pipelined) request stay in it.
    State feed(QByteArray &buffer);

    // True once any byte of the current request has been consumed.
    bool hasStarted() const { return m_started; }
    int errorStatus() const { return m_errorStatus; }
    // Whether the header is read and the body is being read.
    bool isReadingBody() const;
    // After Complete: the request. The parser is then ready for the next one.
    // reservedBytes receives what the request's body holds of the budget,
    // which the caller gives back once the request is served.
    HttpRequest takeRequest(const QHostAddress &peerAddress, qint64 *reservedBytes = nullptr);

    // The largest header block accepted.
    static constexpr qint64 headerLimit = 64 * 1024;
    // The largest body other than multipart, whatever maxRequestSize says:
    // a body is held whole until it is served, and a sync turns it into
    // text and lines besides, about five times its size in all. A reading
    // app's sync of a hundred thousand comics stays far below it.
    static constexpr qint64 largestBody = 64 * 1024 * 1024;
    // The longest chunk line or trailer block.
    static constexpr qint64 lineLimit = 16 * 1024;

private:
    struct Impl;
    void restart();
    State fail(int status);
    bool checkHeader();
    bool reserve(qint64 bodyBytes);
    void releaseReservation();

    std::unique_ptr<Impl> d;
    qint64 m_maxRequestSize;
    qint64 m_maxMultiPartSize;
    HttpBodyBudget *m_budget;
    qint64 m_reserved = 0;
    qint64 m_bodyLimit = 0;
    qint64 m_headerLimit = headerLimit;
    qint64 m_headerBytes = 0;
    bool m_started = false;
    bool m_headerChecked = false;
    bool m_continueSent = false;
    int m_errorStatus = 0;
};
