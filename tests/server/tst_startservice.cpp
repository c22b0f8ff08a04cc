// "TessaryLibraryServer start" as a user runs it: the program on a free
// loopback port, asked over HTTP and the local socket, a second start beside
// it, the temporary-port rules, bad options, and a clean stop on SIGTERM.

#include "support/freeport.h"
#include "testsupport.h"
#include "http/httptestclient.h"

#include "protocol/localsocketprotocol.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

using namespace HttpTest;

namespace {

using TestSupport::freePort;

// Runs the server program as a child process and judges it from outside: by its output and exit
// code, its HTTP answers, its local socket, and the settings and log files it leaves in the data
// folder. Before each test function the settings file is reset to a loopback host and a free port.
// A test then launches the program, waits for the line that says it is serving, sends requests and
// stops it. The settings file is the shared state between test and program, so it has to be
// complete before a launch, and within one test it carries over from run to run.
QString dataFolder()
{
    // The program's: organisation "Tessary", application "TessaryLibrary".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessary/TessaryLibrary");
}

QString settingsFile()
{
    return dataFolder() + QStringLiteral("/TessaryLibrary.ini");
}

// Opens the file anew on each call, so the result reflects what the program has written by then. A
// missing key gives an invalid QVariant, which the check for a removed "cachedPort" relies on.
QVariant listenerValue(const QString &key)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("listener/") + key);
}

// A file that cannot be opened reads as empty, so a caller that polls simply sees "not there yet".
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owns one child process and gathers its output. Call launch() first, then waitUntilServing() if
// the program is expected to stay up, and end with stop() or finish().
class Server
{
public:
    // A failed QVERIFY returns from the test function early. Killing the child here keeps it from
    // holding its port and local socket into the next test.
    ~Server()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void launch(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(TESSARY_SERVER_BINARY));
        m_process.setArguments(arguments);
        m_process.start();
    }

    // Until the HTTP server has started (or the program ended).
    bool waitUntilServing()
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            // Waits on standard output, the default read channel, while the awaited line comes on
            // standard error. The call therefore mostly serves as a pause of up to 100 ms in which
            // QProcess collects both channels.
            m_process.waitForReadyRead(100);
            m_log += m_process.readAllStandardError();
            // Searches everything gathered so far, so a line split over two reads is still found.
            if (m_log.contains("ServiceHelper: Service has started"))
                return true;
        }
        return false;
    }

    bool stop()
    {
        // On Unix this sends SIGTERM. finish() then returns true only if the program handled the
        // signal and exited by itself; death by the signal counts as a crash exit.
        m_process.terminate();
        return finish();
    }

    bool finish()
    {
        // Returns false for a process already known to have ended, so finish() is meant to be
        // called once per launch.
        const bool finished = m_process.waitForFinished(30000);
        m_log += m_process.readAllStandardError();
        m_out += m_process.readAllStandardOutput();
        // Says nothing about the exit code, which callers compare separately. It is meaningful
        // only after a normal exit.
        return finished && m_process.exitStatus() == QProcess::NormalExit;
    }

    int exitCode() const { return m_process.exitCode(); }
    QByteArray log() const { return m_log; }
    QByteArray out() const { return m_out; }

private:
    QProcess m_process;
    // Standard error since the launch. Each read drains the process buffer, so the text has to be
    // accumulated here.
    QByteArray m_log;
    QByteArray m_out;
};

// A failed connection yields a default-constructed Reply and no test failure, so callers must
// check ok or the status themselves.
Reply ask(quint16 port, const QByteArray &bytes)
{
    return onClientThread([&] {
        Client client;
        return client.connectTo(port) ? client.request(bytes) : Reply {};
    });
}

} // namespace

