/*
 * Decides at each tick whether an update is due, from a Policy read out of the settings and two
 * remembered values: the time of the previous tick and the date of the last daily run. start()
 * sets the first, and check() moves both on.
 */
#include "library/updateschedule.h"

#include <QSettings>

UpdateSchedule::Policy UpdateSchedule::readPolicy(const QSettings &settings)
{
    Policy policy;
    policy.periodically = settings.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY"), false).toBool();
    policy.intervalCode = settings.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 2).toInt();
    policy.daily = settings.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME"), false).toBool();
    const QVariant time
            = settings.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME"), QStringLiteral("00:00"));
    // The value may arrive as a QTime or as text. Text such as "7:05" fails the two-digit pattern
    // and is read by the second one; if both fail, the time stays invalid and dailyDue() refuses
    // it.
    if (time.metaType().id() == QMetaType::QTime) {
        policy.time = time.toTime();
    } else {
        const QString text = time.toString().trimmed();
        policy.time = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (!policy.time.isValid())
            policy.time = QTime::fromString(text, QStringLiteral("H:mm"));
    }
    return policy;
}

qint64 UpdateSchedule::intervalMs(int code)
{
    static constexpr qint64 minute = 60 * 1000;
    switch (code) {
    case 0:
        return 30 * minute;
    case 1:
        return 60 * minute;
    case 2:
        return 2 * 60 * minute;
    case 3:
        return 4 * 60 * minute;
    case 4:
        return 8 * 60 * minute;
    case 5:
        return 12 * 60 * minute;
    case 6:
        return 24 * 60 * minute;
    default:
        return -1;
    }
}

void UpdateSchedule::start(const QDateTime &now)
{
    m_previousCheck = now;
}

bool UpdateSchedule::dailyDue(const Policy &policy, const QDateTime &now) const
{
    if (!policy.daily || !policy.time.isValid() || m_lastDailyRun == now.date())
        return false;
    const QTime minute(policy.time.hour(), policy.time.minute());
    const QDateTime target(now.date(), minute);
    if (now < target)
        return false;
    if (now < target.addSecs(60))
        return true;
    // With 03:00 set, ticks at 02:59:58 and 03:01:01 both miss the minute, yet the second is due
    // because the first came before the target.
    return m_previousCheck.isValid() && m_previousCheck < target;
}

UpdateSchedule::Decision UpdateSchedule::check(const Policy &policy, qint64 msSincePeriodic, const QDateTime &now)
{
    // Asked before m_previousCheck is overwritten, since dailyDue() compares the target with the
    // old tick.
    const bool daily = dailyDue(policy, now);
    m_previousCheck = now;
    if (daily)
        m_lastDailyRun = now.date();

    if (policy.periodically) {
        const qint64 interval = intervalMs(policy.intervalCode);
        // Without the first test, the -1 of an unknown code would be due at every tick.
        if (interval >= 0 && msSincePeriodic >= interval)
            return Decision::Periodic;
    }
    return daily ? Decision::Daily : Decision::None;
}
