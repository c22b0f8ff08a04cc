#include "shell/kdstringsignaldebouncer.h"

namespace KDToolBox {

KDStringSignalDebouncer::KDStringSignalDebouncer(QObject *parent)
    : QObject(parent)
    , m_throttler(KDGenericSignalThrottler::Kind::Debouncer, KDGenericSignalThrottler::EmissionPolicy::Trailing)
{
    connect(&m_throttler, &KDGenericSignalThrottler::triggered, this, [this] {
        const QString value = m_lastValue;
        emit triggered(value);
    });
}

// The throttler is the last member: it goes first and makes a pending
// emission while the last value and this object's connections still exist.
KDStringSignalDebouncer::~KDStringSignalDebouncer() = default;

void KDStringSignalDebouncer::setTimeout(int milliseconds)
{
    m_throttler.setTimeout(milliseconds);
}

void KDStringSignalDebouncer::throttle(const QString &value)
{
    m_lastValue = value;
    m_throttler.throttle();
}

} // namespace KDToolBox
