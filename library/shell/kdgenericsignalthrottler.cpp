/*
 * Collapses bursts of throttle() calls with one single-shot timer and a pending flag. throttle()
 * raises the flag and starts the timer, onTimeout() emits if the flag is still up, and
 * emitTriggered() lowers it again.
 */
#include "shell/kdgenericsignalthrottler.h"

namespace KDToolBox {

KDGenericSignalThrottler::KDGenericSignalThrottler(Kind kind, EmissionPolicy emissionPolicy, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_emissionPolicy(emissionPolicy)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &KDGenericSignalThrottler::onTimeout);
}

KDGenericSignalThrottler::~KDGenericSignalThrottler()
{
    if (m_hasPendingEmission)
        emitTriggered();
    else
        m_timer.stop();
}

void KDGenericSignalThrottler::setTimeout(int milliseconds)
{
    if (m_timer.interval() == milliseconds)
        return;
    m_timer.setInterval(milliseconds);
    emit timeoutChanged(milliseconds);
}

void KDGenericSignalThrottler::setTimerType(Qt::TimerType timerType)
{
    if (m_timer.timerType() == timerType)
        return;
    m_timer.setTimerType(timerType);
    emit timerTypeChanged(timerType);
}

void KDGenericSignalThrottler::throttle()
{
    m_hasPendingEmission = true;
    if (m_emissionPolicy == EmissionPolicy::Leading && !m_timer.isActive()) {
        // Leading: the first call of a burst is emitted at once.
        emitTriggered();
        m_timer.start();
        return;
    }
    // With trailing emission, a 100 ms timeout and calls at 0, 60 and 120 ms, a debouncer restarts
    // each time and emits at 220. A throttler emits at 100 and 200.
    if (m_kind == Kind::Debouncer || !m_timer.isActive())
        m_timer.start();
}

void KDGenericSignalThrottler::onTimeout()
{
    if (m_hasPendingEmission) {
        emitTriggered();
        // A throttler keeps its rhythm while calls keep coming.
        if (m_kind == Kind::Throttler)
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void KDGenericSignalThrottler::emitTriggered()
{
    // Lowered before the signal: under the trailing policy, a directly connected slot may call
    // throttle() again, and that request must survive.
    m_hasPendingEmission = false;
    emit triggered();
}

} // namespace KDToolBox
