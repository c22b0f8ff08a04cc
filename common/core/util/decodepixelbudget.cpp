/*
 * Shares out a bounded number of pixels among threads with a ticket queue. take blocks until its
 * ticket is served and the pixels fit, then returns a Share, which hands them back through
 * giveBack. One mutex guards the counters. Wakes go to all waiters, because only the thread with
 * the served ticket can go on and a single wake might reach another.
 */
#include "util/decodepixelbudget.h"

#include <QMutexLocker>

#include <utility>

DecodePixelBudget::Share::Share(Share &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_pixels(std::exchange(other.m_pixels, 0))
{
}

DecodePixelBudget::Share &DecodePixelBudget::Share::operator=(Share &&other) noexcept
{
    // Self-assignment must be skipped, or release would empty the share before its values are
    // moved.
    if (this != &other) {
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_pixels = std::exchange(other.m_pixels, 0);
    }
    return *this;
}

DecodePixelBudget::Share::~Share()
{
    release();
}

void DecodePixelBudget::Share::release()
{
    // The exchange clears the pointer, so a second call, or the destructor after a call, gives
    // nothing back.
    if (m_budget)
        std::exchange(m_budget, nullptr)->giveBack(std::exchange(m_pixels, 0));
}

DecodePixelBudget::DecodePixelBudget(qint64 pixels)
    : m_capacity(qMax<qint64>(1, pixels))
{
}

DecodePixelBudget &DecodePixelBudget::process()
{
    static DecodePixelBudget budget;
    return budget;
}

DecodePixelBudget::Share DecodePixelBudget::take(qint64 pixels)
{
    pixels = qMax<qint64>(0, pixels);
    QMutexLocker locker(&m_mutex);
    ++m_waiting;
    // With capacity 100 and 60 in use, a request for 50 waits, and a later one for 10 waits behind
    // it though it would fit.
    const quint64 ticket = m_nextTicket++;
    // Larger than the whole budget: alone, once every other decode ended.
    while (ticket != m_serving || (m_holders > 0 && m_used + pixels > m_capacity))
        m_freed.wait(&m_mutex);
    --m_waiting;
    ++m_serving;
    m_used += pixels;
    ++m_holders;
    m_peakHolders = qMax(m_peakHolders, m_holders);
    locker.unlock();
    // The next in line may fit beside this one.
    m_freed.wakeAll();
    return Share(this, pixels);
}

void DecodePixelBudget::giveBack(qint64 pixels)
{
    {
        QMutexLocker locker(&m_mutex);
        m_used -= pixels;
        --m_holders;
    }
    m_freed.wakeAll();
}

qint64 DecodePixelBudget::capacity() const
{
    QMutexLocker locker(&m_mutex);
    return m_capacity;
}

void DecodePixelBudget::setCapacity(qint64 pixels)
{
    {
        QMutexLocker locker(&m_mutex);
        m_capacity = qMax<qint64>(1, pixels);
    }
    m_freed.wakeAll();
}

int DecodePixelBudget::peakHolders() const
{
    QMutexLocker locker(&m_mutex);
    return m_peakHolders;
}

void DecodePixelBudget::resetPeak()
{
    QMutexLocker locker(&m_mutex);
    m_peakHolders = m_holders;
}

qint64 DecodePixelBudget::inUse() const
{
    QMutexLocker locker(&m_mutex);
    return m_used;
}

int DecodePixelBudget::waiting() const
{
    QMutexLocker locker(&m_mutex);
    return m_waiting;
}
