/*
 * Counts what is held of a limited amount and blocks callers of take() until their part fits. Each
 * caller draws a ticket, waits for its turn and for room, and leaves with a Share whose release or
 * destruction calls giveBack() and wakes the waiters. One mutex guards the counters, and a Share
 * points back at its budget, so the budget must outlive it.
 */
#include "util/sharebudget.h"

#include <QMutexLocker>

#include <utility>

ShareBudget::Share::Share(Share &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_amount(std::exchange(other.m_amount, 0))
{
}

ShareBudget::Share &ShareBudget::Share::operator=(Share &&other) noexcept
{
    if (this != &other) {
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_amount = std::exchange(other.m_amount, 0);
    }
    return *this;
}

ShareBudget::Share::~Share()
{
    release();
}

void ShareBudget::Share::release()
{
    // Both fields are cleared as they are read, so a second release, or one on a moved-from share,
    // gives nothing back twice.
    if (m_budget)
        std::exchange(m_budget, nullptr)->giveBack(std::exchange(m_amount, 0));
}

ShareBudget::ShareBudget(qint64 capacity)
    : m_capacity(qMax<qint64>(1, capacity))
{
}

DecodePixelBudget &DecodePixelBudget::process()
{
    static DecodePixelBudget budget;
    return budget;
}

InflatedBytesBudget &InflatedBytesBudget::process()
{
    static InflatedBytesBudget budget;
    return budget;
}

ShareBudget::Share ShareBudget::take(qint64 amount)
{
    amount = qMax<qint64>(0, amount);
    QMutexLocker locker(&m_mutex);
    ++m_waiting;
    // The ticket keeps the order: with capacity 100 and 70 held, a request for 40 waits, and a
    // later one for 10 waits behind it although it would fit.
    const quint64 ticket = m_nextTicket++;
    // Larger than the whole budget: alone, once every other share is back.
    while (ticket != m_serving || (m_holders > 0 && m_used + amount > m_capacity))
        m_freed.wait(&m_mutex);
    --m_waiting;
    ++m_serving;
    m_used += amount;
    ++m_holders;
    m_peakHolders = qMax(m_peakHolders, m_holders);
    m_peakUsed = qMax(m_peakUsed, m_used);
    locker.unlock();
    // The next in line may fit beside this one.
    m_freed.wakeAll();
    return Share(this, amount);
}

void ShareBudget::giveBack(qint64 amount)
{
    {
        QMutexLocker locker(&m_mutex);
        m_used -= amount;
        --m_holders;
    }
    // Wakes all, since a single wake could reach a thread whose ticket is not next, and it would
    // just sleep again.
    m_freed.wakeAll();
}

qint64 ShareBudget::capacity() const
{
    QMutexLocker locker(&m_mutex);
    return m_capacity;
}

void ShareBudget::setCapacity(qint64 capacity)
{
    {
        QMutexLocker locker(&m_mutex);
        m_capacity = qMax<qint64>(1, capacity);
    }
    m_freed.wakeAll();
}

int ShareBudget::peakHolders() const
{
    QMutexLocker locker(&m_mutex);
    return m_peakHolders;
}

qint64 ShareBudget::peakInUse() const
{
    QMutexLocker locker(&m_mutex);
    return m_peakUsed;
}

void ShareBudget::resetPeak()
{
    QMutexLocker locker(&m_mutex);
    // Shares still out stay counted, so the peak restarts from the present level, not from zero.
    m_peakHolders = m_holders;
    m_peakUsed = m_used;
}

qint64 ShareBudget::inUse() const
{
    QMutexLocker locker(&m_mutex);
    return m_used;
}

int ShareBudget::waiting() const
{
    QMutexLocker locker(&m_mutex);
    return m_waiting;
}
