// The listener's connection model against real clients on the loopback
// interface: slow and idle clients hold no request thread, the time limits
// cover a whole request head and a body's rate, peers and bodies have their
// caps, and long chunk lines and absolute-form targets get their answers.

#include "httptestclient.h"
#include "loopbacklistener.h"

#include "http/httpconnectionhandlerpool.h"
#include "http/httplistener.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httprequestparser.h"
#include "http/httpresponse.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace HttpTest;

namespace {

class TestHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest &request, HttpResponse &response) override
    {
        const QByteArray path = request.getPath();
        if (path == "/echo") {
            QByteArray text = "path=" + request.getPath() + "\n";
            for (auto it = request.getParameterMap().cbegin(); it != request.getParameterMap().cend(); ++it)
                text += "param " + it.key() + "=" + it.value() + "\n";
            text += "body=" + request.getBody();
            response.write(text, true);
        } else if (path == "/sleep") {
            QThread::msleep(static_cast<unsigned long>(request.getParameter("ms").toInt()));
            response.write("slept", true);
        } else if (path == "/big") {
            // Far more than the reply queue holds, in parts that share one
            // array as a page's do.
            const QByteArray bytes(8 * 1024 * 1024, 'p');
            for (qsizetype offset = 0; offset < bytes.size(); offset += 100000) {
                if (!response.writeRange(bytes, offset, qMin<qsizetype>(100000, bytes.size() - offset)))
                    return;
            }
            response.write(QByteArray(), true);
        } else {
            response.write("ok", true);
        }
    }
};

QByteArray multipartHead(qint64 length)
{
    return "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
            + QByteArray::number(length) + "\r\n\r\n";
}

// Reads a reply while sending more of a request in pieces, as a slow client
// would; stops sending once an answer comes.
Reply readWhileSending(Client &client, const QByteArray &piece, int everyMs, int forMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < forMs) {
        if (client.socket().state() != QAbstractSocket::ConnectedState || client.socket().bytesAvailable() > 0
            || client.socket().waitForReadyRead(everyMs))
            return client.read();
        client.send(piece);
    }
    Reply none;
    none.error = "no answer while sending";
    return none;
}

// The answer to a request begun with head and read by readReply, timed from
// before the client connects.
struct TimedReply
{
    Reply reply;
    qint64 elapsedMs = 0;
};

template<typename ReadReply> TimedReply timedRequest(quint16 port, const QByteArray &head, ReadReply readReply)
{
    QElapsedTimer timer;
    timer.start();
    Client client;
    client.connectTo(port);
    client.send(head);
    TimedReply result;
    result.reply = readReply(client);
    result.elapsedMs = timer.elapsed();
    return result;
}

// count clients connected to port, each having sent bytes.
std::vector<std::unique_ptr<Client>> clientsSending(quint16 port, int count, const QByteArray &bytes)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<Client>());
        clients.back()->connectTo(port);
        clients.back()->send(bytes);
    }
    return clients;
}

} // namespace

