// Requests a handler answers on the I/O thread that read them: they are
// answered while every request thread is taken, in order with the requests
// around them on the same connection, and a reply that closes the
// connection still ends it.

#include "httptestclient.h"
#include "loopbacklistener.h"

#include "http/httplistener.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace HttpTest;

namespace {

// "/fast..." is answered where it was read, "/slow" waits on a request
// thread until the test opens the gate, anything else answers on a request
// thread at once.
class GatedHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest &request, HttpResponse &response) override
    {
        if (request.getPath() == "/slow") {
            ++m_waiting;
            m_gate.acquire();
            ++m_slowAnswered;
            response.write("slow", true);
            return;
        }
        response.write("pooled " + request.getPath() + ' ' + request.getBody(), true);
    }

    bool answerWhereRead(HttpRequest &request, HttpResponse &response) override
    {
        if (!request.getPath().startsWith("/fast"))
            return false;
        {
            QMutexLocker locker(&m_mutex);
            m_fastThreads.append(QThread::currentThread()->objectName());
        }
        response.write("fast " + request.getPath() + ' ' + request.getBody(), true);
        return true;
    }

    int waiting() const { return m_waiting.load(); }
    int slowAnswered() const { return m_slowAnswered.load(); }
    void openGate(int count) { m_gate.release(count); }
    QStringList fastThreads() const
    {
        QMutexLocker locker(&m_mutex);
        return m_fastThreads;
    }

private:
    std::atomic<int> m_waiting { 0 };
    std::atomic<int> m_slowAnswered { 0 };
    QSemaphore m_gate;
    mutable QMutex m_mutex;
    QStringList m_fastThreads;
};

// Opens the gate when it goes, so that a failed check leaves no request
// thread waiting for the listener to end.
struct GateOpener
{
    GatedHandler &handler;
    ~GateOpener() { handler.openGate(100); }
};

bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

QByteArray postFast(const QByteArray &target, const QByteArray &body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
}

} // namespace

class TestAnswerWhereRead : public QObject
{
    Q_OBJECT

private slots:
    // Every request thread waits and another request waits for one: a
    // request answered where it was read does not queue behind them.
    void answeredWhileRequestThreadsAreTaken()
    {
        HttpListenerSettings settings = loopbackSettings();
        settings.maxThreads = 2;
        GatedHandler handler;
        const GateOpener opener { handler };
        HttpListener listener(settings, &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            bool threadsTaken = false;
            Reply fast;
            int slowAnsweredBeforeFast = -1;
            QList<Reply> slow;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            std::vector<std::unique_ptr<Client>> slow;
            for (int i = 0; i < 3; ++i) {
                slow.push_back(std::make_unique<Client>());
                slow.back()->connectTo(port);
                slow.back()->send(get("/slow"));
            }
            result.threadsTaken = waitUntil([&] { return handler.waiting() == 2; });
            Client fast;
            fast.connectTo(port);
            result.fast = fast.request(get("/fast/cover"));
            result.slowAnsweredBeforeFast = handler.slowAnswered();
            handler.openGate(3);
            for (auto &client : slow)
                result.slow.append(client->read());
            return result;
        });
        QVERIFY(outcome.threadsTaken);
        QVERIFY2(outcome.fast.ok, outcome.fast.error.constData());
        QCOMPARE(outcome.fast.body, QByteArray("fast /fast/cover "));
        QCOMPARE(outcome.slowAnsweredBeforeFast, 0);
        QCOMPARE(handler.fastThreads(), QStringList { QStringLiteral("HttpConnections") });
        for (const Reply &reply : outcome.slow)
            QCOMPARE(reply.body, QByteArray("slow"));
    }

    // Requests sent in one write, some answered where read and some on a
    // request thread, are answered in the order sent, each framed alone.
    void pipelinedRequestsKeepTheirOrder()
    {
        GatedHandler handler;
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        const QList<Reply> replies = onClientThread([&] {
            Client client;
            client.connectTo(port);
            client.send(get("/fast/1") + get("/pooled/2") + get("/fast/3") + postFast("/fast/4", "body of 4")
                        + "HEAD /fast/5 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get("/fast/6") + get("/pooled/7"));
            QList<Reply> result;
            for (int i = 0; i < 7; ++i)
                result.append(client.read(i == 4));
            return result;
        });
        const QList<QByteArray> expected { "fast /fast/1 ",          "pooled /pooled/2 ", "fast /fast/3 ",
                                           "fast /fast/4 body of 4", QByteArray(),        "fast /fast/6 ",
                                           "pooled /pooled/7 " };
        QCOMPARE(replies.size(), expected.size());
        for (int i = 0; i < replies.size(); ++i) {
            QVERIFY2(replies.at(i).ok, replies.at(i).error.constData());
            QCOMPARE(replies.at(i).status, 200);
            QCOMPARE(replies.at(i).body, expected.at(i));
        }
    }

    // A client that asks to close after a request answered where it was
    // read gets that reply and nothing for what it sent after it.
    void closingReplyEndsTheConnection()
    {
        GatedHandler handler;
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            Reply first;
            Reply second;
            bool closed = false;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            Client client;
            client.connectTo(port);
            client.send(get("/fast/1", "Connection: close\r\n") + get("/fast/2"));
            result.first = client.read();
            result.second = client.read();
            result.closed = waitUntil([&] {
                client.socket().waitForReadyRead(100);
                return client.socket().state() != QAbstractSocket::ConnectedState;
            });
            return result;
        });
        QVERIFY2(outcome.first.ok, outcome.first.error.constData());
        QCOMPARE(outcome.first.body, QByteArray("fast /fast/1 "));
        QCOMPARE(outcome.first.header("connection").toLower(), QByteArray("close"));
        QVERIFY(!outcome.second.ok);
        QVERIFY(outcome.closed);
        QCOMPARE(handler.fastThreads().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAnswerWhereRead)
#include "tst_answerwhereread.moc"
