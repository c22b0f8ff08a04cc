// The kit against a real client on the loopback interface: framing of
// replies, keep-alive and pipelining, refused requests, limits, time-outs and
// the handler pool's bound.

#include "httptestclient.h"
#include "loopbacklistener.h"

#include "http/httplistener.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"

#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace HttpTest;

namespace {

// Tests an HTTP server by running a listener in-process and talking to it with a socket client, so
// the bytes on the wire are checked rather than internal calls. The handler picks one reply shape
// by request path, and a test selects the shape through the target it requests. The fixture builds
// a new handler and listener around each test run, while tests that need other limits or time-outs
// build their own pair locally. Client work is mostly handed to onClientThread as a lambda that
// only gathers replies. The checks follow outside it, because QVERIFY and QCOMPARE leave the
// enclosing function with a plain return on failure.
class TestHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest &request, HttpResponse &response) override
    {
        const QByteArray path = request.getPath();
        // Echoes what the parser made of the request as plain lines, so a test can look for one
        // exact line such as "param n=1\n". The body comes last and without a newline, which lets
        // tests compare it with endsWith.
        if (path == "/echo") {
            QByteArray text = "method=" + request.getMethod() + "\npath=" + request.getPath() + "\n";
            for (auto it = request.getParameterMap().cbegin(); it != request.getParameterMap().cend(); ++it)
                text += "param " + it.key() + "=" + it.value() + "\n";
            text += "x-test=" + request.getHeader("X-TEST") + "\nbody=" + request.getBody();
            response.write(text, true);
        } else if (path == "/length") {
            response.write("whole body", true);
        } else if (path == "/chunks") {
            response.write("one,");
            response.write(QByteArray()); // an empty part must not end the body
            response.write("two,");
            response.write("three"); // left open: the kit ends it
        } else if (path == "/selfchunked") {
            // The handler announces chunked itself and still writes plain text. The framing test
            // expects "alphabeta" back, so the parts must be framed exactly once.
            response.setHeader("Transfer-Encoding", "chunked");
            response.write("alpha");
            response.write("beta");
            response.write(QByteArray(), true);
        } else if (path == "/open") {
            // Sets a status and writes nothing, which leaves the kit to finish an empty reply.
            // Anything but status=204, including a missing parameter, gives 200.
            response.setStatus(204 == request.getParameter("status").toInt() ? 204 : 200);
        } else if (path == "/sleep") {
            // A missing or non-numeric ms converts to 0, so the handler then answers without
            // delay.
            QThread::msleep(static_cast<unsigned long>(request.getParameter("ms").toInt()));
            response.write("slept", true);
        } else if (path == "/redirect") {
            response.redirect("/target");
        } else if (path == "/inject") {
            // The value carries a line break followed by what would be a header line of its own.
            // headerInjectionAndOverlongBody() checks that no set-cookie header reaches the
            // client.
            response.setHeader("X-Value", "a\r\nSet-Cookie: evil=1");
            response.write("ok", true);
        } else if (path == "/toolong") {
            // Announces 3 bytes and then writes 6, so only "abc" fits the promised length.
            response.setHeader("Content-Length", 3);
            response.write("abcdef", true);
        } else {
            response.setStatus(404, "not found");
            response.write("404 not found", true);
        }
    }
};

} // namespace

