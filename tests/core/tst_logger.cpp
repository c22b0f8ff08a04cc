/*
 * Checks logging from the call that writes a line to the place where the line ends up. Most tests
 * send messages through the Logger singleton, whose writer thread passes finished lines to its
 * destinations, here a list in memory or a file. Delivery happens on that other thread, so a test
 * calls flush() before it reads the list, or polls the file when the point is that no flush is
 * needed. Before each test the destinations and the level are reset, since the singleton keeps
 * them. The rotating file is also driven directly, without the logger.
 */
#include "log/logdestinations.h"
#include "log/logger.h"
#include "log/qtmessagetolog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using Tessary::LogLevel;
using Tessary::Logger;

namespace {

// Collects what the writer thread delivers.
class MemoryDestination : public Tessary::LogDestination
{
public:
    // Borrows the list without owning it, so the list has to outlive the destination.
    explicit MemoryDestination(QStringList *lines) : m_lines(lines) { }
    // Appends without a lock on the writer thread. Tests must therefore call flush() before they
    // touch the list.
    void write(const QString &line) override { m_lines->append(line); }

private:
    QStringList *m_lines;
};

// Gives an empty list when the file can't be opened, so a caller can poll for a file that isn't
// there yet. Skipping empty parts drops the piece after the final line break, which makes the size
// equal the number of non-empty lines.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The fresh memory destination at level
    // Trace lets all messages through unless a test raises the level.
    void init()
    {
        m_lines.clear();
        Logger::instance().removeAllDestinations();
        Logger::instance().addDestination(std::make_unique<MemoryDestination>(&m_lines));
        Logger::instance().setLoggingLevel(LogLevel::Trace);
    }
    // Runs after a failed test too, so no destination is left that points at this object's list or
    // at a removed temporary directory.
    void cleanup() { Logger::instance().removeAllDestinations(); }

