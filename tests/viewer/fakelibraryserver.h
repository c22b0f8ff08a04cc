#pragma once

// A library program's local socket as the viewer's tests need it: listens on
// Tessary::localServerName() on a thread of its own (the client blocks the
// test's thread), records each request frame it receives and answers the
// n-th connection with the n-th reply as raw bytes, so that replies the real
// server never writes can be sent too. An empty reply answers nothing.

#include "db/comicdb.h"
#include "protocol/localsocketprotocol.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

class FakeLibraryServer
{
public:
    explicit FakeLibraryServer(QList<QByteArray> replies)
        : m_replies(std::move(replies))
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        QDeadlineTimer deadline(5000);
        while (!m_listening.load() && !deadline.hasExpired())
            std::this_thread::yield();
    }
    ~FakeLibraryServer()
    {
        m_stop.store(true);
        m_thread->wait();
    }
    FakeLibraryServer(const FakeLibraryServer &) = delete;
    FakeLibraryServer &operator=(const FakeLibraryServer &) = delete;

    bool isListening() const { return m_listening.load(); }

    // Each connection's bytes, the frame's length prefix included.
    QList<QByteArray> requests() const
    {
        QMutexLocker locker(&m_mutex);
        return m_requests;
    }

    // The body of a frame: what follows its four length bytes.
    static QByteArray bodyOf(const QByteArray &frame) { return frame.mid(4); }

private:
    void serve()
    {
        QLocalServer server;
        QLocalServer::removeServer(Tessary::localServerName());
        if (!server.listen(Tessary::localServerName()))
            return;
        m_listening.store(true);
        int served = 0;
        while (!m_stop.load()) {
            if (!server.waitForNewConnection(20))
                continue;
            QLocalSocket *socket = server.nextPendingConnection();
            const QByteArray request = readFrame(socket);
            {
                QMutexLocker locker(&m_mutex);
                m_requests.append(request);
            }
            const QByteArray reply = served < m_replies.size() ? m_replies.at(served) : QByteArray();
            ++served;
            if (!reply.isEmpty()) {
                socket->write(reply);
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) {
                }
            }
            // Until the client has closed its end.
            QDeadlineTimer deadline(10000);
            while (socket->state() == QLocalSocket::ConnectedState && !deadline.hasExpired() && !m_stop.load())
                socket->waitForDisconnected(20);
            delete socket;
        }
    }

    static QByteArray readFrame(QLocalSocket *socket)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && socket->state() == QLocalSocket::ConnectedState) {
            if (bytes.size() >= 4 && bytes.size() >= 4 + Tessary::localFrameLength(bytes.left(4)))
                break;
            socket->waitForReadyRead(20);
            bytes += socket->readAll();
        }
        bytes += socket->readAll();
        return bytes;
    }

    QList<QByteArray> m_replies;
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
    std::atomic<bool> m_listening { false };
    std::atomic<bool> m_stop { false };
    std::unique_ptr<QThread> m_thread;
};

// A reply frame as the library writes it: comic, counted siblings, position.
inline QByteArray comicInfoReplyFrame(const ComicDB &comic, const QList<ComicDB> &siblings, qint32 position)
{
    return Tessary::buildLocalFrame([&](QDataStream &out) {
        out << comic << quint32(siblings.size());
        for (const ComicDB &sibling : siblings)
            out << sibling;
        out << position;
    });
}
