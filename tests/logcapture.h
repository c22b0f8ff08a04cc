/*
 * Records what the process-wide logger writes so that a test can read it back. The constructor
 * changes the logger's level and adds a destination that appends to a shared list; lines() flushes
 * the logger before it copies that list under the mutex. The destructor takes away all
 * destinations, not just its own, so only one of these can live at a time.
 */
#pragma once

// The log lines written while one of these lives, at the logger's level
// (info unless given).

#include "log/logger.h"

#include <QMutex>
#include <QStringList>

#include <memory>

class LogCapture
{
public:
    explicit LogCapture(Tessary::LogLevel level = Tessary::LogLevel::Info)
        : m_previousLevel(Tessary::Logger::instance().loggingLevel())
        , m_lines(std::make_shared<Lines>())
    {
        Tessary::Logger::instance().setLoggingLevel(level);
        Tessary::Logger::instance().addDestination(std::make_unique<Destination>(m_lines));
    }
    ~LogCapture()
    {
        Tessary::Logger::instance().flush();
        Tessary::Logger::instance().removeAllDestinations();
        Tessary::Logger::instance().setLoggingLevel(m_previousLevel);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every line so far, each "<level> <time> <message>".
    QStringList lines() const
    {
        Tessary::Logger::instance().flush();
        QMutexLocker locker(&m_lines->mutex);
        return m_lines->lines;
    }
    QStringList linesContaining(const QString &text) const { return lines().filter(text); }

private:
    // The logger owns the Destination, so the list is shared and survives whichever side goes
    // first.
    struct Lines
    {
        QMutex mutex;
        QStringList lines;
    };
    class Destination : public Tessary::LogDestination
    {
    public:
        explicit Destination(std::shared_ptr<Lines> lines)
            : m_lines(std::move(lines))
        {
        }
        void write(const QString &line) override
        {
            QMutexLocker locker(&m_lines->mutex);
            m_lines->lines.append(line);
        }

    private:
        std::shared_ptr<Lines> m_lines;
    };

    // Read before the constructor body changes the level, so the destructor can restore it.
    Tessary::LogLevel m_previousLevel;
    std::shared_ptr<Lines> m_lines;
};
