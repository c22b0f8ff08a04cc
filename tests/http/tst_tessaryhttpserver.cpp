// The server's lifecycle: the settings it completes, the temporary-port and
// busy-port rules, the mapper it serves through and the signals it forwards.

#include "httptestclient.h"
#include "logcapture.h"
#include "support/freeport.h"

#include "http/httplistener.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"
#include "http/reportingrequesthandler.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsessionstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace HttpTest;

namespace {

// Starts and stops TessaryHttpServer on the loopback interface and checks what it leaves in its
// settings file, its log and its signals. init() gives each test a settings file that holds only
// the host, so each begins like a first start. Tests put values in with setListenerValue(), start
// the server and read the outcome with listenerValue() and portText(). TestMapper is the handler
// for the mapper test: it answers with the path it was asked for and emits its signals for one
// fixed path.
class TestMapper : public ReportingRequestHandler
{
    Q_OBJECT

public:
    using ReportingRequestHandler::ReportingRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override
    {
        // Runs for each request, before the reply is written, so the session exists by the time
        // the client has its answer. servesThroughTheMapper() then looks it up by the request's
        // id.
        createSessionIfMissing(request);
        if (request.getPath() == "/v2/library/3/comic/9/update") {
            // The two ids differ, so swapped arguments would be noticed.
            emit comicUpdated(3, 9);
            emit libraryContentChanged(QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
        }
        response.write("mapped " + request.getPath(), true);
    }
};

// The port a first start configures.
constexpr quint16 defaultPort = 8080;

// The probe closes when the function returns and frees the port again. The answer is true only for
// that moment; another program may take the port right after.
bool defaultPortIsFree()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, defaultPort);
}

using TestSupport::freePort;

// Each call makes its own QSettings object, so a test sees what the server has stored rather than
// a value the test kept.
QVariant listenerValue(const QString &key)
{
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("listener/") + key);
}

// The QSettings object is destroyed on return, which writes the value out before the server is
// started.
void setListenerValue(const QString &key, const QVariant &value)
{
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/") + key, value);
}

} // namespace

class TestTessaryHttpServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so nothing a server wrote in one test reaches
    // the next.
    void init()
    {
        QFile::remove(TessaryHttpServer::settingsFilePath());
        QDir().mkpath(QFileInfo(TessaryHttpServer::settingsFilePath()).absolutePath());
        // The tests keep to the loopback interface; start() never writes it.
        setListenerValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    }

    // Completing the settings must not hang on whether another program on
    // the machine holds the default port: the test holds it itself, so the
    // server always takes the busy path here.
    void firstStartCompletesTheSettings()
    {
        // Lives until the end of the test, so the port stays busy for as long as the server runs.
        QTcpServer occupant;
        const bool held = occupant.listen(QHostAddress::LocalHost, defaultPort);
        Q_UNUSED(held) // when another program has it, it is just as busy
        TessaryHttpServer server;
        QCOMPARE(TessaryHttpServer::instance(), &server);
        // portText() has three kinds of answer: "-1" while no server runs, "0" when it could not
        // bind, and otherwise the port in use.
        QCOMPARE(server.portText(), QStringLiteral("-1"));
        server.start();
        QVERIFY(server.isListening());
        QCOMPARE(listenerValue("maxRequestSize").toString(), QStringLiteral("32000000"));
        QCOMPARE(listenerValue("maxMultiPartSize").toString(), QStringLiteral("32000000"));
        QCOMPARE(listenerValue("cleanupInterval").toInt(), 10000);
        QCOMPARE(listenerValue("maxThreads").toInt(), 1000);
        QCOMPARE(listenerValue("minThreads").toInt(), 50);
        // The file gets the default port even though this run had to move to another one, as the
        // next check shows.
        QCOMPARE(listenerValue("port").toInt(), int(defaultPort));
        QVERIFY(server.portText() != QString::number(defaultPort));
        // cachedPort belongs to starts on a temporary port; moving away from a busy port must not
        // write it.
        QVERIFY(!listenerValue("cachedPort").isValid());
        // Not all settings are filled in: this one stays absent from the file.
        QVERIFY(!listenerValue("readTimeout").isValid());
        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("docroot/path")).toString(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/server/docroot")));
        QVERIFY(TessaryHttpServer::staticFileController());
        QVERIFY(TessaryHttpSessionStore::current());
        server.stop();
        QCOMPARE(server.portText(), QStringLiteral("-1"));
        server.stop(); // nothing runs: only logs
    }

    // The one case that needs the default port itself.
    void firstStartServesOnTheDefaultPort()
    {
        if (!defaultPortIsFree())
            QSKIP("Port 8080 is taken by another program on this machine: the first start cannot serve on it");
        TessaryHttpServer server;
        server.start();
        QVERIFY(server.isListening());
        // Another program may have taken the port between the probe and the start. The server is
        // stopped and the port probed once more: if it is taken, the test is skipped. If it is
        // free, the test goes on and fails below, since a stopped server gives "-1".
        if (server.portText() != QString::number(defaultPort)) {
            server.stop();
            if (!defaultPortIsFree())
                QSKIP("Another program took port 8080 while the test started the server");
        }
        QCOMPARE(server.portText(), QString::number(defaultPort));
        QCOMPARE(listenerValue("port").toInt(), int(defaultPort));
    }

    void presentValuesAreKept()
    {
        // A port that is free now keeps the server off its busy path, so portText() can be
        // compared with the configured number.
        const quint16 port = freePort();
        setListenerValue(QStringLiteral("port"), port);
        setListenerValue(QStringLiteral("minThreads"), 2);
        setListenerValue(QStringLiteral("maxRequestSize"), QStringLiteral("1000"));
        TessaryHttpServer server;
        server.start();
        QCOMPARE(server.portText(), QString::number(port));
        QCOMPARE(listenerValue("minThreads").toInt(), 2);
        QCOMPARE(listenerValue("maxRequestSize").toString(), QStringLiteral("1000"));
        // The value is kept as text in the file and has to reach the listener as the number 1000.
        QCOMPARE(server.listener()->listenerSettings().maxRequestSize, 1000);
    }

    // A start with a port stores that port under "port" and puts the configured one aside under
    // "cachedPort". A later start without a port brings it back and removes the copy.
    void temporaryPortKeepsTheConfiguredOne()
    {
        const quint16 configured = freePort();
        setListenerValue(QStringLiteral("port"), configured);
        TessaryHttpServer server;
        const quint16 first = freePort();
        server.start(first);
        QCOMPARE(server.portText(), QString::number(first));
        QCOMPARE(listenerValue("cachedPort").toInt(), configured);
        QCOMPARE(listenerValue("port").toInt(), first);
        server.stop();

        const quint16 second = freePort();
        server.start(second);
        // The second temporary start finds "port" holding the first temporary one. It must leave
        // cachedPort alone, or the configured port would be lost.
        QCOMPARE(listenerValue("cachedPort").toInt(), configured);
        QCOMPARE(listenerValue("port").toInt(), second);
        server.stop();

        server.start();
        QCOMPARE(server.portText(), QString::number(configured));
        QCOMPARE(listenerValue("port").toInt(), configured);
        QVERIFY(!listenerValue("cachedPort").isValid());
    }

    // A busy port moves this run only: the configured port stays, so apps set
    // up for it find the server again once the other program is gone, and
    // the move is said at warn level with both numbers.
    void busyPortMovesThisRunOnly()
    {
        // Made before the server, so the lines of its start are captured.
        const LogCapture capture;
        // Held by pointer so that the port can be freed in the middle of the test.
        auto occupant = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port, which is then busy because this socket holds
        // it.
        QVERIFY(occupant->listen(QHostAddress::LocalHost, 0));
        const quint16 busy = occupant->serverPort();
        setListenerValue(QStringLiteral("port"), busy);
        TessaryHttpServer server;
        server.start();
        QVERIFY(server.isListening());
        QVERIFY(server.portText() != QString::number(busy));
        QCOMPARE(listenerValue("port").toInt(), int(busy));
        const QStringList lines = capture.lines();
        // "%1" stands twice in the text and the first arg() fills both places with the busy port;
        // the second fills in the port in use.
        const QString expected = QStringLiteral("Port %1 is busy: serving on port %2 for this run; the configured port "
                                                "stays %1")
                                         .arg(busy)
                                         .arg(server.portText());
        // Only the level at the start and the message at the end are compared, so whatever the log
        // puts between them does not matter.
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.startsWith("WARN") && line.endsWith(expected); }),
                 qPrintable(lines.join(u'\n')));

        server.stop();
        occupant.reset();
        // The same server object is started again and must go back to the configured port, not the
        // one it moved to.
        server.start();
        QCOMPARE(server.portText(), QString::number(busy));
    }

    void failedBindReportsZero()
    {
        // An address of no local interface cannot be bound.
        setListenerValue(QStringLiteral("host"), QStringLiteral("203.0.113.7"));
        // A failed bind leaves the server object usable: start() returns and the failure shows in
        // isListening() and portText().
        TessaryHttpServer server;
        server.start();
        QVERIFY(!server.isListening());
        QCOMPARE(server.portText(), QStringLiteral("0"));
    }

    // Requests go through the mapper; its signals reach the server queued;
    // a restart gives a fresh session store.
    void servesThroughTheMapper()
    {
        setListenerValue(QStringLiteral("port"), freePort());
        // The server calls this factory for its mapper and passes the parent that is to own it.
        TessaryHttpServer server([](QObject *parent) { return new TestMapper(parent); });
        // Both spies are connected before the start, so no signal of the request can be missed.
        QSignalSpy updated(&server, &TessaryHttpServer::comicUpdated);
        QSignalSpy changed(&server, &TessaryHttpServer::libraryContentChanged);
        server.start();
        const quint16 port = server.portText().toUShort();
        // The extra header gives the request the id "reader", under which its session is looked up
        // below.
        const Reply reply = requestOnce(port, get("/v2/library/3/comic/9/update", "X-Request-Id: reader\r\n"));
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.body, QByteArray("mapped /v2/library/3/comic/9/update"));
        // The signal arrives through the event loop, possibly after the reply, so the count is
        // polled rather than read once.
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toULongLong(), 3u);
        QCOMPARE(updated.at(0).at(1).toULongLong(), 9u);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(sessionForRequestId("reader"));

        server.stop();
        server.start();
        // The same id was found before the restart, so the session is gone because its store was
        // replaced.
        QVERIFY(!sessionForRequestId("reader"));
    }
};

QTEST_GUILESS_MAIN(TestTessaryHttpServer)
#include "tst_tessaryhttpserver.moc"
