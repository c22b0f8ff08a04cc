// The library manager's start-up steps as main() runs them: names, themes,
// logging at the level the command line leaves, the hidden start and the
// bare main window.

#include "librarystartup.h"
#include "tray/trayiconcontroller.h"
#include "window/librarywindow.h"

#include "library/tessarylibraries.h"

#include "log/logger.h"
#include "log/qtmessagetolog.h"

#include "gui/themes/thememanager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// Checks the library manager's start-up steps one by one against a running QApplication. The
// application is prepared once, before the tests that ask it for the paths of its settings and log
// files. The logging, hidden-start and window tests first delete the file whose content they
// depend on, then call the Tessary functions and compare what reaches the log, the settings or the
// window. These files and the process-wide logger are shared between the tests, so two runs over
// the same folders would disturb each other.
const QRegularExpression logLinePattern(QStringLiteral(
        "^(TRACE|DEBUG|INFO |WARN |ERROR|FATAL) \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} .*$"));

// A file that can't be opened gives an empty list, so a missing log shows up as a mismatch of
// levels. Skipping empty parts drops the piece after the last newline, which would fail the line
// pattern.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot named like another plus
// "_data" supplies the rows for it.
class TestLibraryStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Tessary::prepareLibraryApplication(); }

    void applicationIsPrepared()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("TessaryLibrary"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tessary"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("10.5.1"));
        // Just the tail is compared, because the folders above it depend on the environment of the
        // run.
        QVERIFY(Tessary::libraryManagerSettingsFilePath().endsWith(
                QLatin1String("/Tessary/TessaryLibrary/TessaryLibrary.ini")));
        QVERIFY(Tessary::libraryManagerLogFilePath().endsWith(
                QLatin1String("/Tessary/TessaryLibrary/tessarylibrary.log")));
        // XDG_DATA_HOME has to be set for the run: with an empty value QDir would look in the
        // working directory.
        QVERIFY(QFileInfo(QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Tessary/plugins/imageformats"))
                        .isDir());
        // Following the system: one of the library manager's default themes.
        const Theme &theme = ThemeManager::instance().currentTheme();
        QVERIFY2(theme.meta.id == "builtin/light" || theme.meta.id == "builtin/dark", qPrintable(theme.meta.id));
        QCOMPARE(theme.meta.targetApp, QStringLiteral("TessaryLibrary"));
    }

    void logging_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expectedLevels");

        // The expected texts are five characters wide, so INFO and WARN carry a trailing blank.
        QTest::newRow("no option: error and above") << QStringList() << QStringList { "ERROR" };
        QTest::newRow("debug lets Qt's debug messages in")
                << QStringList { "--loglevel", "debug" } << QStringList { "DEBUG", "INFO ", "WARN ", "ERROR" };
        QTest::newRow("trace") << QStringList { "--loglevel=trace" }
                               << QStringList { "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR" };
        QTest::newRow("warn") << QStringList { "--loglevel=warn" } << QStringList { "WARN ", "ERROR" };
    }

    // As main runs it: the log starts at error, then the command line's level.
    void logging()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expectedLevels);

        // Rows share one logger, so the destinations of the previous row go before the log file is
        // deleted and logging starts afresh.
        Tessary::Logger::instance().removeAllDestinations();
        QFile::remove(Tessary::libraryManagerLogFilePath());
        Tessary::startLibraryLogging();
        QCommandLineParser parser;
        Tessary::setUpLibraryCommandLine(parser);
        QVERIFY(parser.parse(QStringList { "TessaryLibrary" } + arguments));
        std::optional<Tessary::LogLevel> level;
        // True means the arguments are acceptable, not that a level was given. Without the option
        // `level` stays empty and the starting level stands, which leaves just the ERROR line.
        QVERIFY(Tessary::requestedLibraryLogLevel(parser, &level));
        if (level)
            Tessary::Logger::instance().setLoggingLevel(*level);

        // Qt's messages go to the log just for these few lines. The former handler is back before
        // the checks below, so their output takes its usual way.
        const QtMessageHandler previous = qInstallMessageHandler(qtMessageToLog);
        QLOG_TRACE() << "a trace line";
        qDebug() << "a Qt debug message";
        qInfo() << "a Qt info message";
        qWarning() << "a Qt warning";
        // The highest level sent is critical, logged as ERROR; qFatal() would abort the test.
        qCritical() << "a Qt critical message";
        qInstallMessageHandler(previous);
        // The file is read right after this, so pending lines have to be written out first.
        Tessary::Logger::instance().flush();
        Tessary::Logger::instance().removeAllDestinations();

        QStringList levels;
        for (const QString &line : readLines(Tessary::libraryManagerLogFilePath())) {
            QVERIFY2(logLinePattern.match(line).hasMatch(), qPrintable(line));
            // The pattern has just proved that the first five characters are a level, so "WARN
            // 2024-..." yields "WARN ".
            levels << line.left(5);
        }
        QCOMPARE(levels, expectedLevels);
    }

    void badLogLevels_data()
    {
        QTest::addColumn<QString>("value");
        // Level names have to match exactly: other case, a leading blank, a number or an empty
        // value is refused.
        for (const char *value : { "warning", "WARN", "Debug", "", " info", "5" })
            QTest::newRow(value) << QString::fromLatin1(value);
    }

    void badLogLevels()
    {
        QFETCH(QString, value);
        QCommandLineParser parser;
        Tessary::setUpLibraryCommandLine(parser);
        // Parsing succeeds even here, since the parser merely takes the next argument as the
        // value; judging it is left to requestedLibraryLogLevel().
        QVERIFY(parser.parse({ "TessaryLibrary", "--loglevel", value }));
        std::optional<Tessary::LogLevel> level;
        QVERIFY(!Tessary::requestedLibraryLogLevel(parser, &level));
        QVERIFY(!level);
    }

    void hiddenStart_data()
    {
        QTest::addColumn<QVariant>("startToTray");
        QTest::addColumn<QVariant>("closeToTray");
        QTest::addColumn<bool>("hidden");

        // The expectation follows the machine: without a system tray even the rows with both
        // settings on expect a visible window.
        const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
        // An invalid QVariant means that the key isn't written at all, so this row tests the
        // defaults.
        QTest::newRow("neither") << QVariant() << QVariant() << false;
        QTest::newRow("start to tray alone shows the window") << QVariant(true) << QVariant(false) << false;
        QTest::newRow("close to tray alone") << QVariant(false) << QVariant(true) << false;
        // Without a tray there would be no way back to a hidden window.
        QTest::newRow("both, as far as a tray exists") << QVariant(true) << QVariant(true) << tray;
        QTest::newRow("both as INI text") << QVariant("true") << QVariant("true") << tray;
    }

    void hiddenStart()
    {
        QFETCH(QVariant, startToTray);
        QFETCH(QVariant, closeToTray);
        QFETCH(bool, hidden);

        // Keys of the previous row would otherwise survive and stand in for the ones this row
        // leaves out.
        QFile::remove(Tessary::libraryManagerSettingsFilePath());
        {
            // The block ends this object before the next one opens the file, as its destructor
            // writes the pending changes.
            QSettings settings(Tessary::libraryManagerSettingsFilePath(), QSettings::IniFormat);
            settings.beginGroup("libraryConfig");
            if (startToTray.isValid())
                settings.setValue("START_TO_TRAY", startToTray);
            if (closeToTray.isValid())
                settings.setValue("CLOSE_TO_TRAY", closeToTray);
        }
        QSettings settings(Tessary::libraryManagerSettingsFilePath(), QSettings::IniFormat);
        settings.beginGroup("libraryConfig");
        QCOMPARE(Tessary::windowStartsHidden(settings), hidden);
    }

    void bareWindow()
    {
        // The hidden-start rows leave a settings file behind; the window has to start without one
        // for the maximized state below.
        QFile::remove(Tessary::libraryManagerSettingsFilePath());
        LibraryWindow window;
        QCOMPARE(window.parent(), nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tessary Library"));
        QCOMPARE(window.minimumSize(), QSize(800, 480));
        // Without a saved geometry it shows itself maximized.
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        // Keys without group are keys of libraryConfig, for the window's life.
        QCOMPARE(window.parts().settings->group(), QStringLiteral("libraryConfig"));
        QCOMPARE(window.parts().settings->fileName(), Tessary::libraryManagerSettingsFilePath());
        QVERIFY(window.parts().libraries->getNames().isEmpty());

        // Installed on the application, it lets every event through.
        qApp->installEventFilter(&window);
        // Typed keys pass through the window's event filter first. If it swallowed them, this
        // unrelated field would stay empty.
        QLineEdit other;
        QTest::keyClicks(&other, QStringLiteral("ab"));
        QCOMPARE(other.text(), QStringLiteral("ab"));
        qApp->removeEventFilter(&window);
    }
};

// Creates a QApplication, which the widgets here can't do without.
QTEST_MAIN(TestLibraryStartup)
#include "tst_librarystartup.moc"
