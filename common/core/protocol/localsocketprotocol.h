#pragma once

// The wire format between the viewer and the library programs' local socket
// server, shared by both ends (header only, so the viewer's client needs no
// more than the records' stream operators).
//
// A connection carries one request and, for a comic-information request, one
// reply. A frame is a signed 32-bit big-endian length N and N bytes of body,
// written and read with QDataStream at version 12, the Qt 4.8 format (the
// records' QVariant values are encoded by it), length prefix and body alike. Request bodies start with the
// request type (quint8):
//   0 comic information: library id (quint64), source kind (quint8), source
//     id (quint64), entry id (quint64), comic (ComicDB; only its id is used).
//     Reply: the stored comic (ComicDB), sibling count (quint32), the
//     siblings (ComicDB each), the comic's position among them (qint32, -1).
//   1 comic update: library id (quint64), comic (ComicDB) with its reading
//     state, and, when bytes remain, the id of the next comic (quint64), which
//     is then marked as being read.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace Tessary {

// The frames' stream version, fixed so that both programs encode the
// records' QVariant values alike whatever Qt they run on.
inline constexpr QDataStream::Version localSocketStreamVersion = QDataStream::Qt_4_8;

inline constexpr char localServerId[] = "ea343ff3-2005-4865-b212-7fa7c43999b8";

// Frames longer than this are refused unread: a reply with a few thousand
// sibling records stays far below it.
inline constexpr qint32 maxLocalFrameSize = 16 * 1024 * 1024;

enum class LocalRequestType : quint8 { ComicInfo = 0, ComicUpdate = 1 };

// Where the comic was opened from: kind 1 is a reading list (source id the
// list, entry id its entry), any other kind the comic's folder.
struct OpenComicSource
{
    static constexpr quint8 readingList = 1;

    quint8 kind = 0;
    quint64 sourceId = 0;
    quint64 entryId = 0;
};

// The server's socket: a file in the user's own runtime folder (mode 0700),
// where no other local user can take the name first. Both ends use it.
inline QString localServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString::fromLatin1(localServerId);
    return QDir(runtime).filePath(QString::fromLatin1(localServerId));
}

// A stream over a frame body, at the protocol's version.
inline void setUpLocalStream(QDataStream &stream)
{
    stream.setVersion(localSocketStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
}

// Builds a frame: a 0 placeholder for the length, the body written by
// writeBody(stream), then the length put in front.
template<typename WriteBody> QByteArray buildLocalFrame(WriteBody writeBody)
{
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    setUpLocalStream(stream);
    stream << qint32(0);
    writeBody(stream);
    stream.device()->seek(0);
    stream << qint32(frame.size() - 4);
    return frame;
}

// The length of a frame from its first four bytes.
inline qint32 localFrameLength(const QByteArray &prefix)
{
    QDataStream stream(prefix);
    setUpLocalStream(stream);
    qint32 length = 0;
    stream >> length;
    return length;
}

// How long a blocking frame read waits for data before it gives up: a wait
// before the length and (when not 0) before the body, and a number of short
// waits in a row that bring nothing.
struct LocalFrameWaits
{
    int firstDataMs = 1000;
    int beforeBodyMs = 0;
    int moreDataMs = 100;
    int lengthStallLimit = 20;
    int bodyStallLimit = 200;
};

enum class LocalFrameRead { Complete, NoLength, Refused, Incomplete };

// Reads one frame from a socket in blocking mode, never past its end.
// *length holds what the prefix said once it was read (else -1). A negative
// or huge length is refused unread rather than waited for: it would never
// complete, or would make this end buffer what the other chose to send.
// Socket: a QLocalSocket (a parameter, so that this header needs no Qt
// Network where only the frame format is used).
template<typename Socket>
LocalFrameRead readLocalFrame(Socket *socket, const LocalFrameWaits &waits, QByteArray *body, qint32 *length)
{
    *length = -1;
    socket->waitForReadyRead(waits.firstDataMs);
    QByteArray prefix;
    int stalled = 0;
    while (prefix.size() < 4) {
        const qsizetype before = prefix.size();
        prefix += socket->read(4 - prefix.size());
        if (prefix.size() < 4)
            socket->waitForReadyRead(waits.moreDataMs);
        if (prefix.size() == before && ++stalled >= waits.lengthStallLimit)
            return LocalFrameRead::NoLength;
    }
    *length = localFrameLength(prefix);
    if (*length < 0 || *length > maxLocalFrameSize)
        return LocalFrameRead::Refused;

    // Only when nothing of the body is in yet: the wait is for new data, so
    // a body that came with its length would cost the whole wait.
    if (waits.beforeBodyMs > 0 && socket->bytesAvailable() == 0)
        socket->waitForReadyRead(waits.beforeBodyMs);
    stalled = 0;
    while (body->size() < *length) {
        const qsizetype before = body->size();
        // Only what has arrived: read(n) would size a buffer of n bytes first.
        const qint64 available = socket->bytesAvailable();
        if (available > 0)
            *body += socket->read(qMin<qint64>(available, *length - body->size()));
        if (body->size() < *length)
            socket->waitForReadyRead(waits.moreDataMs);
        if (body->size() == before && ++stalled >= waits.bodyStallLimit)
            return LocalFrameRead::Incomplete;
    }
    return LocalFrameRead::Complete;
}

} // namespace Tessary
