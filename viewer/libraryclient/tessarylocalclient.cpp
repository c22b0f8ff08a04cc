/*
 * Exchanges framed messages with the library program over one local socket, blocking the caller.
 * The public calls repeat a single attempt until it succeeds or the attempts run out; an attempt
 * connects, streams its fields into a frame, writes it and closes the socket. A comic request also
 * reads a framed reply before closing, and hands it to the caller only when every field has been
 * read.
 */
#include "libraryclient/tessarylocalclient.h"

#include "log/logger.h"
#include "protocol/localsocketprotocol.h"

#include <QDataStream>
#include <QLocalSocket>

namespace {

constexpr int requestWriteIdleLimit = 200;
constexpr int updateWriteIdleLimit = 100;

// The bytes every streamed comic takes whatever its texts and values: its
// fixed-size fields (ids, flags and the eight counters of its metadata). A
// sibling count that needs more than the body has left cannot be true.
constexpr qint64 minimumStreamedComicSize = 8 + 8 + 1 + 8 + 1 + 1 + 1 + 1 + 8 * 4;

// The reply: the comic, the counted siblings and the position, each checked,
// so that a reply of another format fails instead of handing on half-read
// records. The list is read record by record: the list operator would reserve
// whatever count the peer wrote.
bool readComicInfoReply(const QByteArray &body, ComicDB *comic, QList<ComicDB> *siblings, qint32 *position)
{
    QDataStream in(body);
    Tessary::setUpLocalStream(in);
    ComicDB stored;
    in >> stored;
    if (in.status() != QDataStream::Ok) {
        QLOG_ERROR() << "Requesting Comic Info : unable to read the comic of the reply";
        return false;
    }
    quint32 count = 0;
    in >> count;
    // The smallest comic takes 61 bytes by the sum above, so with 200 bytes left at most 3
    // siblings are believed and a count of 4 is refused before any is read.
    const qint64 left = body.size() - in.device()->pos();
    if (in.status() != QDataStream::Ok || qint64(count) > left / minimumStreamedComicSize) {
        QLOG_ERROR() << "Requesting Comic Info : unable to read the siblings of the reply (" << count << ")";
        return false;
    }
    // Collected in a local list, so that a reply which breaks off halfway leaves the caller's
    // siblings as they were.
    QList<ComicDB> read;
    for (quint32 i = 0; i < count; ++i) {
        ComicDB sibling;
        in >> sibling;
        if (in.status() != QDataStream::Ok) {
            QLOG_ERROR() << "Requesting Comic Info : unable to read the siblings of the reply (" << i << "/" << count
                         << ")";
            return false;
        }
        read.append(sibling);
    }
    // Valid positions run from 0 to count - 1, and -1 stands for none. With 5 siblings, a 5 is
    // handed on as -1 and the reply still counts as read.
    qint32 at = -1;
    in >> at;
    if (in.status() != QDataStream::Ok) {
        QLOG_ERROR() << "Requesting Comic Info : unable to read the position of the reply";
        return false;
    }
    *comic = stored;
    *siblings = read;
    // A position that names no sibling would index past the list later on.
    *position = (at >= -1 && at < qint32(read.size())) ? at : -1;
    return true;
}

} // namespace

TessaryLocalClient::TessaryLocalClient(QObject *parent)
    : TessaryLocalClient(Waits(), parent)
{
}

TessaryLocalClient::TessaryLocalClient(const Waits &waits, QObject *parent)
    : QObject(parent)
    , m_waits(waits)
    , m_socket(new QLocalSocket(this))
{
}

TessaryLocalClient::~TessaryLocalClient()
{
    // The socket is also a child of this object; deleting it here takes it off the child list, so
    // QObject's destructor does not delete it again.
    delete m_socket;
}

void TessaryLocalClient::readMessage() { }

bool TessaryLocalClient::connectToLibrary()
{
    m_socket->connectToServer(Tessary::localServerName(), QIODevice::ReadWrite);
    // The connection may already be made or refused when connectToServer() returns, so only a
    // socket still connecting is waited for.
    if (m_socket->state() == QLocalSocket::ConnectingState)
        m_socket->waitForConnected(m_waits.connectMs);
    return m_socket->isOpen() && m_socket->state() == QLocalSocket::ConnectedState;
}

bool TessaryLocalClient::writeFrame(const QByteArray &frame, int idleLimit, qint64 *written)
{
    *written = 0;
    // Counts the passes that took nothing over the whole frame; a pass that makes progress does
    // not set it back. An error result counts as such a pass too.
    int idle = 0;
    while (*written < frame.size()) {
        // The socket may take only part of what it is offered, so each pass offers the rest from
        // where the last one ended.
        const qint64 result = m_socket->write(frame.constData() + *written, frame.size() - *written);
        m_socket->flush();
        if (result > 0) {
            *written += result;
        } else if (++idle >= idleLimit) {
            return false;
        }
    }
    return true;
}

