#pragma once

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

class FileDescriptor;
class QThread;

// A part of a reply: length bytes of bytes from offset on, or, when file is
// set, of that file (sent by the system from the page cache, never read
// here). bytes owns its storage (never raw data) and the file is shared, so
// the part stays valid wherever it travels; the file closes with the last
// part that holds it. A file part may also carry its bytes in memory (bytes,
// from copyOffset on), which go instead where no more files may wait. keep
// is whatever the handler needs alive until the piece is sent or dropped
// (the owner of the memory its bytes share, which counts them).
struct HttpReplyPiece
{
    QByteArray bytes;
    qsizetype offset = 0;
    qsizetype length = 0;
    std::shared_ptr<const FileDescriptor> file;
    qsizetype copyOffset = 0;
    std::shared_ptr<const void> keep = nullptr;
};

// The bytes of one connection's replies on their way from the thread of a
// request handler to the connection's I/O thread, as pieces that share the
// handler's arrays (a page's bytes are never copied on the way) or name a
// range of a file.
//
// A file piece keeps its file open while it waits. All queues together hold
// at most maxQueuedFiles of them; beyond, push sends the piece's bytes in
// memory, or reads the range into bytes where it carries none,
// so that clients that read nothing cannot take the descriptors the process
// keeps for its databases and comics.
//
// The handler's side (push) waits while more than highWater bytes are queued
// and gives up when the client takes nothing for the write timeout; the I/O
// side (pieces, consume) writes them out. close() ends both: further pushes
// fail and a waiting handler returns at once.
class HttpReplyQueue
{
public:
    using Piece = HttpReplyPiece;

    static constexpr qint64 highWater = 1024 * 1024;
    static constexpr int maxQueuedFiles = 128;

    // wake runs on the pushing thread when bytes arrive in an empty queue;
    // it has to bring the I/O thread to drain. takesFiles: whether the I/O
    // side sends file pieces itself (a plain socket); otherwise a reply
    // reads its files into bytes before pushing them.
    HttpReplyQueue(std::function<void()> wake, int writeTimeoutMs, bool takesFiles = false);
    ~HttpReplyQueue();
    HttpReplyQueue(const HttpReplyQueue &) = delete;
    HttpReplyQueue &operator=(const HttpReplyQueue &) = delete;

    // Handler side. False when the connection is gone or stalled. Never
    // waits on the thread that made the queue (the I/O thread, which
    // answers refused requests itself).
    bool push(const Piece *pieces, int count);
    bool isOpen() const;
    bool takesFiles() const { return m_takesFiles; }

    // I/O side: up to maxCount pieces from the front (the bytes stay valid
    // until consumed), then the count of bytes written.
    int front(Piece *out, int maxCount);
    void consume(qint64 bytes);
    bool isEmpty() const;
    // Whether the handler side gave up on a client that reads nothing.
    bool hasStalled() const;
    void close();

private:
    std::function<void()> m_wake;
    const int m_writeTimeoutMs;
    const bool m_takesFiles;
    QThread *const m_ioThread;
    mutable QMutex m_mutex;
    QWaitCondition m_drained;
    std::deque<Piece> m_pieces;
    qint64 m_queuedBytes = 0;
    quint64 m_consumedTotal = 0;
    bool m_wakePending = false;
    bool m_closed = false;
    bool m_stalled = false;
};