    // Writes the levels as plain numbers, which also fixes the enum's values from 0 to 5. Names of
    // four letters are padded with a space to five.
    void lineFormat_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("trace") << 0 << "TRACE";
        QTest::newRow("debug") << 1 << "DEBUG";
        QTest::newRow("info") << 2 << "INFO ";
        QTest::newRow("warn") << 3 << "WARN ";
        QTest::newRow("error") << 4 << "ERROR";
        QTest::newRow("fatal") << 5 << "FATAL";
    }
    void lineFormat()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        Logger::instance().write(static_cast<LogLevel>(level), QStringLiteral("hello world"));
        Logger::instance().flush();
        QCOMPARE(m_lines.size(), 1);
        // Five characters of level, a space, the time down to milliseconds, a space and the
        // message. The fixed width means that "INFO " is captured with its trailing space.
        static const QRegularExpression shape(
                QStringLiteral("^(.{5}) (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) hello world$"));
        const auto match = shape.match(m_lines.first());
        QVERIFY2(match.hasMatch(), qPrintable(m_lines.first()));
        QCOMPARE(match.captured(1), name);
    }

    // A level admits itself and what is more severe, so Error lets Fatal pass and stops Warn. Off
    // stops even Fatal, which leaves one line of the three written.
    void levelFiltersAndQueries()
    {
        Logger &logger = Logger::instance();
        logger.setLoggingLevel(LogLevel::Error);
        QVERIFY(logger.admits(LogLevel::Error));
        QVERIFY(logger.admits(LogLevel::Fatal));
        QVERIFY(!logger.admits(LogLevel::Warn));
        QLOG_WARN() << "dropped";
        QLOG_ERROR() << "kept";
        logger.setLoggingLevel(LogLevel::Off);
        QLOG_FATAL() << "dropped too";
        logger.flush();
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().endsWith(QStringLiteral(" kept")));
    }

    void streamWritesLikeQDebug()
    {
        // Follows QDebug's rules: a plain literal is written bare, a QString in quotes, and the
        // items are separated by spaces.
        QLOG_INFO() << "Libraries:" << QStringLiteral("name [1, path]") << 42;
        Logger::instance().flush();
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines.first().endsWith(QStringLiteral(" Libraries: \"name [1, path]\" 42")), qPrintable(m_lines.first()));
    }

    void parseLevelWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("level");
        QTest::newRow("trace") << "trace" << true << 0;
        QTest::newRow("debug") << "debug" << true << 1;
        QTest::newRow("info") << "info" << true << 2;
        QTest::newRow("warn") << "warn" << true << 3;
        QTest::newRow("error") << "error" << true << 4;
        QTest::newRow("warning is not a level") << "warning" << false << -1;
        QTest::newRow("case matters") << "Info" << false << -1;
    }
    void parseLevelWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, valid);
        QFETCH(int, level);
        // Starts from a value that no valid row expects, so a parser that returned true without
        // setting the level would fail. In the invalid rows the -1 is never compared.
        LogLevel parsed = LogLevel::Off;
        QCOMPARE(Tessary::parseLogLevel(word, &parsed), valid);
        if (valid)
            QCOMPARE(static_cast<int>(parsed), level);
    }

    void qtMessagesReachTheLogger()
    {
        Logger::instance().setLoggingLevel(LogLevel::Warn);
        // The message handler belongs to the whole process. The previous one is put back before
        // the checks, because a failing check returns early and would leave this one installed.
        const QtMessageHandler previous = qInstallMessageHandler(qtMessageToLog);
        qDebug() << "below the level";
        qWarning() << "a warning";
        qCritical() << "a critical";
        qInstallMessageHandler(previous);
        Logger::instance().flush();
        // qDebug falls below Warn and is dropped, and qCritical arrives as ERROR, so two lines
        // remain.
        QCOMPARE(m_lines.size(), 2);
        QVERIFY(m_lines.at(0).startsWith(QStringLiteral("WARN ")));
        QVERIFY(m_lines.at(0).endsWith(QStringLiteral("a warning")));
        QVERIFY(m_lines.at(1).startsWith(QStringLiteral("ERROR")));
    }

    // Eight threads write 2000 lines each, and all 16000 have to arrive. Lines of different
    // threads may mix, but those of one thread must keep their order.
    void concurrentWritersLoseNoLine()
    {
        constexpr int threads = 8;
        constexpr int perThread = 2000;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([t] {
                // Each message names its thread and its count, such as "w3 17", for the order
                // check below.
                for (int i = 0; i < perThread; ++i)
                    Logger::instance().write(LogLevel::Info, QStringLiteral("w%1 %2").arg(t).arg(i));
            });
        }
        for (auto &writer : writers)
            writer.join();
        // The writers are joined first, so nothing can be added after this flush and the list can
        // be read.
        Logger::instance().flush();
        QCOMPARE(m_lines.size(), threads * perThread);
        // Each writer's lines keep their order.
        QList<int> next(threads, 0);
        for (const QString &line : std::as_const(m_lines)) {
            const QStringList words = line.split(QLatin1Char(' '));
            // For a line ending in "w3 17" the second last word is "w3", and dropping the "w"
            // gives thread 3. The last word must then equal next[3], so a lost, repeated or
            // swapped line shows up here.
            const int t = words.at(words.size() - 2).mid(1).toInt();
            QCOMPARE(words.last().toInt(), next[t]);
            ++next[t];
        }
    }

    void fileRotatesBySize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessarylibrary.log"));
        {
            // Takes the path, the size limit in bytes and the number of old files to keep. The
            // inner braces destroy it before the files are read.
            Tessary::RotatingFileLogDestination file(path, 1000, 2);
            const QString line(99, QLatin1Char('x')); // 100 bytes with the line break
            for (int i = 0; i < 35; ++i)
                file.write(line);
            file.flush();
        }
        // 35 lines of 100 bytes at 10 a file: the newest 5 in the file, 10 in
        // each of the two old files, the oldest 10 gone.
        QCOMPARE(readLines(path).size(), 5);
        QCOMPARE(readLines(path + QStringLiteral(".1")).size(), 10);
        QCOMPARE(readLines(path + QStringLiteral(".2")).size(), 10);
        QVERIFY(!QFile::exists(path + QStringLiteral(".3")));
        QVERIFY(QFileInfo(path).size() <= 1000);
    }

    void fileKeepsWhatWasThere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.log"));
        // The second pass opens the path that the first one filled and must append to it. Each
        // destination is destroyed at the end of its pass, and that has to put its line on disk,
        // as no flush is called.
        for (int run = 0; run < 2; ++run) {
            Tessary::RotatingFileLogDestination file(path);
            file.write(QStringLiteral("run %1").arg(run));
        }
        QCOMPARE(readLines(path), QStringList({ "run 0", "run 1" }));
    }

    void problemsReachTheFileAtOnce_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("warn") << int(LogLevel::Warn);
        QTest::newRow("error") << int(LogLevel::Error);
    }
    // A program killed while it runs keeps its last warning: the line is on
    // disk without a flush from the program's end.
    void problemsReachTheFileAtOnce()
    {
        QFETCH(int, level);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessarylibrary.log"));
        Logger &logger = Logger::instance();
        // Joins the memory destination from init, and the logger now owns it.
        logger.addDestination(std::make_unique<Tessary::RotatingFileLogDestination>(path));
        logger.write(LogLevel::Info, QStringLiteral("an ordinary line"));
        logger.write(static_cast<LogLevel>(level), QStringLiteral("the disk is full"));
        // Read through a handle of its own, as another process would.
        QTRY_VERIFY_WITH_TIMEOUT(readLines(path).join(QLatin1Char('\n')).contains(QLatin1String("the disk is full")),
                                 20000);
        // The ordinary line was written first and has to be in the file as well: the warning
        // brings out what was waiting before it, in order.
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().endsWith(QLatin1String("an ordinary line")));
    }

private:
    // A member and not a local, so it is still alive when cleanup removes the destination that
    // points at it.
    QStringList m_lines;
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