// Each private slot is a test run by Qt Test, except init() and cleanup(), which frame every run,
// and the _data() slots, which supply rows to the test of the same name.
class TestHttpKit : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again for each data row, so no connection or listener
    // state carries over from one row to the next. A failed check here makes Qt Test skip the test
    // body.
    void init()
    {
        // The handler comes first because the listener is given a raw pointer to it and does not
        // own it.
        m_handler = std::make_unique<TestHandler>();
        m_listener = std::make_unique<HttpListener>(loopbackSettings(), m_handler.get());
        QVERIFY2(m_listener->isListening(), qPrintable(m_listener->errorString()));
        // The port is read back from the running listener, so it has to be fetched again each time
        // a listener is created.
        m_port = m_listener->serverPort();
    }

    void cleanup()
    {
        // Reverse order of init(): the listener goes while the handler it points to still exists.
        m_listener.reset();
        m_handler.reset();
    }

    void framing_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QByteArray>("body");
        // A reply written in a single call marked as last is expected with a content-length, since
        // its size is known before anything is sent.
        QTest::newRow("single last part has a length") << QByteArray("/length") << false << QByteArray("whole body");
        QTest::newRow("parts are chunked, left open is ended") << QByteArray("/chunks") << true << QByteArray("one,two,three");
        QTest::newRow("handler's own chunked header") << QByteArray("/selfchunked") << true << QByteArray("alphabeta");
        // An empty reply must still be framed: it is expected with "content-length: 0" rather than
        // with no length, so the client knows at once that it is complete.
        QTest::newRow("nothing written") << QByteArray("/open") << false << QByteArray();
    }

    void framing()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, body);
        // A local copy lets the lambdas in these tests capture a plain value instead of reaching
        // the member through this.
        const quint16 port = m_port;
        const Reply reply = requestOnce(port, get(target));
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.chunked, chunked);
        QCOMPARE(reply.body, body);
        // Exactly one way of framing may appear. "/length" must announce 10, the size of "whole
        // body", while a chunked reply must carry no length at all.
        if (!chunked)
            QCOMPARE(reply.header("content-length"), QByteArray::number(body.size()));
        else
            QVERIFY(!reply.headers.contains("content-length"));
    }

    // Many requests on one connection, sent one by one and pipelined in one
    // write; replies come in order and the connection stays open.
    void keepAliveAndPipelining()
    {
        const quint16 port = m_port;
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> list;
            Client client;
            client.connectTo(port);
            list.append(client.request(get("/length")));
            list.append(client.request(get("/chunks")));
            // Three requests leave in one send, so three reads must follow before the next
            // request. With fewer, later replies would be matched to the wrong request.
            client.send(get("/echo?n=1") + get("/echo?n=2") + get("/length"));
            list.append(client.read());
            list.append(client.read());
            list.append(client.read());
            // HTTP/1.0 asks for keep-alive explicitly and gets it.
            list.append(client.request("GET /length HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
            // Has to be the last request on this connection, as the server is expected to close
            // after answering it.
            list.append(client.request(get("/length", "Connection: close\r\n")));
            Reply closed;
            closed.ok = client.waitForClose();
            list.append(closed);
            return list;
        });
        QCOMPARE(replies.size(), 8);
        // Entries 0 to 6 are real replies. Entry 7 only carries the result of waitForClose() in
        // its ok field and has no status to check.
        for (const Reply &reply : replies.mid(0, 7))
            QVERIFY2(reply.ok && reply.status == 200, reply.error.constData());
        QVERIFY(replies.at(2).body.contains("param n=1"));
        QVERIFY(replies.at(3).body.contains("param n=2"));
        QCOMPARE(replies.at(4).body, QByteArray("whole body"));
        QCOMPARE(replies.at(5).header("connection").toLower(), QByteArray("keep-alive"));
        QCOMPARE(replies.at(6).header("connection").toLower(), QByteArray("close"));
        QVERIFY2(replies.at(7).ok, "the server keeps a connection the client asked to close");
    }

    // HTTP/1.0 knows no chunks: the body ends with the connection.
    void http10GetsBodyUntilClose()
    {
        const quint16 port = m_port;
        const Reply reply = requestOnce(port, "GET /chunks HTTP/1.0\r\n\r\n");
        QVERIFY2(reply.ok, reply.error.constData());
        QVERIFY(!reply.chunked);
        QCOMPARE(reply.body, QByteArray("one,two,three"));
    }

    // Covers replies that must not have a body: two HEAD requests and a 204. They share one
    // connection with a normal request, so a stray body byte would show up as garbage at the start
    // of the next reply.
    void headAndBodylessStatus()
    {
        const quint16 port = m_port;
        const QList<Reply> replies = onClientThread([&] {
            Client client;
            client.connectTo(port);
            QList<Reply> list;
            // The true is passed for the HEAD requests only: their headers may describe a body,
            // yet none follows, so waiting for one would hang or swallow the next reply.
            list.append(client.request("HEAD /length HTTP/1.1\r\nHost: x\r\n\r\n", true));
            list.append(client.request("HEAD /chunks HTTP/1.1\r\nHost: x\r\n\r\n", true));
            list.append(client.request(get("/open?status=204")));
            // Nothing of the bodies may precede this reply.
            list.append(client.request(get("/length")));
            return list;
        });
        QCOMPARE(replies.size(), 4);
        for (const Reply &reply : replies)
            QVERIFY2(reply.ok, reply.error.constData());
        // HEAD reports the length GET would have, 10 for "whole body".
        QCOMPARE(replies.at(0).header("content-length"), QByteArray("10"));
        QCOMPARE(replies.at(2).status, 204);
        QVERIFY(!replies.at(2).headers.contains("transfer-encoding"));
        QCOMPARE(replies.at(3).body, QByteArray("whole body"));
    }

    // Sends one request that exercises path decoding, query and form parameters and header lookup
    // together, then reads the parsed result from the echo.
    void requestParts()
    {
        const quint16 port = m_port;
        const QByteArray form = "a=1&b=x+y%21";
        // "%63" is the letter c, so the path must decode to "/echo" before the handler compares
        // it. The header is sent as "x-TeSt" and looked up as "X-TEST", which passes only if names
        // are matched without regard to case.
        const Reply reply = requestOnce(port,
                                        "POST /e%63ho?q=%C3%A9t%C3%A9+1&flag HTTP/1.1\r\nHost: x\r\nx-TeSt: Value\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        QVERIFY2(reply.ok, reply.error.constData());
        QVERIFY(reply.body.contains("method=POST\n"));
        QVERIFY(reply.body.contains("path=/echo\n"));
        // The percent escapes become raw UTF-8 bytes and the plus a blank. In this literal a hex
        // escape takes in every hex digit that follows, and it ends properly here only because "t"
        // and the blank are not hex digits.
        QVERIFY(reply.body.contains("param q=\xc3\xa9t\xc3\xa9 1\n"));
        // A parameter without an equals sign is kept, with an empty value.
        QVERIFY(reply.body.contains("param flag=\n"));
        QVERIFY(reply.body.contains("param a=1\n"));
        // Form fields land in the same map as query parameters and are decoded alike: "x+y%21"
        // becomes "x y!".
        QVERIFY(reply.body.contains("param b=x y!\n"));
        QVERIFY(reply.body.contains("x-test=Value\n"));
        // Decoding the form must leave the body as it was sent, with its plus and "%21" intact.
        QVERIFY(reply.body.endsWith("body=" + form));
    }

    void chunkedRequestBodyAndContinue()
    {
        const quint16 port = m_port;
        const QList<Reply> replies = onClientThread([&] {
            Client client;
            client.connectTo(port);
            QList<Reply> list;
            // Chunks of 4 and 5 bytes, "Wiki" and "pedia", join to "Wikipedia". The ";ext=1" after
            // the second size is a chunk extension and must not disturb the parsing of the size.
            list.append(client.request("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\n\r\n"));
            // Only the header goes out here. The reply read is the interim 100, and the 4 body
            // bytes are sent after it. The real answer needs a separate read.
            list.append(client.request("POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
            client.send("data");
            list.append(client.read());
            return list;
        });
        QCOMPARE(replies.size(), 3);
        QVERIFY2(replies.at(0).ok, replies.at(0).error.constData());
        QVERIFY(replies.at(0).body.endsWith("body=Wikipedia"));
        QCOMPARE(replies.at(1).status, 100);
        QVERIFY(replies.at(2).body.endsWith("body=data"));
    }

    // Rows of raw requests with the status each must get. The 413 rows depend on the limits set by
    // loopbackSettings(), so changing those means changing the sizes here.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // The conflicting length and transfer coding are tried in both orders, so that the refusal
        // cannot depend on which header is parsed first.
        QTest::newRow("length then chunked")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
        QTest::newRow("chunked then length")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n0\r\n\r\n") << 400;
        QTest::newRow("chunked not last")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n") << 400;
        // Gets 501 rather than 400: the request is well formed, but it uses a coding the server
        // does not implement.
        QTest::newRow("unknown coding") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n") << 501;
        QTest::newRow("blank in header name") << QByteArray("GET /echo HTTP/1.1\r\nHost: x\r\nContent Length: 4\r\n\r\n") << 400;
        QTest::newRow("blank before colon") << QByteArray("GET /echo HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
        QTest::newRow("two different lengths")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << 400;
        QTest::newRow("bad request line") << QByteArray("GARBAGE\r\n\r\n") << 400;
        QTest::newRow("bad version") << QByteArray("GET / HTTP/9\r\n\r\n") << 400;
        QTest::newRow("bad chunk size")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n") << 400;
        // No body follows, so the refusal has to come from the announced length alone. A server
        // that waited for the 1001 bytes would not answer this client with 413.
        QTest::newRow("body over the limit") << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n") << 413;
        // Nothing announces the total here, so the limit must be applied to the chunks. The size
        // "3e9" is hexadecimal for 1001 and matches the bytes sent.
        QTest::newRow("chunked body over the limit")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n" + QByteArray(1001, 'a') + "\r\n0\r\n\r\n")
            << 413;
        QTest::newRow("multipart over its limit")
            << QByteArray("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 5001\r\n\r\n")
            << 413;
        // With a request limit below the header limit the header counts
        // against the request limit.
        QTest::newRow("header over the request limit")
            << QByteArray("GET /echo HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(2000, 'b') + "\r\n\r\n") << 413;
    }

    // Each refused request gets its status, the connection ends, and the
    // listener goes on serving.
    void refusedRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const quint16 port = m_port;
        struct Outcome
        {
            Reply refused;
            bool closed = false;
            Reply next;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            Client client;
            client.connectTo(port);
            result.refused = client.request(request);
            result.closed = client.waitForClose();
            // A second connection, opened after the first has ended, shows that the refusal cost
            // the listener nothing but that one client.
            Client second;
            second.connectTo(port);
            result.next = second.request(get("/length"));
            return result;
        });
        QVERIFY2(outcome.refused.ok, outcome.refused.error.constData());
        QCOMPARE(outcome.refused.status, status);
        QVERIFY(outcome.closed);
        QVERIFY(outcome.next.ok);
        QCOMPARE(outcome.next.body, QByteArray("whole body"));
    }

    void hugeHeader()
    {
        HttpListenerSettings settings = loopbackSettings();
        // Raised far above both headers sent below, so that the limits on the header itself are
        // what is hit. With the smaller request limit the answer would be 413, as in the last row
        // of refusedRequests_data().
        settings.maxRequestSize = 32000000;
        // Declared before the listener, so it is destroyed after it. The other tests with a local
        // pair rely on the same order.
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> list;
            Client client;
            client.connectTo(port);
            list.append(client.request("GET /echo HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(70000, 'b') + "\r\n\r\n"));
            Client many;
            many.connectTo(port);
            QByteArray headers;
            // The opposite shape to the first request: no line exceeds 11 bytes ("X-7999: v" and
            // its line end), but together they come to 86,890 bytes. Both shapes must end in 431.
            for (int i = 0; i < 8000; ++i)
                headers += "X-" + QByteArray::number(i) + ": v\r\n";
            list.append(many.request(get("/echo", headers)));
            return list;
        });
        QCOMPARE(replies.at(0).status, 431);
        QCOMPARE(replies.at(1).status, 431);
    }

    // Many clients at once, most of them misbehaving: each gets its own
    // answer and the well-behaved ones are served throughout.
    void mixedLoad()
    {
        HttpListenerSettings settings = loopbackSettings();
        // More than the 60 clients started below, so stalled connections cannot use up the pool
        // and keep the others waiting.
        settings.maxThreads = 64;
        // Short enough for the stalled cases to get their 408, and the silent one its close, well
        // within the 3000 ms the silent client waits.
        settings.readTimeout = 500;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Case
        {
            QByteArray request;
            int status; // 0: the server closes without a reply
        };
        // Order matters only for reading failures, as messages name a case by its index here. In
        // the case before last, the chunk says 3 bytes but 6 follow, so the expected line end is
        // missing and 400 is due.
        const QList<Case> cases = {
            { get("/length"), 200 },
            { "GET / HTTP/1.1\r\nBad Header: x\r\n\r\n", 400 },
            { "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999\r\n\r\n", 413 },
            { "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc", 408 }, // stalls
            { "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", 400 },
            { "GET /length HTTP/1.1\r\nHost: x\r\n", 408 }, // slow: never ends its header
            { QByteArray(), 0 }, // silent
            { get("/chunks"), 200 },
            { "GARBAGE\r\n\r\n", 400 },
            { "GET / HTTP/1.1\r\nX-Big: " + QByteArray(3000, 'h') + "\r\n\r\n", 413 },
            { "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n", 400 },
            { get("/echo?x=1"), 200 },
        };
        std::atomic<int> failures { 0 };
        QList<QByteArray> messages;
        // Guards messages, which several client threads may append to. The failure count is atomic
        // and needs no lock.
        QMutex messagesMutex;
        onClientThread([&] {
            std::vector<std::thread> threads;
            for (int t = 0; t < 60; ++t) {
                // t is captured by value because the loop goes on changing it while the threads
                // run. The rest is captured by reference, which holds only because every thread is
                // joined before the lambda returns.
                threads.emplace_back([&, t] {
                    // 60 threads over 12 cases run each case five times: threads 6, 18, 30, 42 and
                    // 54 are the silent ones.
                    const Case &c = cases.at(t % cases.size());
                    Client client;
                    if (!client.connectTo(port)) {
                        ++failures;
                        return;
                    }
                    if (!c.request.isEmpty())
                        client.send(c.request);
                    if (c.status == 0) {
                        if (!client.waitForClose(3000))
                            ++failures;
                        return;
                    }
                    const Reply reply = client.read();
                    if (!reply.ok || reply.status != c.status) {
                        ++failures;
                        QMutexLocker locker(&messagesMutex);
                        messages.append("case " + QByteArray::number(t % cases.size()) + ": " + QByteArray::number(reply.status) + " "
                                        + reply.error);
                    }
                });
            }
            for (std::thread &thread : threads)
                thread.join();
            return 0;
        });
        // The count decides, not the messages: a failed connect or a silent connection left open
        // adds to the count without leaving any text.
        QVERIFY2(failures.load() == 0, messages.join("; ").constData());
    }

    void tls()
    {
        // A non-null reason means TLS cannot be tested here, so the test is skipped rather than
        // failed.
        if (const char *reason = tlsUnavailable())
            QSKIP(reason);
        QTemporaryDir dir;
        QVERIFY(makeSelfSignedCertificate(dir));

        // Files named relative to the settings file's folder.
        QSettings ini(dir.filePath("server.ini"), QSettings::IniFormat);
        // The group is left open on purpose of use: the listener gets this same object, so its key
        // lookups resolve inside "listener".
        ini.beginGroup(QStringLiteral("listener"));
        ini.setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        // Port 0 lets the system pick a free port, which also allows the second listener below to
        // be set up while the first is still alive.
        ini.setValue(QStringLiteral("port"), 0);
        ini.setValue(QStringLiteral("sslKeyFile"), QStringLiteral("key.pem"));
        ini.setValue(QStringLiteral("sslCertFile"), QStringLiteral("cert.pem"));
        TestHandler handler;
        HttpListener listener(&ini, &handler);
        QVERIFY(listener.isListening());
        const quint16 port = listener.serverPort();
        // "Connection: close" gives the raw fetch a definite end. The result is unparsed bytes,
        // hence the checks on the status line at its start and on the blank line and body at its
        // end.
        const QByteArray reply = onClientThread([&] { return fetchOverTls(port, get("/length", "Connection: close\r\n")); });
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QVERIFY(reply.endsWith("\r\n\r\nwhole body"));

        // A key that cannot be read keeps the listener closed: no fallback
        // to plain HTTP.
        ini.setValue(QStringLiteral("sslKeyFile"), QStringLiteral("missing.pem"));
        HttpListener broken(&ini, &handler);
        QVERIFY(!broken.isListening());
    }

    void multipartHasItsOwnLimit()
    {
        const quint16 port = m_port;
        // 3000 bytes lie above the 1001 refused for an ordinary body and below the 5001 refused
        // for multipart. The filler has no boundary lines, yet the request must still reach the
        // handler and be answered with 200.
        const QByteArray body(3000, 'm');
        const Reply reply = onClientThread([&] {
            Client client;
            client.connectTo(port);
            return client.request("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, 200);
    }

    void headerInjectionAndOverlongBody()
    {
        const quint16 port = m_port;
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> list;
            Client client;
            client.connectTo(port);
            list.append(client.request(get("/inject")));
            list.append(client.request(get("/toolong")));
            Reply closed;
            closed.ok = client.waitForClose();
            // Collected after the close, when nothing more can arrive. Had the surplus "def" been
            // sent, it would be found here.
            closed.body = client.unreadBytes();
            list.append(closed);
            return list;
        });
        QVERIFY2(replies.at(0).ok, replies.at(0).error.constData());
        QVERIFY(!replies.at(0).headers.contains("set-cookie"));
        QCOMPARE(replies.at(1).body, QByteArray("abc"));
        // The bytes beyond the announced length are not sent as a next reply.
        QVERIFY(replies.at(2).ok);
        QCOMPARE(replies.at(2).body, QByteArray());
    }

    // Pins what redirect() puts on the wire: status 303, the target unchanged in the location
    // header, and a short fixed body.
    void redirect()
    {
        const quint16 port = m_port;
        const Reply reply = requestOnce(port, get("/redirect"));
        QCOMPARE(reply.status, 303);
        QCOMPARE(reply.header("location"), QByteArray("/target"));
        QCOMPARE(reply.body, QByteArray("Redirect"));
    }

    // Checks the time-out in three states of a connection: nothing sent, a header left unfinished,
    // and idle after a complete reply. Only the unfinished request is checked for a 408; the other
    // two are checked for a close.
    void readTimeout()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.readTimeout = 300;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        QVERIFY(listener.isListening());
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            bool silentClosed = false;
            qint64 silentMs = 0;
            Reply partial;
            bool idleAfterReplyClosed = false;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            QElapsedTimer timer;
            // Started before connecting, so the measured time includes the connect as well as the
            // server's 300 ms.
            timer.start();
            Client silent;
            silent.connectTo(port);
            result.silentClosed = silent.waitForClose(4000);
            result.silentMs = timer.elapsed();
            Client partial;
            partial.connectTo(port);
            partial.send("GET /length HTTP/1.1\r\nHost: x\r\n");
            result.partial = partial.read();
            Client idle;
            idle.connectTo(port);
            idle.request(get("/length"));
            result.idleAfterReplyClosed = idle.waitForClose(4000);
            return result;
        });
        QVERIFY(outcome.silentClosed);
        // Stricter than the 4000 ms wait above: a close after 3500 ms would satisfy silentClosed
        // but fail here.
        QVERIFY2(outcome.silentMs < 3000, QByteArray::number(outcome.silentMs).constData());
        QCOMPARE(outcome.partial.status, 408);
        QVERIFY(outcome.idleAfterReplyClosed);
    }

    // Each request on a kept connection gives it the whole idle time again,
    // counted from its reply, not from the first request.
    void idleTimeCountsFromTheLastReply()
    {
        HttpListenerSettings settings = loopbackSettings();
        // Wide margins either way: a loaded machine may take a while between
        // the server's reply and the client's reading of it.
        settings.readTimeout = 4000;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        QVERIFY(listener.isListening());
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            Reply first;
            Reply second;
            bool closed = false;
            qint64 openAfterSecondMs = 0;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            Client client;
            client.connectTo(port);
            result.first = client.request(get("/length"));
            // Uses up 2500 of the 4000 ms, so the first deadline is still 1500 ms away when the
            // second request is sent.
            QThread::msleep(2500);
            result.second = client.request(get("/length"));
            QElapsedTimer sinceSecond;
            sinceSecond.start();
            // The wait is far longer than the time-out, so a slow machine does not turn a late
            // close into a failure.
            result.closed = client.waitForClose(20000);
            result.openAfterSecondMs = sinceSecond.elapsed();
            return result;
        });
        QCOMPARE(outcome.first.status, 200);
        QCOMPARE(outcome.second.status, 200);
        QVERIFY(outcome.closed);
        // Closed on the first request's deadline, it would be ~1500 ms.
        QVERIFY2(outcome.openAfterSecondMs >= 2750, QByteArray::number(outcome.openAfterSecondMs).constData());
    }

    // A client that leaves in the middle of a long reply does not stop the
    // listener from serving others.
    void clientLeavesDuringReply()
    {
        const quint16 port = m_port;
        const Reply reply = onClientThread([&] {
            {
                // The inner scope destroys this client right after its send, while the handler is
                // due to sleep for 200 ms, so the reply is written for a peer that has gone.
                Client leaving;
                leaving.connectTo(port);
                leaving.send(get("/sleep?ms=200"));
            }
            // Twice the handler's sleep, so the write to the abandoned connection should be over
            // before the next client arrives.
            QThread::msleep(400);
            Client client;
            client.connectTo(port);
            return client.request(get("/length"));
        });
        QCOMPARE(reply.status, 200);
    }

private:
    // Declared before the listener so that implicit destruction, like cleanup(), removes the
    // listener first.
    std::unique_ptr<TestHandler> m_handler;
    std::unique_ptr<HttpListener> m_listener;
    quint16 m_port = 0;
};

// Supplies main() with a QCoreApplication and no GUI. The moc file is included after it because a
// class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestHttpKit)
#include "tst_httpkit.moc"