bool TessaryLocalClient::readReplyBody(QByteArray *body)
{
    qint32 length = -1;
    switch (Tessary::readLocalFrame(m_socket, m_waits.reply, body, &length)) {
    case Tessary::LocalFrameRead::Complete:
        return true;
    case Tessary::LocalFrameRead::NoLength:
        QLOG_ERROR() << "Requesting Comic Info : unable to read package size";
        break;
    case Tessary::LocalFrameRead::Refused:
        QLOG_ERROR() << "Requesting Comic Info : refused a reply of" << length << "bytes";
        break;
    case Tessary::LocalFrameRead::Incomplete:
        // The body holds what did arrive, so the log shows it against the length that was
        // announced.
        QLOG_ERROR().noquote()
                << QStringLiteral("Requesting Comic Info : unable to read data (%1,%2)").arg(body->size()).arg(length);
        break;
    }
    return false;
}

bool TessaryLocalClient::requestComicInfo(LibraryId libraryId, ComicDB &comic, QList<ComicDB> &siblings,
                                          qint32 &position, Tessary::OpenComicSource source)
{
    // A failed attempt changes none of the output arguments, so the next one sends the same comic
    // and a failed call leaves the caller's values alone.
    for (int attempt = 0; attempt < m_waits.attempts; ++attempt) {
        if (requestComicInfoOnce(libraryId, comic, siblings, position, source))
            return true;
    }
    return false;
}

bool TessaryLocalClient::requestComicInfoOnce(LibraryId libraryId, ComicDB &comic, QList<ComicDB> &siblings,
                                              qint32 &position, Tessary::OpenComicSource source)
{
    if (!connectToLibrary()) {
        QLOG_ERROR() << "Requesting Comic Info : unable to connect to the server";
        return false;
    }

    const QByteArray frame = Tessary::buildLocalFrame([&](QDataStream &out) {
        // The stream carries no field names: the receiver tells the fields apart by order and type
        // alone, so neither can change on one side only.
        out << quint8(Tessary::LocalRequestType::ComicInfo) << libraryId << source.kind << source.sourceId
            << source.entryId << comic;
    });
    qint64 written = 0;
    if (!writeFrame(frame, requestWriteIdleLimit, &written)) {
        // A socket that is still connected refuses a new connectToServer(), so it is closed before
        // the next attempt.
        m_socket->close();
        QLOG_ERROR() << "Requesting Comic Info : unable to send request";
        return false;
    }
    // The result is not looked at: a request that does not get out brings no reply, and
    // readReplyBody() reports that.
    m_socket->waitForBytesWritten(m_waits.writtenMs);

    QByteArray body;
    const bool received = readReplyBody(&body);
    m_socket->close();
    if (!received)
        return false;
    return readComicInfoReply(body, &comic, &siblings, &position);
}

bool TessaryLocalClient::sendComicInfo(LibraryId libraryId, ComicDB &comic)
{
    return sendReadingState(libraryId, comic, nullptr);
}

bool TessaryLocalClient::sendComicInfo(LibraryId libraryId, ComicDB &comic, qulonglong nextComicId)
{
    return sendReadingState(libraryId, comic, &nextComicId);
}

bool TessaryLocalClient::sendReadingState(LibraryId libraryId, const ComicDB &comic, const qulonglong *nextComicId)
{
    bool sent = false;
    for (int attempt = 0; attempt < m_waits.attempts && !sent; ++attempt)
        sent = sendReadingStateOnce(libraryId, comic, nextComicId);
    // Emitted once, after the last attempt; slots connected directly run before the caller gets
    // the result.
    emit finished();
    return sent;
}

bool TessaryLocalClient::sendReadingStateOnce(LibraryId libraryId, const ComicDB &comic, const qulonglong *nextComicId)
{
    if (!connectToLibrary()) {
        QLOG_ERROR() << "Sending Comic Info : unable to connect to the server";
        return false;
    }

    const QByteArray frame = Tessary::buildLocalFrame([&](QDataStream &out) {
        out << quint8(Tessary::LocalRequestType::ComicUpdate) << libraryId << comic;
        // Without a next comic the frame simply ends after the comic, 8 bytes shorter, instead of
        // carrying an id of 0.
        if (nextComicId)
            out << quint64(*nextComicId);
    });
    qint64 written = 0;
    writeFrame(frame, updateWriteIdleLimit, &written);
    m_socket->waitForBytesWritten(m_waits.writtenMs);
    m_socket->close();

    // Success means that the socket took the whole frame. No reply is read here, so it does not
    // tell whether the library stored the state.
    if (written < frame.size()) {
        QLOG_ERROR().noquote()
                << QStringLiteral("Sending Comic Info : unable to write data (%1,%2)").arg(written).arg(frame.size());
        return false;
    }
    return true;
}
