#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

class QSettings;

// When the scheduled library updates are due, asked at each tick of the
// update coordinator's check timer (about once a minute).
//
// Periodic: every interval of the code UPDATE_LIBRARIES_PERIODICALLY_INTERVAL
// (0..6: 30 min, 1, 2, 4, 8, 12, 24 h) measured from the last periodic
// request. Daily: at the minute UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME. A tick
// timer drifts, so two ticks can fall in the set minute or none can; the
// daily update is due at the first tick in or after that minute, once per
// date: at a tick inside the minute, or at the first tick after it when the
// tick before came earlier than the minute.
class UpdateSchedule
{
public:
    enum class Decision { None, Periodic, Daily };

    struct Policy
    {
        bool periodically = false;
        int intervalCode = 2;
        bool daily = false;
        QTime time { 0, 0 }; // invalid: never due
    };

    // The group libraryConfig must be open.
    static Policy readPolicy(const QSettings &settings);
    // Milliseconds of an interval code, -1 for an unknown code.
    static qint64 intervalMs(int code);

    // The clock starts: a daily minute that has already passed today is not
    // caught up.
    void start(const QDateTime &now);
    // One tick; msSincePeriodic is the time since the last periodic request
    // (or start). Periodic wins when both are due; the daily update of that
    // date then counts as done.
    Decision check(const Policy &policy, qint64 msSincePeriodic, const QDateTime &now);

private:
    bool dailyDue(const Policy &policy, const QDateTime &now) const;

    QDateTime m_previousCheck;
    QDate m_lastDailyRun;
};
