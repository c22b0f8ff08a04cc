// The web interface in a real browser: headless Chromium, driven by
// browser/webui-browser.mjs, loads the home page, a library page and the
// settings page, submits the form and checks what a person would see. The
// screenshots of each page are kept in "screenshots" beside this test.

#include "api/apifixture.h"
#include "testsupport.h"
#include "webtestserver.h"

#include "library/librariesupdatecoordinator.h"
#include "server/requestmapper.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

QString sourceDocroot()
{
    return QStringLiteral(TESSARY_TEST_DATA_DIR "/../../resources/server/docroot");
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Debian keeps node modules (node-ws among them) where its own node looks; a
// node of another origin finds them through NODE_PATH.
QProcessEnvironment nodeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList paths = environment.value(QStringLiteral("NODE_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    paths << QStringLiteral("/usr/share/nodejs") << QStringLiteral("/usr/lib/nodejs");
    environment.insert(QStringLiteral("NODE_PATH"), paths.join(QLatin1Char(':')));
    return environment;
}

// Whether the driver can speak to Chromium: node's own WebSocket or ws.
bool nodeHasWebSocket(const QString &node)
{
    QProcess probe;
    probe.setProcessEnvironment(nodeEnvironment());
    probe.start(node, { QStringLiteral("-e"),
                        QStringLiteral("if (typeof WebSocket !== 'function') require.resolve('ws')") });
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

class TestWebUiBrowser : public QObject
{
    Q_OBJECT

private slots:
    void pagesInABrowser()
    {
        const QString chromium = TestSupport::chromiumProgram();
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (chromium.isEmpty() || node.isEmpty())
            QSKIP("needs chromium and node (scripts/test.sh installs them)");
        if (!nodeHasWebSocket(node))
            QSKIP("needs node's ws module (node-ws; scripts/test.sh installs it)");

        // The server serves the document root from beside the program.
        QVERIFY(copyFolder(sourceDocroot(), QCoreApplication::applicationDirPath() + QStringLiteral("/server/docroot")));

        ApiTest::Library library(QStringLiteral("Marvel & DC"));
        QVERIFY(library.ok());
        const quint64 issue2 = library.addFolder(1, QStringLiteral("Issue 2"));
        const quint64 issue10 = library.addFolder(1, QStringLiteral("Issue 10"));
        // A file that is no archive: a comic without a readable page.
        const quint64 unreadable = library.addComic(issue10, QStringLiteral("unreadable.cbz"), {});
        QVERIFY(unreadable);
        // No title: the reader names it by its file.
        QVERIFY(library.addComic(issue10, QStringLiteral("one.cbz"), { Fixtures::pngBytes(4, QSize(300, 450)) }));
        const QList<QByteArray> pages = { Fixtures::pngBytes(1, QSize(300, 450)), Fixtures::pngBytes(2, QSize(300, 450)),
                                          Fixtures::pngBytes(3, QSize(300, 450)) };
        const quint64 two = library.addComic(issue2, QStringLiteral("two.cbz"), pages, [](ComicInfo &info) {
            info.title = QStringLiteral("two");
            info.added = QDateTime::currentSecsSinceEpoch();
        });
        QVERIFY(two);
        QVERIFY(library.addReadingList(QStringLiteral("Weekly pulls"), { two }));

        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("listener/port"), WebTest::freePort());
        settings.sync();
        // A maintenance lock that another computer left behind.
        const QString lockFile = library.dataFolder() + QStringLiteral("/maintenance.lock");
        QVERIFY(Fixtures::writeFile(lockFile, "4242\nTessaryLibraryServer\nother-host.invalid\n"));
        QSettings coordinatorSettings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        coordinatorSettings.beginGroup(QStringLiteral("libraryConfig"));
        TessaryLibraries coordinatorLibraries;
        LibrariesUpdateCoordinator coordinator(&coordinatorSettings, &coordinatorLibraries, [] { return true; });
        TessaryHttpServer server([&coordinator](QObject *parent) -> HttpRequestHandler * {
            return new RequestMapper(&coordinator, parent);
        });
        server.start();
        QVERIFY(server.isListening());

        const QString screenshots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir(screenshots).removeRecursively();
        QVERIFY(QDir().mkpath(screenshots));

        // The listener lives on this thread: wait for the driver without blocking it.
        QProcess driver;
        driver.setProcessChannelMode(QProcess::MergedChannels);
        driver.setProcessEnvironment(nodeEnvironment());
        QEventLoop loop;
        connect(&driver, &QProcess::finished, &loop, &QEventLoop::quit);
        connect(&driver, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        driver.start(node, { QStringLiteral("--no-warnings"),
                             QStringLiteral(TESSARY_TEST_DATA_DIR "/browser/webui-browser.mjs"), chromium,
                             QStringLiteral("http://127.0.0.1:") + server.portText(), QString::number(library.id()),
                             screenshots, QString::number(unreadable) });
        loop.exec();
        const QString output = QString::fromUtf8(driver.readAll());
        qInfo().noquote() << output;
        QCOMPARE(driver.state(), QProcess::NotRunning);
        QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("FAIL")));

        // The reader reported its pages; every page load of the tab used one
        // request id, so the server holds one session.
        const ComicDB read = *library.comic(two);
        QCOMPARE(read.info.currentPage, 3);
        QVERIFY(read.info.read);
        QCOMPARE(TessaryHttpSessionStore::current()->sessionCount(), 1);

        coordinator.waitForTask();
        QVERIFY(!QFile::exists(lockFile));
        QVERIFY(coordinator.librariesStatus().isEmpty());

        // What the form wrote is in the settings file.
        QSettings stored(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        stored.beginGroup(QStringLiteral("libraryConfig"));
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL")).toInt(), 4);
        for (const char *name : { "home-desktop", "home-lock-notice", "home-phone", "library-desktop", "library-phone", "settings-desktop",
                                  "settings-saved" })
            QVERIFY2(QFileInfo(screenshots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")).size() > 1000,
                     name);
    }
};

QTEST_GUILESS_MAIN(TestWebUiBrowser)
#include "tst_webuibrowser.moc"
