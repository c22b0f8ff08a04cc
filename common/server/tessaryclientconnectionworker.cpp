#include "server/tessaryclientconnectionworker.h"

#include "db/dbhelper.h"
#include "db/viewerstatewrite.h"
#include "log/logger.h"
#include "protocol/localsocketprotocol.h"
#include "server/viewercomicrequest.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <limits>
#include <optional>

namespace {

constexpr int firstDataWaitMs = 1000;
constexpr int moreDataWaitMs = 100;
constexpr int sizeStallLimit = 20;
constexpr int bodyStallLimit = 200;
constexpr int writeWaitMs = 10;
constexpr int writeFailureLimit = 200;
constexpr int clientCloseWaitMs = 30000;
// How long a closing server still tries to store an update that waits on a
// library another program holds.
constexpr int closingStoreWaitMs = 10000;

// Library ids are 32-bit in the list of libraries; a larger one names none.
bool toLibraryId(quint64 wireId, int *libraryId)
{
    if (wireId > quint64(std::numeric_limits<int>::max()))
        return false;
    *libraryId = int(wireId);
    return true;
}

} // namespace

TessaryClientConnectionWorker::TessaryClientConnectionWorker(QLocalSocket *socket)
    : m_socket(socket)
{
}

TessaryClientConnectionWorker::~TessaryClientConnectionWorker()
{
    // Only when the thread never ran: run() deletes the socket itself.
    delete m_socket;
}

QMutex &TessaryClientConnectionWorker::databaseMutex()
{
    static QMutex mutex;
    return mutex;
}

void TessaryClientConnectionWorker::run()
{
    QByteArray body;
    if (readFrame(&body)) {
        QDataStream in(body);
        Tessary::setUpLocalStream(in);
        quint8 type = 0;
        in >> type;
        if (in.status() == QDataStream::Ok) {
            if (type == quint8(Tessary::LocalRequestType::ComicInfo))
                answerComicInfo(in);
            else if (type == quint8(Tessary::LocalRequestType::ComicUpdate))
                storeComicUpdate(in);
        }
        waitForClientToClose();
    }
    delete m_socket;
    m_socket = nullptr;
}

bool TessaryClientConnectionWorker::readFrame(QByteArray *body)
{
    // A program that only checks whether a library program runs connects
    // and closes again without a word: that is no failed request.
    m_socket->waitForReadyRead(firstDataWaitMs);
    if (m_socket->bytesAvailable() == 0 && m_socket->state() != QLocalSocket::ConnectedState) {
        QLOG_DEBUG() << "Local connection: closed without a request";
        return false;
    }
    // The first wait is the one above.
    const Tessary::LocalFrameWaits waits { 0, 0, moreDataWaitMs, sizeStallLimit, bodyStallLimit };
    qint32 length = -1;
    switch (Tessary::readLocalFrame(m_socket, waits, body, &length)) {
    case Tessary::LocalFrameRead::Complete:
        return true;
    case Tessary::LocalFrameRead::NoLength:
        QLOG_ERROR() << "Local connection: unable to read the message size" << m_socket->errorString();
        break;
    case Tessary::LocalFrameRead::Refused:
        QLOG_ERROR() << "Local connection: refused a message of" << length << "bytes";
        break;
    case Tessary::LocalFrameRead::Incomplete:
        QLOG_ERROR()
                << QStringLiteral("Local connection: unable to read message (%1,%2)").arg(body->size()).arg(length);
        break;
    }
    return false;
}

void TessaryClientConnectionWorker::answerComicInfo(QDataStream &in)
{
    quint64 wireLibraryId = 0;
    Tessary::OpenComicSource source;
    ComicDB requested;
    in >> wireLibraryId >> source.kind >> source.sourceId >> source.entryId >> requested;
    if (in.status() != QDataStream::Ok) {
        QLOG_ERROR() << "Local connection: malformed comic information request";
        return;
    }
    int libraryId = -1;
    const bool libraryIdOk = toLibraryId(wireLibraryId, &libraryId);

    ComicDB comic;
    ViewerComicRequest::Siblings siblings;
    {
        QMutexLocker locker(&databaseMutex());
        if (libraryIdOk) {
            comic = ViewerComicRequest::loadComicForViewer(libraryId, requested.id);
            if (source.kind == Tessary::OpenComicSource::readingList)
                siblings = ViewerComicRequest::loadReadingListSiblings(libraryId, source.sourceId, source.entryId,
                                                                       requested.id);
            else
                siblings = ViewerComicRequest::loadFolderSiblings(libraryId, comic.parentId, requested.id);
        } else {
            comic.id = requested.id;
        }
    }

    sendReply(Tessary::buildLocalFrame([&](QDataStream &out) {
        out << comic << quint32(siblings.comics.size());
        for (const ComicDB &sibling : std::as_const(siblings.comics))
            out << sibling;
        out << qint32(siblings.position);
    }));
}