class TestHttpConnections : public QObject
{
    Q_OBJECT

private slots:
    // A head sent a line at a time still has to end within the read time
    // out, counted from its first byte.
    void slowHeadHasOneDeadline()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.readTimeout = 600;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const TimedReply answer = onClientThread([&] {
            return timedRequest(port, "GET /echo HTTP/1.1\r\n",
                                [](Client &client) { return readWhileSending(client, "X-Slow: 1\r\n", 150, 4000); });
        });
        QCOMPARE(answer.reply.status, 408);
        QVERIFY2(answer.elapsedMs < 2000, QByteArray::number(answer.elapsedMs).constData());
    }

    // A body that trickles in below the minimum rate is given up.
    void slowBodyIsGivenUp()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.readTimeout = 500;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const TimedReply answer = onClientThread([&] {
            return timedRequest(port, multipartHead(4000), [](Client &client) {
                return readWhileSending(client, QByteArray(10, 'b'), 100, 5000);
            });
        });
        QCOMPARE(answer.reply.status, 408);
        QVERIFY2(answer.elapsedMs < 2500, QByteArray::number(answer.elapsedMs).constData());
    }

    // Connections that are silent or send slowly hold no request thread:
    // with far more of them than "maxThreads", a real client is answered at
    // once.
    void slowClientsLockNoOneOut()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.maxThreads = 2;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            Reply real;
            qint64 realMs = 0;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            std::vector<std::unique_ptr<Client>> slow;
            for (int i = 0; i < 40; ++i) {
                slow.push_back(std::make_unique<Client>());
                slow.back()->connectTo(port);
                if (i % 2 == 0)
                    slow.back()->send("GET /echo HTTP/1.1\r\nHost: x\r\n");
            }
            QThread::msleep(100);
            QElapsedTimer timer;
            timer.start();
            Client real;
            real.connectTo(port);
            result.real = real.request(get("/echo"));
            result.realMs = timer.elapsed();
            return result;
        });
        QCOMPARE(outcome.real.status, 200);
        QVERIFY2(outcome.realMs < 1000, QByteArray::number(outcome.realMs).constData());
        QVERIFY(listener.pool()->handlerCount() <= 2);
    }

    // At most "maxThreads" requests run at once; one more waits for a free
    // thread instead of being refused.
    void requestsBeyondMaxThreadsWait()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.maxThreads = 2;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            QList<Reply> replies;
            qint64 elapsedMs = 0;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            QElapsedTimer timer;
            timer.start();
            const std::vector<std::unique_ptr<Client>> clients = clientsSending(port, 3, get("/sleep?ms=600"));
            for (auto &client : clients)
                result.replies.append(client->read());
            result.elapsedMs = timer.elapsed();
            return result;
        });
        for (const Reply &reply : outcome.replies)
            QVERIFY2(reply.ok && reply.body == "slept", reply.error.constData());
        QVERIFY2(outcome.elapsedMs >= 1100 && outcome.elapsedMs < 3000,
                 QByteArray::number(outcome.elapsedMs).constData());
        QVERIFY(listener.pool()->handlerCount() <= 2);
    }

    // Request threads of a burst end once idle; the minimum stays.
    void idleHandlersEnd()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.minThreads = 1;
        settings.maxThreads = 6;
        settings.cleanupInterval = 200;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const int served = onClientThread([&] {
            const std::vector<std::unique_ptr<Client>> clients = clientsSending(port, 6, get("/sleep?ms=300"));
            int count = 0;
            for (auto &client : clients)
                count += client->read().status == 200 ? 1 : 0;
            return count;
        });
        QCOMPARE(served, 6);
        QCOMPARE(listener.pool()->handlerCount(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(listener.pool()->handlerCount(), 1, 3000);
    }

    // A client that reads nothing of a large reply is given up after the
    // time out, and its request thread serves others again.
    void clientThatReadsNothingIsGivenUp()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.maxThreads = 1;
        settings.readTimeout = 500;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const Reply reply = onClientThread([&] {
            Client stalled;
            stalled.connectTo(port);
            stalled.socket().setReadBufferSize(4096);
            stalled.send(get("/big"));
            QThread::msleep(200);
            Client next;
            next.connectTo(port);
            next.send(get("/echo"));
            return next.read();
        });
        QCOMPARE(reply.status, 200);
    }

    // One peer address gets at most so many connections; another is served.
    void connectionsPerPeerAreCapped()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.readTimeout = 10000;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            int connected = 0;
            Reply refused;
            Reply other;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            std::vector<std::unique_ptr<Client>> clients;
            for (int i = 0; i < HttpConnectionHandlerPool::maxConnectionsPerPeer; ++i) {
                clients.push_back(std::make_unique<Client>());
                result.connected += clients.back()->connectTo(port) ? 1 : 0;
            }
            QThread::msleep(300);
            Client extra;
            extra.connectTo(port);
            result.refused = extra.read();
            Client other;
            if (other.connectFrom(QHostAddress(QStringLiteral("127.0.0.2")), port))
                result.other = other.request(get("/echo"));
            return result;
        });
        QCOMPARE(outcome.connected, HttpConnectionHandlerPool::maxConnectionsPerPeer);
        QCOMPARE(outcome.refused.status, 503);
        QCOMPARE(outcome.other.status, 200);
    }

    // A body other than multipart may be as large as "maxRequestSize" says
    // (a reading app's sync of a large library), up to what the process
    // holds; over the limit it is refused before it is read.
    void bodyLimitIsTheSetting_data()
    {
        QTest::addColumn<qint64>("maxRequestSize");
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<int>("status");
        QTest::newRow("between 4 MiB and the setting") << qint64(32000000) << qint64(6 * 1024 * 1024) << 200;
        QTest::newRow("the setting itself") << qint64(7000000) << qint64(7000000) << 200;
        QTest::newRow("over the setting") << qint64(32000000) << qint64(32000001) << 413;
        QTest::newRow("a setting over what a body may hold")
                << qint64(1000000000) << HttpRequestParser::largestBody + 1 << 413;
    }
    void bodyLimitIsTheSetting()
    {
        QFETCH(qint64, maxRequestSize);
        QFETCH(qint64, bodySize);
        QFETCH(int, status);
        HttpListenerSettings settings = loopbackSettings();
        settings.maxRequestSize = maxRequestSize;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const QByteArray head
                = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(bodySize) + "\r\n\r\n";
        const Reply reply = onClientThread([&] {
            Client client;
            client.connectTo(port);
            // A refused body is not sent at all: the answer comes on the head.
            if (status != 200)
                return client.request(head);
            return client.request(head + QByteArray(bodySize, 's'));
        });
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(reply.body.count('s'), bodySize);
    }

    // All bodies share one budget: a body that would pass it is refused at
    // once instead of being read.
    void bodiesHaveLimitsAndOneBudget()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.maxRequestSize = 32000000;
        settings.maxMultiPartSize = 32000000;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            Reply large;
            Reply third;
            bool firstTwoWaiting = false;
            Reply afterwards;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            Client large;
            large.connectTo(port);
            large.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 32000001\r\n\r\n");
            result.large = large.read();
            std::vector<std::unique_ptr<Client>> uploads = clientsSending(port, 2, multipartHead(30000000) + "--b\r\n");
            QThread::msleep(100);
            Client third;
            third.connectTo(port);
            third.send(multipartHead(30000000) + "--b\r\n");
            result.third = third.read();
            result.firstTwoWaiting = uploads[0]->socket().bytesAvailable() == 0
                    && uploads[1]->socket().bytesAvailable() == 0 && !uploads[0]->socket().waitForReadyRead(100);
            // Once the uploads are gone, their share is free again.
            uploads.clear();
            QThread::msleep(300);
            Client later;
            later.connectTo(port);
            later.send(multipartHead(30000000));
            later.socket().waitForReadyRead(300);
            result.afterwards.status = later.socket().bytesAvailable() > 0 ? later.read().status : 0;
            return result;
        });
        QCOMPARE(outcome.large.status, 413);
        QCOMPARE(outcome.third.status, 503);
        QVERIFY(outcome.firstTwoWaiting);
        QCOMPARE(outcome.afterwards.status, 0); // still reading its body
    }

    // A chunk extension or trailer far beyond any real one is refused at
    // once rather than waited for until the time out.
    void longChunkLinesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("request");
        const QByteArray head = "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("extension") << head + "1;ext=" + QByteArray(200 * 1024, 'e');
        QTest::newRow("trailer") << head + "1\r\na\r\n0\r\nX-Trailer: " + QByteArray(200 * 1024, 't');
    }

    void longChunkLinesAreRefusedAtOnce()
    {
        QFETCH(QByteArray, request);
        HttpListenerSettings settings = loopbackSettings();
        settings.readTimeout = 10000;
        TestHandler handler;
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        const TimedReply answer = onClientThread(
                [&] { return timedRequest(port, request, [](Client &client) { return client.read(); }); });
        QCOMPARE(answer.reply.status, 400);
        QVERIFY2(answer.elapsedMs < 2000, QByteArray::number(answer.elapsedMs).constData());
    }

    // A reply far larger than the queue and the socket buffers arrives whole
    // over TLS too, where every byte passes through the socket's encryption.
    void largeReplyOverTls()
    {
        if (const char *reason = tlsUnavailable())
            QSKIP(reason);
        QTemporaryDir dir;
        QVERIFY(makeSelfSignedCertificate(dir));
        TestHandler handler;
        HttpListener listener(loopbackTlsSettings(dir), &handler);
        QVERIFY(listener.isListening());
        const quint16 port = listener.serverPort();
        const QByteArray reply
                = onClientThread([&] { return fetchOverTls(port, get("/big", "Connection: close\r\n"), 20000); });
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.left(200).constData());
        QVERIFY(reply.endsWith("\r\n0\r\n\r\n"));
        QCOMPARE(reply.count('p'), 8 * 1024 * 1024);
    }

    // "GET http://host/path" is the same request as "GET /path".
    void absoluteFormTarget_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("path and query") << QByteArray("http://127.0.0.1:8080/echo?a=1")
                                        << QByteArray("path=/echo\nparam a=1\nbody=");
        QTest::newRow("upper-case scheme") << QByteArray("HTTP://example/echo") << QByteArray("path=/echo\nbody=");
        QTest::newRow("no path") << QByteArray("http://example") << QByteArray("ok");
        QTest::newRow("origin form") << QByteArray("/echo") << QByteArray("path=/echo\nbody=");
    }

    void absoluteFormTarget()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        TestHandler handler;
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        const Reply reply = requestOnce(port, get(target));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, body);
    }
};

QTEST_GUILESS_MAIN(TestHttpConnections)
#include "tst_httpconnections.moc"