class TestStartService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        QVERIFY(QDir().mkpath(dataFolder()));
    }

    void init()
    {
        // Runs before each test function and each data row, so keys such as "cachedPort" from an
        // earlier run cannot leak into the next.
        QFile::remove(settingsFile());
        // Destroyed at the end of init(), which writes the file before any test launches the
        // program.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        // Loopback only: the program never writes "host".
        settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        m_port = freePort();
        settings.setValue(QStringLiteral("listener/port"), m_port);
    }

    void servesUntilStopped()
    {
        Server server;
        server.launch({ QStringLiteral("start"), QStringLiteral("--loglevel"), QStringLiteral("debug") });
        QVERIFY2(server.waitUntilServing(), server.log().constData());

        // The first start completes the settings.
        QCOMPARE(listenerValue(QStringLiteral("minThreads")).toInt(), 50);
        QCOMPARE(listenerValue(QStringLiteral("maxThreads")).toInt(), 1000);
        QCOMPARE(listenerValue(QStringLiteral("cleanupInterval")).toInt(), 10000);
        QCOMPARE(listenerValue(QStringLiteral("maxRequestSize")).toString(), QStringLiteral("32000000"));
        // Filling in the missing keys must leave the port that was already there untouched.
        QCOMPARE(listenerValue(QStringLiteral("port")).toInt(), int(m_port));
        // Only the end of the path is compared, because what precedes it depends on where the
        // program is installed.
        QVERIFY(QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("docroot/path")).toString()
                        .endsWith(QStringLiteral("/server/docroot")));

        Reply version = ask(m_port, get("/v2/version"));
        QVERIFY2(version.ok, version.error.constData());
        QCOMPARE(version.body, QByteArray("2.3"));
        // The explicit zero length makes this a complete POST, so the answer concerns the method
        // alone.
        const Reply wrongMethod = ask(m_port, "POST /v3/version HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(wrongMethod.status, 405);
        QCOMPARE(wrongMethod.header("allow"), QByteArray("GET"));
        // No such library: the static files answer.
        const Reply unknownLibrary = ask(m_port, get("/v2/library/5/favs"));
        QCOMPARE(unknownLibrary.status, 404);
        QCOMPARE(unknownLibrary.header("content-type"), QByteArray("text/plain; charset=utf-8"));

        // The local socket server answers, which keeps a second start out.
        {
            QLocalSocket probe;
            probe.connectToServer(Tessary::localServerName());
            QVERIFY(probe.waitForConnected(2000));
        }
        Server second;
        second.launch({ QStringLiteral("start") });
        // No stop() here: the second start has to end by itself, and with exit code 0, as finding
        // a running instance is not treated as an error.
        QVERIFY(second.finish());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.log().contains("another instance of TessaryLibrary is running"), second.log().constData());
        // The first instance still serves after the second has come and gone.
        QVERIFY(ask(m_port, get("/v3/version")).ok);

        QVERIFY(server.stop());
        QCOMPARE(server.exitCode(), 0);
        QVERIFY2(server.log().contains("TessaryLibrary closed with exit code : 0"), server.log().constData());
        QLocalSocket after;
        after.connectToServer(Tessary::localServerName());
        // The name must no longer accept connections once the program has ended.
        QVERIFY(!after.waitForConnected(500));

        const QByteArray logFile = readFile(dataFolder() + QStringLiteral("/tessarylibrary.log"));
        QVERIFY(logFile.contains("TessaryLibraryServer attempting to start"));
        QVERIFY(logFile.contains("---------- System & configuration ----------"));
        // Which of the two lines appears depends on the network interfaces of the machine running
        // the test.
        QVERIFY(logFile.contains("Running on") || logFile.contains("no global network interfaces were detected"));
        QVERIFY(logFile.contains("TessaryLibrary closed with exit code : 0"));
    }

    void temporaryPortKeepsTheConfiguredOne()
    {
        const quint16 temporary = freePort();
        {
            // Each block is one run of the program. The blocks build on the settings left by the
            // one before, and each run has to end before the next begins, since a second instance
            // would be turned away.
            Server server;
            server.launch({ QStringLiteral("start"), QStringLiteral("--loglevel"), QStringLiteral("debug"),
                            QStringLiteral("--port"), QString::number(temporary) });
            QVERIFY2(server.waitUntilServing(), server.log().constData());
            QVERIFY(ask(temporary, get("/v2/version")).ok);
            QCOMPARE(listenerValue(QStringLiteral("port")).toInt(), int(temporary));
            // With a configured port of 5000 and --port 6000, the file now holds port 6000 and
            // cachedPort 5000.
            QCOMPARE(listenerValue(QStringLiteral("cachedPort")).toInt(), int(m_port));
            QVERIFY(server.stop());
        }
        {
            // A busy temporary port moves this run to a free one, said at warn
            // level; the configured port stays put aside.
            QTcpServer blocker;
            // Port 0 lets the system choose. The socket keeps listening until the block ends, so
            // the port stays busy for the whole run.
            QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
            Server server;
            server.launch({ QStringLiteral("start"), QStringLiteral("--loglevel"), QStringLiteral("debug"),
                            QStringLiteral("--port"), QString::number(blocker.serverPort()) });
            QVERIFY2(server.waitUntilServing(), server.log().constData());
            // The log is the only source for the replacement port, since the settings keep the one
            // asked for. The first group captures the busy port, the second the one served
            // instead.
            const QRegularExpressionMatch said =
                    QRegularExpression(QStringLiteral("WARN .*Port (\\d+) is busy: serving on port (\\d+) for this run"))
                            .match(QString::fromUtf8(server.log()));
            QVERIFY2(said.hasMatch(), server.log().constData());
            QCOMPARE(said.captured(1).toInt(), int(blocker.serverPort()));
            const int moved = said.captured(2).toInt();
            QVERIFY(moved != blocker.serverPort());
            QVERIFY(ask(quint16(moved), get("/v2/version")).ok);
            QCOMPARE(listenerValue(QStringLiteral("port")).toInt(), int(blocker.serverPort()));
            // Still the original port: a second temporary run must not overwrite it with the first
            // run's temporary one.
            QCOMPARE(listenerValue(QStringLiteral("cachedPort")).toInt(), int(m_port));
            QVERIFY(server.stop());
        }
        {
            Server server;
            server.launch({ QStringLiteral("start"), QStringLiteral("--loglevel"), QStringLiteral("debug") });
            QVERIFY2(server.waitUntilServing(), server.log().constData());
            // Without --port the configured value returns to "port" and "cachedPort" is removed.
            QCOMPARE(listenerValue(QStringLiteral("port")).toInt(), int(m_port));
            QVERIFY(!listenerValue(QStringLiteral("cachedPort")).isValid());
            QVERIFY(ask(m_port, get("/v2/version")).ok);
            QVERIFY(server.stop());
        }
    }

    // A warning is in the log file while the program still runs, and a
    // SIGTERM ends the service as a quit does: exit code 0 and the closing
    // line after it.
    void warningSurvivesTermination()
    {
        // Here the configured port itself is taken, not one given on the command line.
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        {
            // The inner scope ends before the launch, so the changed port is in the file when the
            // program reads it.
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("listener/port"), blocker.serverPort());
        }
        const QString logPath = dataFolder() + QStringLiteral("/tessarylibrary.log");
        // Earlier tests log to the same file; removing it ensures that a warning found below
        // belongs to this run.
        QFile::remove(logPath);
        Server server;
        server.launch({ QStringLiteral("start"), QStringLiteral("--loglevel"), QStringLiteral("debug") });
        QVERIFY2(server.waitUntilServing(), server.log().constData());
        const QByteArray warning = QByteArray("Port ") + QByteArray::number(blocker.serverPort()) + " is busy";
        QVERIFY2(server.log().contains(warning), server.log().constData());
        // The file may lag behind standard error, so it is read again until the warning shows up.
        // This happens before stop(), which proves the line did not wait for the shutdown.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(logPath).contains(warning), 20000);

        QVERIFY(server.stop());
        QCOMPARE(server.exitCode(), 0);
        const QByteArray logFile = readFile(logPath);
        const qsizetype warned = logFile.indexOf(warning);
        // indexOf() gives -1 for a missing warning, and any closing line would then pass the
        // comparison below. A missing closing line is -1 itself and fails there.
        QVERIFY(warned >= 0);
        QVERIFY2(logFile.indexOf("TessaryLibrary closed with exit code : 0") > warned, logFile.constData());
    }

    void badOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("port 0") << QStringList { QStringLiteral("--port"), QStringLiteral("0") }
                                << QByteArray("Error: 0 is not a valid port");
        // Just as 0 lies below the valid range, 70000 lies above its end of 65535. Cut to 16 bits
        // it would become 4464, so the check has to come before any narrowing.
        QTest::newRow("port 70000") << QStringList { QStringLiteral("--port"), QStringLiteral("70000") }
                                    << QByteArray("Error: 70000 is not a valid port");
        // Starts with a usable number, so a parser that stopped at the first non-digit would
        // accept it as 80.
        QTest::newRow("port text") << QStringList { QStringLiteral("--port"), QStringLiteral("80a") }
                                   << QByteArray("Error: 80a is not a valid port");
        // Level names are case-sensitive. The empty line means that no particular error text is
        // expected, only the usage and the exit code.
        QTest::newRow("log level with a capital") << QStringList { QStringLiteral("--loglevel"), QStringLiteral("Debug") }
                                                  << QByteArray();
    }

    void badOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, line);
        Server server;
        server.launch(QStringList { QStringLiteral("start") } + arguments);
        // The program has to give up by itself; one that started serving would run into the
        // timeout here.
        QVERIFY(server.finish());
        QCOMPARE(server.exitCode(), 1);
        QVERIFY2(server.out().contains("Usage:"), server.out().constData());
        // The error must be the very first line of the output, ahead of the usage text.
        if (!line.isEmpty())
            QVERIFY2(server.out().startsWith(line + "\n"), server.out().constData());
        QVERIFY(!server.log().contains("Service has started"));
    }

private:
    // The configured port, chosen anew by init(). Tests compare against it to tell it from a
    // temporary one.
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(TestStartService)
#include "tst_startservice.moc"
