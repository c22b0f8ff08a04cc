#pragma once

#include <QMutex>
#include <QWaitCondition>

// An amount of something the whole process must not hold too much of at
// once (pixels being decoded, bytes being inflated). Every user takes its
// share first: one that does not fit beside the shares held waits until
// they are given back, and one larger than the whole budget waits until no
// share is held and then runs alone. Shares are served in the order asked,
// so a large one is not passed by small ones for ever.
//
// Any thread may take a share; a thread must not take a second one of the
// same budget while it holds one (it could wait for itself), and while it
// holds one it must not wait for threads that may be waiting for a share.
class ShareBudget
{
public:
    // A share of the budget, given back when it goes.
    class Share
    {
    public:
        Share() = default;
        Share(Share &&other) noexcept;
        Share &operator=(Share &&other) noexcept;
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        ~Share();

        qint64 amount() const { return m_amount; }
        bool isHeld() const { return m_budget != nullptr; }
        void release();

    private:
        friend class ShareBudget;
        Share(ShareBudget *budget, qint64 amount)
            : m_budget(budget)
            , m_amount(amount)
        {
        }

        ShareBudget *m_budget = nullptr;
        qint64 m_amount = 0;
    };

    explicit ShareBudget(qint64 capacity);
    ShareBudget(const ShareBudget &) = delete;
    ShareBudget &operator=(const ShareBudget &) = delete;

    // Waits until the amount fits (blocks the calling thread).
    Share take(qint64 amount);

    qint64 capacity() const;
    // For tests, which cannot make gigabytes of work: changes the room
    // (shares already held keep theirs).
    void setCapacity(qint64 capacity);
    qint64 inUse() const;
    // Shares waiting for room now.
    int waiting() const;
    // The most shares held at once, and the most held in them, since the
    // budget was made or this was last reset.
    int peakHolders() const;
    qint64 peakInUse() const;
    void resetPeak();

private:
    void giveBack(qint64 amount);

    mutable QMutex m_mutex;
    qint64 m_capacity;
    QWaitCondition m_freed;
    qint64 m_used = 0;
    int m_holders = 0;
    int m_waiting = 0;
    int m_peakHolders = 0;
    qint64 m_peakUsed = 0;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

// The pixels being decoded at once in the whole process. Every decode of a
// page or cover takes its share first, so the scan's parallel windows, the
// server's request threads and the viewer's page threads together never hold
// more than about the budget (or one page at the page limit) in decoded
// images that no reader could shrink.
class DecodePixelBudget : public ShareBudget
{
public:
    // 2^28 pixels: a page at the page limit, or many ordinary ones at once.
    static constexpr qint64 defaultPixels = qint64(1) << 28;

    explicit DecodePixelBudget(qint64 pixels = defaultPixels)
        : ShareBudget(pixels)
    {
    }

    // The process's budget.
    static DecodePixelBudget &process();
};

// The bytes being inflated out of archives at once in the whole process: an
// entry takes its share before its bytes are allocated, and keeps it until
// they are handed to whoever keeps them (a comic's pages are counted where
// they are kept) or, for a caller that asks for it, until that caller is
// done with them. Each entry is also capped on its own (the archive's entry
// limit), so one small file cannot claim gigabytes, and many at once cannot
// either.
class InflatedBytesBudget : public ShareBudget
{
public:
    // One entry at the entry limit, or many ordinary pages at once.
    static constexpr qint64 defaultBytes = qint64(512) * 1024 * 1024;

    explicit InflatedBytesBudget(qint64 bytes = defaultBytes)
        : ShareBudget(bytes)
    {
    }

    // The process's budget.
    static InflatedBytesBudget &process();
};