void TessaryClientConnectionWorker::storeComicUpdate(QDataStream &in)
{
    quint64 wireLibraryId = 0;
    ComicDB comic;
    in >> wireLibraryId >> comic;
    if (in.status() != QDataStream::Ok) {
        QLOG_ERROR() << "Local connection: malformed comic update";
        return;
    }
    std::optional<quint64> nextComicId;
    if (!in.atEnd()) {
        quint64 next = 0;
        in >> next;
        if (in.status() == QDataStream::Ok)
            nextComicId = next;
    }
    int libraryId = -1;
    if (!toLibraryId(wireLibraryId, &libraryId)) {
        QLOG_ERROR() << "Local connection: comic update for an unknown library" << wireLibraryId;
        return;
    }

    // The reader is never told that its progress was lost, so a library
    // that is busy (a long sync, an update) is waited for: the update is
    // tried again until it is stored, and given up only when the library or
    // the comic is gone or the database fails otherwise. A server that
    // closes meanwhile (the library manager quitting) still waits for the
    // library a while before it lets the update go.
    std::optional<QDeadlineTimer> closing;
    const auto keepTrying = [&] {
        if (isInterruptionRequested()) {
            if (!closing) {
                closing = QDeadlineTimer(closingStoreWaitMs);
                QLOG_WARN() << "Local connection: the server is closing; the reading state of comic" << comic.id
                            << "waits for the busy library up to" << closingStoreWaitMs / 1000 << "s";
            }
            if (closing->hasExpired()) {
                QLOG_ERROR() << "Local connection: the reading state of comic" << comic.id
                             << "is lost: the library stayed busy until the server closed";
                return false;
            }
            return true;
        }
        QLOG_WARN() << "Local connection: the library is busy, the reading state of comic" << comic.id
                    << "is stored later";
        return true;
    };
    const DBHelper::StateWrite outcome
            = ViewerStateWrite::store(libraryId, comic, nextComicId, keepTrying, &databaseMutex(), [&] {
                  // The views show what was stored: the library's rule may have
                  // marked the comic read or opened where the viewer did not.
                  emit comicUpdated(wireLibraryId, DBHelper::getComicInfo(libraryId, comic.id).value_or(comic));
              });
    if (outcome == DBHelper::StateWrite::NoLibrary || outcome == DBHelper::StateWrite::NoComic) {
        QLOG_ERROR() << "Local connection: the reading state of comic" << comic.id << "is lost: the"
                     << (outcome == DBHelper::StateWrite::NoLibrary ? "library" : "comic") << "is gone";
    } else if (outcome == DBHelper::StateWrite::Failed) {
        QLOG_ERROR() << "Local connection: unable to store the reading state of comic" << comic.id;
    }
}

void TessaryClientConnectionWorker::sendReply(const QByteArray &frame)
{
    qint64 written = 0;
    int failures = 0;
    while (written < frame.size() && failures < writeFailureLimit) {
        const qint64 result = m_socket->write(frame.constData() + written, frame.size() - written);
        if (result < 0) {
            ++failures;
        } else {
            written += result;
            m_socket->flush();
        }
        m_socket->waitForBytesWritten(writeWaitMs);
    }
    // Everything handed to the socket still has to leave its buffer before
    // the client reads the reply.
    QDeadlineTimer deadline(writeWaitMs * writeFailureLimit);
    while (m_socket->bytesToWrite() > 0 && !deadline.hasExpired() && m_socket->state() == QLocalSocket::ConnectedState)
        m_socket->waitForBytesWritten(writeWaitMs);
    if (written < frame.size()) {
        QLOG_ERROR() << QStringLiteral("Local connection (comic info requested): unable to send response (%1,%2)")
                                .arg(written)
                                .arg(frame.size());
    }
}

void TessaryClientConnectionWorker::waitForClientToClose()
{
    // In slices, so that a closing server need not wait the whole time.
    QDeadlineTimer deadline(clientCloseWaitMs);
    while (m_socket->state() == QLocalSocket::ConnectedState && !deadline.hasExpired() && !isInterruptionRequested())
        m_socket->waitForDisconnected(100);
}
