#pragma once

#include <QMutex>
#include <QWaitCondition>

// The pixels being decoded at once in the whole process. Every decode of a
// page or cover takes its share first: one that does not fit beside the
// decodes running waits until they end, and one larger than the whole budget
// waits until nothing else is decoded and then runs alone. So the scan's
// parallel windows, the server's request threads and the viewer's page
// threads together never hold more than about the budget (or one page at
// the page limit) in decoded images that no reader could shrink.
//
// Any thread may take a share; a thread must not take a second one while it
// holds one (it could wait for itself).
class DecodePixelBudget
{
public:
    // 2^28 pixels: a page at the page limit, or many ordinary ones at once.
    static constexpr qint64 defaultPixels = qint64(1) << 28;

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

        qint64 pixels() const { return m_pixels; }
        void release();

    private:
        friend class DecodePixelBudget;
        Share(DecodePixelBudget *budget, qint64 pixels)
            : m_budget(budget)
            , m_pixels(pixels)
        {
        }

        DecodePixelBudget *m_budget = nullptr;
        qint64 m_pixels = 0;
    };

    explicit DecodePixelBudget(qint64 pixels = defaultPixels);

    // The process's budget.
    static DecodePixelBudget &process();

    // Waits until the pixels fit (blocks the calling thread).
    Share take(qint64 pixels);

    qint64 capacity() const;
    // For tests, which cannot make pages of a gigapixel: changes the room
    // (shares already held keep theirs).
    void setCapacity(qint64 pixels);
    qint64 inUse() const;
    // Shares waiting for room now.
    int waiting() const;
    // The most shares held at once since the budget was made or this was
    // last reset.
    int peakHolders() const;
    void resetPeak();

private:
    void giveBack(qint64 pixels);

    mutable QMutex m_mutex;
    qint64 m_capacity;
    QWaitCondition m_freed;
    qint64 m_used = 0;
    int m_holders = 0;
    int m_waiting = 0;
    int m_peakHolders = 0;
    // Served in the order asked, so a large decode is not passed by small
    // ones for ever.
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};
