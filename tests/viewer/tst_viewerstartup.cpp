/*
 * Tests the start of the viewer at two levels. The first tests call the start-up functions in this
 * process and check the application names, the theme, the main window, the log file and the error
 * box. The last two run the built program as a child process in a ProgramHome and judge it by its
 * exit code, its output and the files it leaves. Both levels share readLines() and logLinePattern
 * to check the log. In this process the logger and the Configuration are global, so tests that use
 * them have to put them back.
 */
#include "viewer/viewerfixtures.h"

#include "configuration.h"
#include "mainwindowviewer.h"
#include "viewerstartup.h"

#include "log/logger.h"
#include "log/qtmessagetolog.h"

#include "gui/themes/thememanager.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Each level fills five characters, with INFO and WARN padded by a space, and one more space
// follows before the time. logging() relies on this width when it cuts the level off with left(5).
const QRegularExpression logLinePattern(
        QStringLiteral("^(TRACE|DEBUG|INFO |WARN |ERROR|FATAL) \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} .*$"));

// Gives an empty list when the file can't be opened, so a missing log shows up as a failed
// comparison in the caller. Skipping empty parts drops the piece after the last newline.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The program in a home of its own: data, runtime and temporary folders all
// fresh, so it finds no settings and leaves its files where the test looks.
struct ProgramHome
{
    // Removes the whole tree when the ProgramHome goes. The tests declare it before their
    // QProcess, so the process object is destroyed first and the program does not outlive its
    // folders.
    QTemporaryDir dir;
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "XDG_DATA_HOME", "HOME", "TMPDIR", "XDG_RUNTIME_DIR" }) {
            const QString folder = dir.filePath(QLatin1String(name));
            QDir().mkpath(folder);
            // A runtime folder is expected to be accessible to its owner alone, and Qt checks this
            // for XDG_RUNTIME_DIR. The other folders simply get the same permissions.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QLatin1String(name), folder);
        }
        // Lets the child show its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    // The organization and the application share one name, hence the doubled folder. It is not
    // created here: a test that puts a file there before the start has to make it.
    QString dataFolder() const { return dir.filePath(QStringLiteral("XDG_DATA_HOME/Tessary/Tessary")); }
};

} // namespace

class TestViewerStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes first because the names it sets are part of the settings path that the later tests
        // use.
        Tessary::prepareViewerApplication();
        ViewerFixtures::markReleaseNotesSeen();
    }

    void applicationIsPrepared()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tessary"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tessary"));
        QVERIFY(Tessary::viewerSettingsFilePath().endsWith(QLatin1String("/Tessary/Tessary/Tessary.ini")));
        QVERIFY(QFileInfo(QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Tessary/plugins/imageformats"))
                        .isDir());
        // Following the system: one of the two default themes, built.
        const Theme &theme = ThemeManager::instance().currentTheme();
        QVERIFY2(theme.meta.id == "builtin/light" || theme.meta.id == "builtin/dark", qPrintable(theme.meta.id));
        QVERIFY(!theme.toolbar.open.icon.isNull());
        QVERIFY(theme.viewer.defaultBackgroundColor.isValid());
    }

    void windowLoadsTheConfigurationAndCloses()
    {
        // Made on the heap so that the test can choose when it is destroyed: the checks after the
        // delete are about what the destructor leaves behind.
        auto *window = new Tessary::MainWindowViewer();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessary"));
        QCOMPARE(window->currentDirectory(), QStringLiteral("."));
        QVERIFY(Tessary::Configuration::instance().getSettings() != nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, TestSupport::windowWaitMs));

        // The close is only queued here and runs once exec() has started its loop. Closing the
        // last window then ends the loop with 0; a close before exec() would leave the loop with
        // nothing to end it.
        QTimer::singleShot(0, window, &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        delete window;
        // The shared Configuration must not keep a pointer to settings that went away with the
        // window.
        QCOMPARE(Tessary::Configuration::instance().getSettings(), nullptr);

        // Opened after the window is gone, so it shows what stays in the file after a full run.
        QSettings written(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        QCOMPARE(written.value("SHOW_TOOLBARS").toBool(), true);
        QCOMPARE(written.value("GO_TO_FLOW_SIZE").toSize(), QSize(126, 200));
    }

    void logging_data()
    {
        QTest::addColumn<int>("level"); // -1: not given
        QTest::addColumn<QStringList>("expectedLevels");

        // With no level requested all five lines are expected, from trace up; with Error only the
        // last one passes.
        QTest::newRow("default trace") << -1 << QStringList { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR" };
        QTest::newRow("error") << int(Tessary::LogLevel::Error) << QStringList { "ERROR" };
    }

    void logging()
    {
        QFETCH(int, level);
        QFETCH(QStringList, expectedLevels);

        // Destinations go before the file is removed, so that none left from an earlier row keeps
        // writing to the deleted file. startViewerLogging() then sets up new ones.
        Tessary::Logger::instance().removeAllDestinations();
        QFile::remove(Tessary::viewerLogFilePath());
        std::optional<Tessary::LogLevel> requested;
        if (level >= 0)
            requested = Tessary::LogLevel(level);
        Tessary::startViewerLogging(requested);

        // Sends qDebug() and qWarning() into the same log as the QLOG macros. The previous handler
        // is put back before the first check, since a failing check returns at once and would
        // leave this one installed.
        const QtMessageHandler previous = qInstallMessageHandler(qtMessageToLog);
        QLOG_TRACE() << "a trace line";
        qDebug() << "a Qt debug message";
        QLOG_INFO() << "an info line";
        qWarning() << "a Qt warning";
        QLOG_ERROR() << "an error line";
        qInstallMessageHandler(previous);
        // Flushing comes before the destinations are removed and the file is read, so that no line
        // still waiting is missed.
        Tessary::Logger::instance().flush();
        Tessary::Logger::instance().removeAllDestinations();

        const QStringList lines = readLines(Tessary::viewerLogFilePath());
        QStringList levels;
        for (const QString &line : lines) {
            QVERIFY2(logLinePattern.match(line).hasMatch(), qPrintable(line));
            levels << line.left(5);
        }
        QCOMPARE(levels, expectedLevels);
    }

    void archiveLibraryFailureIsReportedAfterTheLoop()
    {
        ModalAnswer::Scope answers;
        ModalAnswer::Message message;
        // The answer has to be arranged beforehand, because the message box blocks
        // reportViewerExitCode() until it is closed. What the box showed is copied into message
        // for the checks below.
        answers.readMessage(&message);
        Tessary::reportViewerExitCode(Tessary::archiveLibraryMissingExitCode);
        QVERIFY(answers.allGiven());
        QCOMPARE(message.title, QStringLiteral("7z lib not found"));
        QCOMPARE(message.text, QStringLiteral("unable to load 7z lib from ./utils"));
        QCOMPARE(message.icon, QMessageBox::Critical);
        QCOMPARE(message.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // Any other code shows nothing and returns at once.
        Tessary::reportViewerExitCode(0);
        Tessary::reportViewerExitCode(1);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void programHelpAndBadLogLevel_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("help") << QStringList { "--help" } << 0;
        // Both rows expect the help on standard output; only the exit code tells a request for
        // help from bad usage.
        QTest::newRow("WARN is bad usage") << QStringList { "--loglevel", "WARN" } << 1;
    }

    void programHelpAndBadLogLevel()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);

        ProgramHome home;
        QProcess program;
        program.setProcessEnvironment(home.environment());
        program.start(QStringLiteral(TESSARY_VIEWER_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(60000));
        // Checked first because the exit code means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString help = QString::fromLocal8Bit(program.readAllStandardOutput()).simplified();
        QVERIFY2(help.contains("Set log level. Valid values: trace, info, debug, warn, error."), qPrintable(help));
        QVERIFY(help.contains("[File|Directory]"));
        QVERIFY(!help.contains("comicId"));
        QVERIFY(!help.contains("readingList"));
        // Neither run may get as far as opening the log file.
        QVERIFY(!QFile::exists(home.dataFolder() + "/tessary.log"));
    }

    void programStartsAndWritesItsFiles()
    {
        ProgramHome home;
        QProcess program;
        program.setProcessEnvironment(home.environment());
        // Checked today already: the program asks no server for its version.
        QDir().mkpath(home.dataFolder());
        // The temporary QSettings is destroyed at the end of this statement and writes its file
        // then, so the date is on disk before the program starts.
        QSettings(home.dataFolder() + "/Tessary.ini", QSettings::IniFormat)
                .setValue(QStringLiteral("LAST_VERSION_CHECK"), QDate::currentDate());
        program.start(QStringLiteral(TESSARY_VIEWER_PROGRAM), { home.dir.path() });
        QVERIFY(program.waitForStarted());

        // The console destination writes each line at once.
        QString console;
        // Each try reads only the output that is new, so it is added to what came before. This
        // finds a text split over two reads and keeps all the output for the comparison with the
        // log file.
        QTRY_VERIFY_WITH_TIMEOUT((console += QString::fromLocal8Bit(program.readAllStandardError()))
                                         .contains("Main window shown"),
                                 60000);
        const QString iniPath = home.dataFolder() + "/Tessary.ini";
        // The file is written by another process, so each try opens it anew. The key is one of the
        // defaults that loading the configuration stores.
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(iniPath, QSettings::IniFormat).contains("QUICK_NAVI_MODE"), 20000);
        QVERIFY(QFile::exists(home.dataFolder() + "/tessary.log"));
        QVERIFY(QFileInfo(QDir(home.dir.filePath("XDG_DATA_HOME")).filePath("Tessary/plugins/imageformats")).isDir());

        QVERIFY(QFileInfo::exists(home.dataFolder() + "/themes/builtin/light/open_disabled.svg")
                || QFileInfo::exists(home.dataFolder() + "/themes/builtin/dark/open_disabled.svg"));

        // SIGTERM ends the viewer as closing its window does.
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // Picks up what was written between the last try and the exit. Without it the closing
        // lines would be in the file but not in the console text.
        console += QString::fromLocal8Bit(program.readAllStandardError());

        const QStringList lines = console.split('\n', Qt::SkipEmptyParts);
        QStringList logLines;
        for (const QString &line : lines) {
            // Standard error can also carry text that did not come through the logger, so lines of
            // another form are left out. The log file gets no such allowance.
            if (logLinePattern.match(line).hasMatch())
                logLines << line;
        }
        // Opening the path is announced at info level, the window at debug.
        QVERIFY2(logLines.join('\n').contains("INFO ") && logLines.join('\n').contains(home.dir.path()),
                 qPrintable(console));
        QVERIFY(logLines.join('\n').contains("DEBUG"));
        // Read only after the program has ended, when its log is complete. The final comparison
        // covers whole lines in order, so both destinations must show the same time stamps down to
        // the millisecond.
        const QStringList fileLines = readLines(home.dataFolder() + "/tessary.log");
        for (const QString &line : fileLines)
            QVERIFY2(logLinePattern.match(line).hasMatch(), qPrintable(line));
        // Nothing the console showed is missing from the file.
        QCOMPARE(fileLines, logLines);
    }
};

QTEST_MAIN(TestViewerStartup)
#include "tst_viewerstartup.moc"
