#pragma once

#include <QDebug>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Tessary {

enum class LogLevel : int { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Fatal = 5, Off = 6 };

// "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL": always five characters.
QString logLevelName(LogLevel level);

// Parses the command-line words "trace", "debug", "info", "warn" and "error"
// (exact, case-sensitive); false for anything else.
bool parseLogLevel(const QString &text, LogLevel *level);

// Where formatted log lines end up. write() and flush() are only ever called
// by one thread at a time (the logger's writer thread while it runs), so
// destinations need no lock. flush() follows every batch of lines that holds
// a warning or worse, so that a program that is killed or crashes leaves its
// last problems on disk.
class LogDestination
{
public:
    virtual ~LogDestination() = default;
    virtual void write(const QString &line) = 0;
    virtual void flush() { }
};

// The process-wide logger. Callers on any thread format their line and queue
// it; one writer thread hands the queue to the destinations, so a slow disk
// never blocks the thread that logs. Lines keep the order in which they were
// queued.
class Logger
{
public:
    static Logger &instance();

    void setLoggingLevel(LogLevel level);
    LogLevel loggingLevel() const;
    // True when a message of this level passes the current level.
    bool admits(LogLevel level) const { return static_cast<int>(level) >= m_level.load(std::memory_order_relaxed); }

    // Destinations receive lines in the order they were added.
    void addDestination(std::unique_ptr<LogDestination> destination);
    void removeAllDestinations();

    // Queues "%1 %2 %3" (level name, local time, message) when the level passes.
    void write(LogLevel level, const QString &message);

    // Blocks until every line queued so far has reached the destinations.
    void flush();
    // Writes what is queued and stops the writer thread; later lines are
    // written synchronously by the calling thread.
    void shutDownLoggerThread();

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    Logger();
    ~Logger();
    struct QueuedLine
    {
        LogLevel level;
        QString text;
    };
    void run();
    void deliver(const std::deque<QueuedLine> &lines);

    std::atomic<int> m_level { static_cast<int>(LogLevel::Info) };
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QueuedLine> m_queue;
    std::mutex m_destinationsMutex;
    std::vector<std::unique_ptr<LogDestination>> m_destinations;
    std::thread m_thread;
    bool m_stopping = false;
    bool m_threadRunning = false;
    quint64 m_queued = 0;
    quint64 m_delivered = 0;
};

// One log line assembled through QDebug (so values print as QDebug prints
// them: items separated by a space, strings in quotes) and queued when the
// object goes out of scope.
class LogLine
{
public:
    explicit LogLine(LogLevel level);
    ~LogLine();
    QDebug &stream() { return *m_debug; }

    LogLine(const LogLine &) = delete;
    LogLine &operator=(const LogLine &) = delete;

private:
    LogLevel m_level;
    QString m_buffer;
    // Destroyed before the line is queued: QDebug writes into its string on destruction.
    std::optional<QDebug> m_debug;
};

} // namespace Tessary

// A one-pass loop rather than an if/else, so that the macro stays one
// statement inside a caller's own unbraced if/else.
#define TESSARY_LOG(level)                                                                                             \
    for (bool tessaryLogPending = ::Tessary::Logger::instance().admits(level); tessaryLogPending;                      \
         tessaryLogPending = false)                                                                                    \
    ::Tessary::LogLine(level).stream()

#define QLOG_TRACE() TESSARY_LOG(::Tessary::LogLevel::Trace)
#define QLOG_DEBUG() TESSARY_LOG(::Tessary::LogLevel::Debug)
#define QLOG_INFO() TESSARY_LOG(::Tessary::LogLevel::Info)
#define QLOG_WARN() TESSARY_LOG(::Tessary::LogLevel::Warn)
#define QLOG_ERROR() TESSARY_LOG(::Tessary::LogLevel::Error)
#define QLOG_FATAL() TESSARY_LOG(::Tessary::LogLevel::Fatal)
