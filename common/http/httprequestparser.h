#pragma once

#include "http/httprequest.h"

#include <QByteArray>
#include <QHostAddress>

#include <memory>

// Reads one request at a time from the bytes a connection received, with
// Boost.Beast's request parser underneath (kept out of this header so that
// only one translation unit pays for it).
//
// Refused with a status: malformed request lines, headers or chunks, a header
// name with a blank, both Content-Length and Transfer-Encoding, a transfer
// coding other than a final "chunked" (400; unknown codings 501), a header
// block over the header limit (431, or 413 when the request size limit is the
// smaller one) and a body over its limit (413; "multipart/form-data" bodies
// have a limit of their own).
class HttpRequestParser
{
public:
    enum class State {
        NeedMore, // give it more bytes
        ContinueExpected, // header complete and the client waits for "100 Continue"
        Complete, // takeRequest() is ready
        Failed, // errorStatus() says how to answer; the connection cannot go on
    };

    HttpRequestParser(qint64 maxRequestSize, qint64 maxMultiPartSize);
    ~HttpRequestParser();
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Consumes bytes from the front of buffer; the bytes of a following
    // (pipelined) request stay in it.
    State feed(QByteArray &buffer);

    // True once any byte of the current request has been consumed.
    bool hasStarted() const { return m_started; }
    int errorStatus() const { return m_errorStatus; }
    // After Complete: the request. The parser is then ready for the next one.
    HttpRequest takeRequest(const QHostAddress &peerAddress);

    // The largest header block accepted.
    static constexpr qint64 headerLimit = 64 * 1024;

private:
    struct Impl;
    void restart();
    State fail(int status);
    bool checkHeader();

    std::unique_ptr<Impl> d;
    qint64 m_maxRequestSize;
    qint64 m_maxMultiPartSize;
    qint64 m_headerLimit = headerLimit;
    qint64 m_headerBytes = 0;
    bool m_started = false;
    bool m_headerChecked = false;
    bool m_continueSent = false;
    int m_errorStatus = 0;
};
