/*
 * Backs the clock interface with a Qt elapsed timer and Qt's one-shot timers.
 */
#include "reading_lists/delayedprogressclock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
class SystemClock : public DelayedProgressClock
{
public:
    SystemClock() { m_started.start(); }
    qint64 nowMs() const override { return m_started.elapsed(); }
    void singleShot(int ms, QObject *context, std::function<void()> callback) override
    {
        QTimer::singleShot(ms, context, std::move(callback));
    }

private:
    QElapsedTimer m_started;
};
} // namespace

std::shared_ptr<DelayedProgressClock> DelayedProgressClock::system()
{
    // Created on the first call, which is therefore the zero point of nowMs(); later calls share
    // the same instance.
    static const std::shared_ptr<DelayedProgressClock> clock = std::make_shared<SystemClock>();
    return clock;
}
