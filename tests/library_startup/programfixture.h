#pragma once

// The TessaryLibrary program run as a user would, in the test's own home
// (tests/run-isolated.sh), so its settings, log and local socket are the
// ones this test reads.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace ProgramFixture {

// The Overview's line format: level, local time to the millisecond, message.
inline const QRegularExpression &logLinePattern()
{
    static const QRegularExpression pattern(
            QStringLiteral("^(TRACE|DEBUG|INFO |WARN |ERROR|FATAL) \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} .*$"));
    return pattern;
}

// What the program and this test share, once the test bears the program's names.
inline QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
inline QString settingsFile()
{
    return dataFolder() + QStringLiteral("/TessaryLibrary.ini");
}
inline QString logFile()
{
    return dataFolder() + QStringLiteral("/tessarylibrary.log");
}

inline void removeLogs()
{
    for (const char *suffix : { "", ".1", ".2" })
        QFile::remove(logFile() + QLatin1String(suffix));
}

inline QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines of the console output that are log lines.
inline QStringList logLines(const QString &console)
{
    QStringList lines;
    for (const QString &line : console.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (logLinePattern().match(line).hasMatch())
            lines << line;
    }
    return lines;
}

// A running program whose standard error is collected as it comes.
class Program
{
public:
    explicit Program(const QString &binary, const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(binary, arguments);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QProcess &process() { return m_process; }

    // Standard error so far.
    QString console()
    {
        m_console += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_console;
    }

    // Waits, keeping the test's event loop running, until standard error holds text.
    bool waitForConsole(const QString &text, int timeoutMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!console().contains(text)) {
            if (elapsed.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return console().contains(text);
            QTest::qWait(50);
        }
        return true;
    }

    bool finish(int timeoutMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (m_process.state() != QProcess::NotRunning && elapsed.elapsed() < timeoutMs)
            QTest::qWait(50);
        console();
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit;
    }

private:
    QProcess m_process;
    QString m_console;
};

} // namespace ProgramFixture
