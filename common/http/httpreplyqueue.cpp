/*
 * Carries reply pieces from a handler thread to an I/O thread under one mutex, with a limit on
 * waiting bytes. push() appends, wakes the I/O side and then blocks while too much is queued;
 * front() copies pieces out without removing them, and consume() drops what was written and
 * releases the waiting handler. An atomic counter shared by all queues limits the file pieces, so
 * each path that drops one must give its slot back.
 */
#include "http/httpreplyqueue.h"

#include "util/filedescriptor.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace {

// File pieces waiting in all queues.
std::atomic<int> queuedFiles { 0 };

// Adds first and tests the old value, so two threads cannot both take the last slot: an old count
// of 127 succeeds, 128 is undone. Relaxed order is enough, as the counter guards no other data.
bool takeFileSlot()
{
    if (queuedFiles.fetch_add(1, std::memory_order_relaxed) < HttpReplyQueue::maxQueuedFiles)
        return true;
    queuedFiles.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

// Slots belong to pieces, not files: two pieces of one file hold two.
template<typename Pieces> void releaseFileSlots(const Pieces &pieces)
{
    for (const HttpReplyPiece &piece : pieces) {
        if (piece.file)
            queuedFiles.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace

// Must run on the I/O thread, since the current thread is remembered as the one push() never
// blocks.
HttpReplyQueue::HttpReplyQueue(std::function<void()> wake, int writeTimeoutMs, bool takesFiles)
    : m_wake(std::move(wake))
    , m_writeTimeoutMs(qMax(1, writeTimeoutMs))
    , m_takesFiles(takesFiles)
    , m_ioThread(QThread::currentThread())
{
}

HttpReplyQueue::~HttpReplyQueue()
{
    // Covers pieces still queued without a close(); after one the list is empty, so no slot is
    // released twice.
    releaseFileSlots(m_pieces);
}

bool HttpReplyQueue::push(const Piece *pieces, int count)
{
    // Files beyond what the queues may hold are read here, outside the lock.
    std::vector<Piece> read;
    for (int i = 0; i < count; ++i) {
        const Piece &piece = pieces[i];
        if (!piece.file || piece.length <= 0 || takeFileSlot())
            continue;
        // The caller's array is const, so it is copied at the first replacement; usually no copy
        // is made.
        if (read.empty())
            read.assign(pieces, pieces + count);
        if (!piece.bytes.isNull()) {
            read[size_t(i)] = { piece.bytes, piece.copyOffset, piece.length, nullptr };
            continue;
        }
        const std::optional<QByteArray> bytes = piece.file->read(piece.offset, piece.length);
        if (bytes && bytes->size() == piece.length) {
            read[size_t(i)] = { *bytes, 0, piece.length, nullptr };
        } else {
            // Left to the I/O side, which ends the connection where the
            // file fails.
            queuedFiles.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (!read.empty())
        pieces = read.data();
    bool wake = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_closed) {
            // These pieces never reached m_pieces, so close() could not release their slots.
            for (int i = 0; i < count; ++i) {
                if (pieces[i].file && pieces[i].length > 0)
                    queuedFiles.fetch_sub(1, std::memory_order_relaxed);
            }
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (pieces[i].length <= 0)
                continue;
            m_pieces.push_back(pieces[i]);
            m_queuedBytes += pieces[i].length;
        }
        // One wake is enough until front() clears the flag, so a burst of pushes does not flood
        // the I/O thread.
        if (!m_wakePending && m_queuedBytes > 0) {
            m_wakePending = true;
            wake = true;
        }
    }
    // Called without the lock, so the callback may itself use the queue.
    if (wake)
        m_wake();
    // This thread is the one that drains the queue, so waiting here would never end.
    if (QThread::currentThread() == m_ioThread)
        return true;
    QMutexLocker locker(&m_mutex);
    while (!m_closed && m_queuedBytes > highWater) {
        const quint64 before = m_consumedTotal;
        // Handlers are woken only at highWater or below, so a timeout alone does not prove a
        // stall. If m_consumedTotal has moved, the client is slow but reading, and the wait starts
        // afresh.
        if (!m_drained.wait(&m_mutex, QDeadlineTimer(m_writeTimeoutMs)) && m_consumedTotal == before && !m_closed) {
            // The client has read nothing for the whole time.
            m_stalled = true;
            m_closed = true;
            locker.unlock();
            // Brings the I/O side round to notice the stall.
            m_wake();
            return false;
        }
    }
    return !m_closed;
}

bool HttpReplyQueue::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return !m_closed;
}

int HttpReplyQueue::front(Piece *out, int maxCount)
{
    QMutexLocker locker(&m_mutex);
    // Cleared under the lock that covers the copying, so a piece pushed later causes a new wake.
    m_wakePending = false;
    int count = 0;
    for (auto it = m_pieces.cbegin(); it != m_pieces.cend() && count < maxCount; ++it)
        out[count++] = *it;
    return count;
}

void HttpReplyQueue::consume(qint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_consumedTotal += quint64(bytes);
    m_queuedBytes -= bytes;
    while (bytes > 0 && !m_pieces.empty()) {
        Piece &piece = m_pieces.front();
        if (bytes >= piece.length) {
            bytes -= piece.length;
            if (piece.file)
                queuedFiles.fetch_sub(1, std::memory_order_relaxed);
            m_pieces.pop_front();
        } else {
            // Both offsets move, so the rest is right from either source: after 300 of 1000 bytes,
            // 700 remain from 300 further on.
            piece.offset += bytes;
            piece.copyOffset += bytes;
            piece.length -= bytes;
            bytes = 0;
        }
    }
    if (m_queuedBytes <= highWater)
        m_drained.wakeAll();
}

bool HttpReplyQueue::isEmpty() const
{
    QMutexLocker locker(&m_mutex);
    return m_pieces.empty();
}

bool HttpReplyQueue::hasStalled() const
{
    QMutexLocker locker(&m_mutex);
    return m_stalled;
}

void HttpReplyQueue::close()
{
    QMutexLocker locker(&m_mutex);
    m_closed = true;
    releaseFileSlots(m_pieces);
    m_pieces.clear();
    m_queuedBytes = 0;
    // A handler blocked in push() wakes, sees m_closed and returns false.
    m_drained.wakeAll();
}
