// The TessaryLibrary program itself on a display of its own: its command
// line, the level in force, the start-up block, refusing to run beside
// another library program, its translation and its shutdown after a window
// close.

#include "support/freeport.h"
#include "programfixture.h"
#include "support/displaytest.h"

#include "lifecycle/lifecyclefixtures.h"
#include "db/comicdb.h"
#include "library/tessarylibraries.h"
#include "protocol/localsocketprotocol.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace ProgramFixture;

namespace {

const QString windowTitle = QStringLiteral("Tessary Library");
const QString program = QStringLiteral(TESSARY_LIBRARY_PROGRAM);

int levelOf(const QString &line)
{
    static const QStringList names { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL" };
    return int(names.indexOf(line.left(5)));
}

// Asks the window manager to close the window, as its close button does.
bool closeWindow(const QString &id)
{
    return QProcess::execute(QStringLiteral("wmctrl"), { QStringLiteral("-i"), QStringLiteral("-c"), id }) == 0;
}

void writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(key, value);
}

// Waits until no visible window has the title any more.
bool waitUntilClosed(const QString &title, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!DisplayTest::findWindowsByTitle(title, 0).isEmpty()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Starts the program and waits for its window.
QString startAndWaitForWindow(Program &running, const QString &title = windowTitle)
{
    if (!running.process().waitForStarted(20000))
        return {};
    const QStringList windows = DisplayTest::findWindowsByTitle(title, 60000);
    return windows.isEmpty() ? QString() : windows.first();
}

} // namespace

class TestLibraryManagerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // The program's names, so this test finds its settings and log.
        QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QVERIFY(QDir().mkpath(dataFolder()));
        // The program's window draws its comics views without OpenGL here:
        // Mesa unloads its driver at exit, and LeakSanitizer could then name
        // neither the driver nor its one-time allocations in the program's
        // report. The program's views themselves are tested elsewhere.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qputenv("QT_QUICK_BACKEND", "software");
        // Qt Quick's software scene graph (Qt 6.4) keeps the painted caches of
        // its nodes when a window that showed a library goes at exit; their
        // stacks end in Qt's own frames. Only the programs this test starts
        // are spared those reports: the views' own tests run with the
        // project's suppressions alone.
        const QByteArray lsan = qgetenv("LSAN_OPTIONS");
        const qsizetype at = lsan.indexOf("suppressions=");
        if (at >= 0) {
            const qsizetype end = lsan.indexOf(':', at);
            const QByteArray file = lsan.mid(at + 13, end < 0 ? -1 : end - at - 13);
            QFile project(QString::fromLocal8Bit(file));
            QFile programs(QDir(QDir::tempPath()).filePath(QStringLiteral("program-lsan.supp")));
            QVERIFY(project.open(QIODevice::ReadOnly) && programs.open(QIODevice::WriteOnly));
            programs.write(project.readAll() + "\nleak:libQt6Gui.so\nleak:libQt6Quick.so\n");
            programs.close();
            QByteArray options = lsan;
            options.replace(at + 13, file.size(), programs.fileName().toLocal8Bit());
            qputenv("LSAN_OPTIONS", options);
        }
    }

    void init()
    {
        removeLogs();
        QFile::remove(settingsFile());
        // A port of the test's own: the default one may serve another
        // program or test on this machine.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/port"), TestSupport::freePort());
        // The window opens its first library at once; the modal what's-new
        // dialog of a version not seen yet would keep it from closing.
        QSettings common(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                 .filePath(QStringLiteral("Tessary/TessaryCommon.ini")),
                         QSettings::IniFormat);
        common.setValue(QStringLiteral("LAST_VERSION_INSTALLED"), QStringLiteral(TESSARY_VERSION));
    }

    void commandLineWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");

        const QString help = QStringLiteral("Set log level. Valid values: trace, info, debug, warn, error.");
        QTest::newRow("version") << QStringList { "--version" } << 0 << "TessaryLibrary 10.5.1";
        QTest::newRow("help") << QStringList { "--help" } << 0 << help;
        QTest::newRow("warning is no level") << QStringList { "--loglevel", "warning" } << 1 << help;
        QTest::newRow("levels are exact") << QStringList { "--loglevel=WARN" } << 1 << help;
        QTest::newRow("empty level") << QStringList { "--loglevel=" } << 1 << help;
    }

    void commandLineWithoutStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);

        QProcess run;
        run.start(program, arguments);
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(run.readAllStandardOutput()).simplified();
        QVERIFY2(out.contains(output), qPrintable(out));
        // Ended before any window or server.
        QVERIFY(DisplayTest::findWindowsByTitle(windowTitle, 0).isEmpty());
        QVERIFY(!QFile::exists(Tessary::localServerName()));
    }

    void levelInForce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("lowest");         // no line below this level
        QTest::addColumn<QList<int>>("present"); // levels that must show

        QTest::newRow("no option: error") << QStringList() << 4 << QList<int> {};
        QTest::newRow("error") << QStringList { "--loglevel", "error" } << 4 << QList<int> {};
        QTest::newRow("warn") << QStringList { "--loglevel", "warn" } << 3 << QList<int> {};
        QTest::newRow("info") << QStringList { "--loglevel", "info" } << 2 << QList<int> { 2 };
        QTest::newRow("debug") << QStringList { "--loglevel=debug" } << 1 << QList<int> { 1, 2 };
        QTest::newRow("trace") << QStringList { "--loglevel=trace" } << 0 << QList<int> { 0, 1, 2 };
    }

    // The program runs at the level asked for: a local socket client (a
    // trace line) and the HTTP server's start (debug lines) are logged only
    // when their level passes.
    void levelInForce()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, lowest);
        QFETCH(QList<int>, present);

        Program running(program, arguments);
        const QString window = startAndWaitForWindow(running);
        QVERIFY2(!window.isEmpty(), qPrintable(running.console()));
        {
            QLocalSocket client;
            client.connectToServer(Tessary::localServerName());
            QVERIFY(client.waitForConnected(5000));
            client.disconnectFromServer();
        }
        QVERIFY(closeWindow(window));
        QVERIFY(running.finish(30000));
        QCOMPARE(running.process().exitCode(), 0);

        const QStringList lines = readLines(logFile());
        QSet<int> seen;
        for (const QString &line : lines) {
            QVERIFY2(logLinePattern().match(line).hasMatch(), qPrintable(line));
            QVERIFY2(levelOf(line) >= lowest, qPrintable(line));
            seen.insert(levelOf(line));
        }
        for (int level : present)
            QVERIFY2(seen.contains(level), qPrintable(lines.join('\n')));
    }

    // A healthy library, one whose folder was deleted and one whose database
    // another connection holds in a write transaction: each gets its verdict
    // and the program starts all the same.
    void informationBlock()
    {
        QTemporaryDir root;
        const QString healthy = root.filePath(QStringLiteral("Healthy"));
        const QString deleted = root.filePath(QStringLiteral("Deleted"));
        const QString held = root.filePath(QStringLiteral("Held"));
        for (const QString &path : { healthy, deleted, held })
            QVERIFY(LifecycleFixtures::createLibraryDatabase(path));
        QVERIFY(QDir(deleted).removeRecursively());
        {
            TessaryLibraries libraries;
            libraries.addLibrary(QStringLiteral("Healthy"), healthy);
            libraries.addLibrary(QStringLiteral("Deleted"), deleted);
            libraries.addLibrary(QStringLiteral("Held"), held);
            QVERIFY(libraries.save());
        }

        // As root the file modes are ignored; a held write lock is not.
        const QString holder = QStringLiteral("holder");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            db.setDatabaseName(libraryDbFilePath(held));
            QVERIFY(db.open());
            QSqlQuery begin(db);
            QVERIFY(begin.exec(QStringLiteral("BEGIN IMMEDIATE")));
        }

        Program running(program, { QStringLiteral("--loglevel"), QStringLiteral("info") });
        const QString window = startAndWaitForWindow(running);
        QVERIFY2(!window.isEmpty(), qPrintable(running.console()));
        QVERIFY(running.waitForConsole(QStringLiteral("TessaryLibrary starting"), 10000));
        // The window opened "Deleted", the first library, and asks whether to
        // forget it; closing the question keeps it. The window is closed only
        // once the question has come and gone: a close that reaches the
        // window before the question opens leaves the ending program waiting
        // on the question for good.
        const QString question = QStringLiteral("Library not available");
        const QStringList boxes = DisplayTest::findWindowsByTitle(question, 120000);
        QVERIFY2(!boxes.isEmpty(), qPrintable(running.console().right(4000)));
        for (const QString &box : boxes)
            QVERIFY(closeWindow(box));
        QVERIFY(waitUntilClosed(question, 120000));
        QVERIFY(closeWindow(window));
        QVERIFY2(running.finish(30000), qPrintable(running.console().right(4000)));
        {
            QSqlDatabase db = QSqlDatabase::database(holder);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(holder);

        QStringList messages;
        for (const QString &line : readLines(logFile()))
            messages << line.mid(30);
        const qsizetype top = messages.indexOf(QStringLiteral("---------- System & configuration ----------"));
        const qsizetype bottom = messages.indexOf(QStringLiteral("--------------------------------------------"));
        QVERIFY2(top >= 0 && bottom > top, qPrintable(messages.join('\n')));
        QCOMPARE(messages.at(top - 1), QStringLiteral("TessaryLibrary attempting to start"));
        QCOMPARE(messages.at(top + 1), QStringLiteral("Tessary version: 10.5.1"));
        QCOMPARE(messages.at(top + 2), QStringLiteral("Qt version: %1").arg(QLatin1String(qVersion())));
        QVERIFY(messages.at(top + 3).startsWith(QLatin1String("OS: \"")));
        QVERIFY(messages.at(top + 4).startsWith(QLatin1String("Kernel: \"")));
        QCOMPARE(messages.mid(top + 5, 4),
                 QStringList({ "7z : found", "qrencode : found", "server : enabled", "Libraries: " }));

        const QStringList verdicts {
            "OK", "WARNING! Library does not exist on disk",
            "WARNING! DB read access: YES, DB write access: NO, can write to disk: YES"
        };
        const QStringList paths { healthy, deleted, held };
        const QStringList names { "Healthy", "Deleted", "Held" };
        QCOMPARE(bottom - top, 9 + 2 * verdicts.size());
        for (qsizetype i = 0; i < verdicts.size(); ++i) {
            const QString description = messages.at(top + 9 + 2 * i);
            QVERIFY2(description.startsWith(QStringLiteral("     \"%1 [").arg(names.at(i)))
                             && description.endsWith(QStringLiteral(", %1]\"").arg(paths.at(i))),
                     qPrintable(description));
            QCOMPARE(messages.at(top + 10 + 2 * i), QStringLiteral("     > STATUS:  \"%1\"").arg(verdicts.at(i)));
        }
        QCOMPARE(messages.at(bottom + 1), QStringLiteral("TessaryLibrary starting"));
    }

    void shutdownAfterWindowClose_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("window closed") << false;
        QTest::newRow("SIGTERM") << true;
    }

    // Closing the window, or a SIGTERM from a service manager or a logout,
    // ends the program in order: its last log line is the exit code, every
    // line reached both destinations, and the HTTP port and the socket file
    // are free again.
    void shutdownAfterWindowClose()
    {
        QFETCH(bool, bySignal);
        Program running(program, { QStringLiteral("--loglevel"), QStringLiteral("debug") });
        const QString window = startAndWaitForWindow(running);
        QVERIFY2(!window.isEmpty(), qPrintable(running.console()));

        QSettings settings(settingsFile(), QSettings::IniFormat);
        const quint16 port = quint16(settings.value(QStringLiteral("listener/port")).toUInt());
        QVERIFY(port != 0 && port != 8080);
        {
            // The server starts once the window is built, which the window
            // may be shown before.
            const auto listening = [port] {
                QTcpSocket client;
                client.connectToHost(QHostAddress::LocalHost, port);
                return client.waitForConnected(1000);
            };
            // The program says why when it cannot bind the port.
            QVERIFY2(QTest::qWaitFor(listening, 20000),
                     qPrintable(QStringLiteral("the HTTP server listens while the window is open\n")
                                + running.console().right(4000)));
        }
        QVERIFY(QFile::exists(Tessary::localServerName()));

        if (bySignal)
            running.process().terminate();
        else
            QVERIFY(closeWindow(window));
        QVERIFY(running.finish(30000));
        QCOMPARE(running.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.process().exitCode(), 0);

        const QStringList fileLines = readLines(logFile());
        QVERIFY(!fileLines.isEmpty());
        const QString closingLine = QStringLiteral("TessaryLibrary closed with exit code : 0");
        const QStringList closing = fileLines.filter(closingLine);
        QCOMPARE(closing.size(), 1);
        QVERIFY(closing.first().endsWith(closingLine));
        // After it only the HTTP server's own farewell, written as it stops.
        for (const QString &line : fileLines.mid(fileLines.indexOf(closing.first()) + 1))
            QVERIFY2(line.contains(QLatin1String("ServiceHelper")), qPrintable(line));
        QCOMPARE(fileLines, logLines(running.console()));

        QTcpServer sameAddress;
        QVERIFY2(sameAddress.listen(QHostAddress::Any, port), qPrintable(sameAddress.errorString()));
        QVERIFY(!QFile::exists(Tessary::localServerName()));
    }

    void secondInstanceExits_data()
    {
        QTest::addColumn<bool>("besideServer");
        QTest::newRow("beside a library manager") << false;
        QTest::newRow("beside the headless server") << true;
    }

    // Another library program answers the local socket: the second library
    // manager logs why and ends at once with 0, showing nothing.
    void secondInstanceExits()
    {
        QFETCH(bool, besideServer);

        std::unique_ptr<Program> first;
        QString window;
        if (besideServer) {
            QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
            offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            first = std::make_unique<Program>(QStringLiteral(TESSARY_SERVER_PROGRAM), QStringList { "start" }, offscreen);
            QVERIFY(first->waitForConsole(QStringLiteral("TessaryLibrary starting"), 60000));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Tessary::localServerName()), 20000);
        } else {
            first = std::make_unique<Program>(program, QStringList());
            window = startAndWaitForWindow(*first);
            QVERIFY2(!window.isEmpty(), qPrintable(first->console()));
        }

        QElapsedTimer elapsed;
        elapsed.start();
        Program second(program, { QStringLiteral("--loglevel"), QStringLiteral("warn") });
        QVERIFY(second.finish(10000));
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(second.process().exitCode(), 0);
        const QStringList lines = logLines(second.console());
        QCOMPARE(lines.filter(QStringLiteral("WARN ")).filter(QStringLiteral("another instance of TessaryLibrary is running")).size(), 1);
        QCOMPARE(DisplayTest::findWindowsByTitle(windowTitle, 0).size(), besideServer ? 0 : 1);

        if (besideServer) {
            first->process().terminate();
        } else {
            QVERIFY(closeWindow(window));
        }
        QVERIFY(first->finish(30000));
        QCOMPARE(first->process().exitCode(), 0);
    }

    // The viewer's report of a reading state travels from the local server's
    // worker thread to the window: the library is found by its id and the
    // record crosses threads.
    void viewerReportReachesTheWindow()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Comics"));
        QVERIFY(LifecycleFixtures::createLibraryDatabase(path));
        const QString failure = LifecycleFixtures::addComics(libraryDbFilePath(path), 1);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        int libraryId = -1;
        {
            TessaryLibraries libraries;
            libraries.addLibrary(QStringLiteral("Comics"), path);
            QVERIFY(libraries.save());
            libraryId = libraries.getId(QStringLiteral("Comics"));
        }
        QVERIFY(libraryId >= 0);
        writeSetting(QStringLiteral("SERVER_ON"), false);

        Program running(program, { QStringLiteral("--loglevel"), QStringLiteral("debug") });
        const QString window = startAndWaitForWindow(running);
        QVERIFY2(!window.isEmpty(), qPrintable(running.console()));

        ComicDB comic;
        comic.id = 1;
        comic.info.currentPage = 7;
        comic.info.hasBeenOpened = true;
        QLocalSocket viewer;
        viewer.connectToServer(Tessary::localServerName());
        QVERIFY(viewer.waitForConnected(5000));
        viewer.write(Tessary::buildLocalFrame([&](QDataStream &out) {
            out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic;
        }));
        QVERIFY(viewer.waitForBytesWritten(5000));
        const QString arrived = QStringLiteral("Comic 1 of library %1 read up to page 7").arg(libraryId);
        QVERIFY2(running.waitForConsole(arrived, 10000), qPrintable(running.console()));
        viewer.disconnectFromServer();

        QVERIFY(closeWindow(window));
        QVERIFY2(running.finish(30000), qPrintable(running.console().right(4000)));
        QVERIFY2(running.process().exitCode() == 0, qPrintable(running.console().right(4000)));
        QCOMPARE(LifecycleFixtures::FixtureConnection(libraryDbFilePath(path))
                         .value(QStringLiteral("SELECT currentPage FROM comic_info WHERE id = 1"))
                         .toInt(),
                 7);
    }

    // The interface language of the settings comes from the translations the
    // build compiled beside the program.
    void translatedWindowTitle()
    {
        writeSetting(QStringLiteral("UI_LANGUAGE"), QStringLiteral("es"));
        writeSetting(QStringLiteral("SERVER_ON"), false);
        Program running(program, { QStringLiteral("--loglevel"), QStringLiteral("info") });
        const QString window = startAndWaitForWindow(running, QStringLiteral("Biblioteca Tessary"));
        QVERIFY2(!window.isEmpty(), qPrintable(running.console()));
        QVERIFY(running.waitForConsole(QStringLiteral("server : disabled"), 5000));
        DisplayTest::saveScreenshot(QStringLiteral("window-es"));
        QVERIFY(closeWindow(window));
        QVERIFY(running.finish(30000));
        QCOMPARE(running.process().exitCode(), 0);
    }
};

QTEST_MAIN(TestLibraryManagerProgram)
#include "tst_librarymanagerprogram.moc"
