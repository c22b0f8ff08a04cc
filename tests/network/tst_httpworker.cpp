/*
 * Drives HttpWorker and HttpVersionChecker against a small local server and checks what they send,
 * store and signal. A test sets the server's status, body or delay before it calls get(), waits on
 * a signal spy, and calls wait() before it reads the results. The server lives in the test's own
 * thread, so it answers only while that thread runs an event loop, as the spy's wait() does. The
 * table of version texts needs no server and calls the comparison directly.
 */
#include "network/httpversionchecker.h"
#include "network/httpworker.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A one-route HTTP server on the loopback address, answering every request
// with the same status and body, after an optional delay.
class TestServer : public QObject
{
public:
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    QByteArray lastRequest;

    TestServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one and url() asks for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path = QStringLiteral("/version.txt")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void onRead(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so the bytes gather per socket until the blank
        // line that ends the headers.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        lastRequest = buffer;
        // The socket deletes itself on disconnect, which can happen during the delay if the client
        // gives up. The guarded pointer is then null and the answer is dropped.
        QPointer<QTcpSocket> guarded(socket);
        auto answer = [this, guarded] {
            if (!guarded)
                return;
            const QByteArray reason = status == 200 ? "OK" : "Not Found";
            guarded->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason
                           + "\r\nContent-Type: text/plain\r\n"
                             "Content-Length: "
                           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // disconnectFromHost() still sends the bytes waiting to be written before it closes.
            guarded->disconnectFromHost();
        };
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, answer);
        else
            answer();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

class TestHttpWorker : public QObject
{
    Q_OBJECT

private slots:
    void fetchesTheBody()
    {
        TestServer server;
        server.body = "published text";
        HttpWorker worker(server.url(), QStringLiteral("TestAgent/1.0"));
        QSignalSpy data(&worker, &HttpWorker::dataReady);
        QSignalSpy timedOut(&worker, &HttpWorker::timeout);
        worker.get();
        worker.get(); // already running: nothing more happens
        QVERIFY(data.wait(10000));
        QVERIFY(worker.wait(5000));
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("published text"));
        QCOMPARE(worker.getResult(), QByteArray("published text"));
        QVERIFY(worker.wasValid());
        QVERIFY(!worker.wasTimeout());
        QCOMPARE(timedOut.size(), 0);
        QVERIFY(server.lastRequest.startsWith("GET /version.txt HTTP/1.1"));
        QVERIFY(server.lastRequest.contains("\r\nUser-Agent: TestAgent/1.0\r\n"));
    }

    void errorPageStillArrives()
    {
        TestServer server;
        server.status = 404;
        server.body = "<html>not here</html>";
        HttpVersionChecker checker(server.url());
        QSignalSpy data(&checker, &HttpWorker::dataReady);
        QSignalSpy newer(&checker, &HttpVersionChecker::newVersionDetected);
        checker.get();
        QVERIFY(data.wait(10000));
        QVERIFY(checker.wait(5000));
        QCOMPARE(data.at(0).at(0).toByteArray(), server.body);
        QVERIFY(!checker.wasValid());
        // Delivers signals still queued for this thread, so that a late newVersionDetected would
        // be counted.
        QCoreApplication::processEvents();
        QCOMPARE(newer.size(), 0);
    }

    void slowServerTimesOut()
    {
        TestServer server;
        server.body = "10.9.9";
        // The delay must stay longer than HttpWorker::timeLimitMs, or the answer would arrive
        // before the time-out. The spy's 10000 ms must be longer than that limit too.
        server.delayMs = 6000;
        HttpVersionChecker checker(server.url());
        QSignalSpy data(&checker, &HttpWorker::dataReady);
        QSignalSpy timedOut(&checker, &HttpWorker::timeout);
        QSignalSpy newer(&checker, &HttpVersionChecker::newVersionDetected);
        QElapsedTimer clock;
        clock.start();
        checker.get();
        QVERIFY(timedOut.wait(10000));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(checker.wait(5000));
        QVERIFY2(elapsed >= HttpWorker::timeLimitMs, qPrintable(QString::number(elapsed)));
        QVERIFY(checker.wasTimeout());
        QCOMPARE(data.size(), 0);
        QVERIFY(checker.getResult().isEmpty());
        QCOMPARE(newer.size(), 0);
    }

    void checkerSignalsANewerVersion()
    {
        TestServer server;
        server.body = "10.5.2\n";
        HttpVersionChecker checker(server.url());
        QSignalSpy newer(&checker, &HttpVersionChecker::newVersionDetected);
        checker.get();
        QVERIFY(newer.wait(10000));
        QCOMPARE(newer.size(), 1);
        QVERIFY(checker.wait(5000));
        QVERIFY(server.lastRequest.contains("User-Agent: " + HttpVersionChecker::userAgentText().toUtf8()));
        // The body above and the rows of versionTexts_data() are chosen around 10.5.1, so they
        // have to change together with the program's version.
        QVERIFY(HttpVersionChecker::userAgentText().endsWith("/10.5.1"));
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("newer");
        QTest::newRow("next patch") << "10.5.2\n" << true;
        QTest::newRow("same") << "10.5.1" << false;
        QTest::newRow("older") << "10.5.0" << false;
        // Compared as text, "10.10.0" would come before "10.5.1" because '1' sorts before '5';
        // compared by number, 10 is greater than 5.
        QTest::newRow("numeric, not textual") << "10.10.0" << true;
        QTest::newRow("spaces around") << "  10.6.0 \r\n" << true;
        // From here on the text is not exactly three plain numbers, so it never counts as newer,
        // even where its digits are higher than 10.5.1.
        QTest::newRow("two segments") << "10.6" << false;
        QTest::newRow("four segments") << "10.6.0.1" << false;
        QTest::newRow("prefix") << "v10.6.0" << false;
        QTest::newRow("suffix") << "10.6.0-beta" << false;
        QTest::newRow("html") << "<html>10.6.0</html>" << false;
        QTest::newRow("empty") << "" << false;
    }

    void versionTexts()
    {
        QFETCH(QString, published);
        QFETCH(bool, newer);
        // get() is not called here, so nothing has to listen at this address.
        HttpVersionChecker checker(QStringLiteral("http://127.0.0.1:1/unused"));
        QSignalSpy detected(&checker, &HttpVersionChecker::newVersionDetected);
        QCOMPARE(checker.checkNewVersion(published), newer);
        QCOMPARE(detected.size(), newer ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpWorker)
#include "tst_httpworker.moc"
