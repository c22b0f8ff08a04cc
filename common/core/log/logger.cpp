/*
 * Formats log lines on the calling thread and passes them through a queue to one writer thread,
 * which delivers them in batches. One mutex guards the queue, its counters and the thread state,
 * another the destinations; the two are never held together, so logging does not wait for a
 * destination's write. The counters of queued and delivered lines let flush() know when its lines
 * are out. Once the thread has stopped, callers deliver their lines themselves.
 */
#include "logger.h"

#include <QDateTime>

namespace Tessary {

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace:
        return QStringLiteral("TRACE");
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO ");
    case LogLevel::Warn:
        return QStringLiteral("WARN ");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    case LogLevel::Fatal:
        return QStringLiteral("FATAL");
    case LogLevel::Off:
        break;
    }
    return QStringLiteral("OFF  ");
}

// Leaves *level untouched when no word matches; "fatal" and "off" are not accepted.
bool parseLogLevel(const QString &text, LogLevel *level)
{
    static const std::pair<const char *, LogLevel> words[] = {
        { "trace", LogLevel::Trace }, { "debug", LogLevel::Debug }, { "info", LogLevel::Info },
        { "warn", LogLevel::Warn },   { "error", LogLevel::Error },
    };
    for (const auto &[word, value] : words) {
        if (text == QLatin1String(word)) {
            *level = value;
            return true;
        }
    }
    return false;
}

Logger &Logger::instance()
{
    // Never destroyed: lines logged from static destructors or late threads
    // must still find a logger.
    static Logger *logger = new Logger;
    return *logger;
}

Logger::Logger()
{
    // Set before the thread exists, so no lock is needed; the thread starts in the body, when the
    // members run() uses are initialized.
    m_threadRunning = true;
    m_thread = std::thread([this] { run(); });
}

Logger::~Logger()
{
    shutDownLoggerThread();
}

void Logger::setLoggingLevel(LogLevel level)
{
    m_level.store(static_cast<int>(level), std::memory_order_relaxed);
}

LogLevel Logger::loggingLevel() const
{
    return static_cast<LogLevel>(m_level.load(std::memory_order_relaxed));
}

void Logger::addDestination(std::unique_ptr<LogDestination> destination)
{
    // Delivery holds this mutex for a whole batch, so a new destination joins between batches.
    std::lock_guard lock(m_destinationsMutex);
    m_destinations.push_back(std::move(destination));
}

void Logger::removeAllDestinations()
{
    // Lines already queued still reach the old destinations before these are destroyed.
    flush();
    std::lock_guard lock(m_destinationsMutex);
    m_destinations.clear();
}

void Logger::write(LogLevel level, const QString &message)
{
    // Off is a threshold, not a message level; as the highest value it would otherwise pass
    // admits().
    if (level == LogLevel::Off || !admits(level))
        return;
    // The arg() overload taking several strings replaces all places in one pass, so a "%1" inside
    // the message stays as it is.
    QString line
            = QStringLiteral("%1 %2 %3")
                      .arg(logLevelName(level),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")), message);
    std::unique_lock lock(m_mutex);
    if (!m_threadRunning) {
        lock.unlock();
        deliver({ QueuedLine { level, std::move(line) } });
        return;
    }
    m_queue.push_back({ level, std::move(line) });
    ++m_queued;
    lock.unlock();
    m_wake.notify_one();
    // A fatal message is followed by abort(): it must be on disk before that.
    if (level == LogLevel::Fatal)
        flush();
}

void Logger::flush()
{
    std::unique_lock lock(m_mutex);
    // Lines queued later do not move the target: with 10 queued and 7 delivered, this waits for
    // the count to reach 10, even if an 11th arrives.
    const quint64 target = m_queued;
    m_drained.wait(lock, [&] { return !m_threadRunning || m_delivered >= target; });
    lock.unlock();
    std::lock_guard destinations(m_destinationsMutex);
    for (auto &destination : m_destinations)
        destination->flush();
}

void Logger::shutDownLoggerThread()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_threadRunning)
            return;
        // Changed under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard destinations(m_destinationsMutex);
    for (auto &destination : m_destinations)
        destination->flush();
}

void Logger::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        std::deque<QueuedLine> batch;
        // Taking the whole queue at once lets the delivery below run without the lock while
        // callers go on queueing.
        batch.swap(m_queue);
        const bool stopping = m_stopping;
        lock.unlock();
        deliver(batch);
        lock.lock();
        m_delivered += batch.size();
        // Lines queued during the last delivery get another pass. The flag falls under the same
        // lock as the empty check, so no line can be left in a queue that nobody reads.
        if (stopping && m_queue.empty()) {
            m_threadRunning = false;
            m_drained.notify_all();
            return;
        }
        m_drained.notify_all();
    }
}

void Logger::deliver(const std::deque<QueuedLine> &lines)
{
    if (lines.empty())
        return;
    // Also keeps callers that deliver their own lines after shutdown from writing at the same
    // time.
    std::lock_guard lock(m_destinationsMutex);
    bool problem = false;
    for (const QueuedLine &line : lines) {
        problem = problem || line.level >= LogLevel::Warn;
        for (auto &destination : m_destinations)
            destination->write(line.text);
    }
    // Once per batch: a burst of warnings costs one flush, not one each.
    if (problem) {
        for (auto &destination : m_destinations)
            destination->flush();
    }
}

LogLine::LogLine(LogLevel level)
    : m_level(level)
{
    m_debug.emplace(&m_buffer);
}

LogLine::~LogLine()
{
    m_debug.reset();
    // QDebug leaves a space after the last item of a string-backed stream.
    if (m_buffer.endsWith(QLatin1Char(' ')))
        m_buffer.chop(1);
    Logger::instance().write(m_level, m_buffer);
}

} // namespace Tessary
