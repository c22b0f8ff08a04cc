#pragma once

#include <QtGlobal>

#include <atomic>

// The bytes of request bodies that all connections of a listener may hold at
// once. A body is counted from its header (its announced length) or as its
// chunks arrive, until its request has been served; one that does not fit is
// refused rather than waited for. Thread-safe.
class HttpBodyBudget
{
public:
    explicit HttpBodyBudget(qint64 capacity)
        : m_capacity(capacity)
    {
    }
    HttpBodyBudget(const HttpBodyBudget &) = delete;
    HttpBodyBudget &operator=(const HttpBodyBudget &) = delete;

    bool tryReserve(qint64 bytes)
    {
        qint64 used = m_used.load();
        do {
            if (bytes > m_capacity - used)
                return false;
        } while (!m_used.compare_exchange_weak(used, used + bytes));
        return true;
    }
    void release(qint64 bytes) { m_used.fetch_sub(bytes); }

    qint64 capacity() const { return m_capacity; }
    qint64 used() const { return m_used.load(); }

private:
    const qint64 m_capacity;
    std::atomic<qint64> m_used { 0 };
};
