// The local socket server that answers the viewer: frames at the records'
// stream version in both directions, a comic with its folder or reading-list
// siblings, reading state stored back, bad frames refused, and the
// single-instance probe. The client runs on a thread of its own while the
// server's event loop turns here.

#include "db/librarylockholder.h"
#include "db/tst_dbhelper_fixture.h"
#include "http/httptestclient.h"
#include "logcapture.h"
#include "testsupport.h"

#include "db/databasebusytimeout.h"
#include "db/recordmetatypes.h"
#include "protocol/localsocketprotocol.h"
#include "server/tessarylocalserver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using DBHelperTest::Library;
using HttpTest::onClientThread;

namespace {

// The id the fixture library is installed under and the one the requests name. Library 77 in the
// tests below is one that was never installed.
constexpr int libraryId = 3;

// What the client made of one reply. ok stays false until a whole body has been decoded, and
// position starts at -2 so that a reply that never came cannot pass for the server's own -1, which
// means no place among the siblings.
struct ComicInfoReply
{
    bool ok = false;
    ComicDB comic;
    QList<ComicDB> siblings;
    qint32 position = -2;
};

// Sends one frame; reads one reply frame when expectReply.
struct LocalClient
{
    // Used with blocking waits, so each client is created, used and destroyed inside the function
    // its thread runs.
    QLocalSocket socket;

    bool connect()
    {
        socket.connectToServer(Tessary::localServerName());
        return socket.waitForConnected(5000);
    }

    // write() only queues the bytes, so the loop waits until Qt's buffer is empty. True means the
    // bytes have left this process, not that the server has read them. The 5000 ms apply to each
    // wait, not to the whole send.
    bool send(const QByteArray &bytes)
    {
        socket.write(bytes);
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(5000))
                return false;
        }
        return true;
    }

    // Appends to data until it holds size bytes in total, so callers pass an empty array. The ten
    // seconds cover the whole read.
    bool readExactly(qint64 size, QByteArray *data)
    {
        QDeadlineTimer deadline(10000);
        while (data->size() < size && !deadline.hasExpired()) {
            // Gives up early only when the connection has ended and nothing is left to read. The
            // bytes are counted a second time because the last of them may arrive together with
            // the disconnect. A plain 100 ms time-out on a live connection falls through, reads
            // nothing and goes round again.
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100)
                && socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                return false;
            *data += socket.read(size - data->size());
        }
        return data->size() == size;
    }

    // Reads the length prefix, then exactly that many bytes, and only then decodes. Any failure on
    // the way returns a reply whose ok is false.
    ComicInfoReply readComicInfoReply()
    {
        ComicInfoReply reply;
        QByteArray prefix;
        if (!readExactly(4, &prefix))
            return reply;
        const qint32 length = Tessary::localFrameLength(prefix);
        QByteArray body;
        if (length < 0 || !readExactly(length, &body))
            return reply;
        QDataStream in(body);
        Tessary::setUpLocalStream(in);
        quint32 count = 0;
        in >> reply.comic >> count;
        // The count comes from the wire, so the status check ends the loop at the first sibling
        // that cannot be decoded.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            ComicDB sibling;
            in >> sibling;
            reply.siblings << sibling;
        }
        in >> reply.position;
        // atEnd() also turns down a body with bytes left over, so ok means that the reply has
        // exactly this layout: comic, count, siblings, position.
        reply.ok = in.status() == QDataStream::Ok && in.atEnd();
        return reply;
    }

    // True when the server ends the connection within timeoutMs.
    bool serverCloses(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        // Waits in short slices and judges by the socket's state, so a close that coincides with
        // the deadline still counts.
        while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
            socket.waitForDisconnected(50);
        return socket.state() != QLocalSocket::ConnectedState;
    }
};

// Writes the fields in the order the server reads them: type, library, kind, source, entry, comic.
// Only the comic's id is filled in. A kind of 0 with zero source and entry asks for the siblings
// in the comic's folder.
QByteArray comicInfoRequest(quint64 library, quint8 kind, quint64 sourceId, quint64 entryId, quint64 comicId)
{
    return Tessary::buildLocalFrame([&](QDataStream &out) {
        ComicDB comic;
        comic.id = comicId;
        out << quint8(Tessary::LocalRequestType::ComicInfo) << library << kind << sourceId << entryId << comic;
    });
}

// One connection for one request. The client blocks while it waits, so it runs off this thread,
// whose event loop the server needs to take the connection. A failure comes back as ok being
// false, which callers have to check themselves.
ComicInfoReply askComicInfo(const QByteArray &frame)
{
    return onClientThread([&] {
        LocalClient client;
        if (!client.connect() || !client.send(frame))
            return ComicInfoReply {};
        ComicInfoReply reply = client.readComicInfoReply();
        client.socket.disconnectFromServer();
        return reply;
    });
}

// Keeps order and duplicates, so comparing the result checks the sequence of the siblings and not
// just which ones are there.
QList<quint64> idsOf(const QList<ComicDB> &comics)
{
    QList<quint64> ids;
    for (const ComicDB &comic : comics)
        ids << comic.id;
    return ids;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one library and one
// server. The order matters: comicWithItsFolder expects exactly three comics in the folder, so it
// has to come before the tests that add more. readingStateIsStored needs m_second not yet opened.
// Tests that write to the library directly bracket this with reopen() and release(), and those
// that end the server start another for the tests after them.
class TestLocalServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come first: the socket lies in the runtime folder, so everything after this line,
        // the leftover socket file included, depends on it.
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        registerLibraryRecordMetaTypes();

        m_library = std::make_unique<Library>();
        m_library->install(libraryId);
        m_folder = m_library->addFolder(1, QStringLiteral("Series"));
        // b.cbz is added before a.cbz but has issue number 2 against 1, so insertion order and
        // issue order differ and the folder test can tell which one the server uses.
        m_second = m_library->addComic(m_folder, QStringLiteral("b.cbz"), 1, 2);
        m_first = m_library->addComic(m_folder, QStringLiteral("a.cbz"), 2, 1);
        m_unnumbered = m_library->addComic(m_folder, QStringLiteral("c.cbz"), 3);
        m_list = m_library->addReadingList(QStringLiteral("List"));
        int ordering = 0;
        // The list becomes first, second, first at orderings 0, 1 and 2. With one comic in it
        // twice, its id alone cannot tell which place was opened; only the entry's id can.
        for (quint64 comic : { m_first, m_second, m_first }) {
            QVERIFY(m_library->exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, "
                                                   "comic_info_id) VALUES (%1, %2, %3)")
                                            .arg(m_list)
                                            .arg(ordering++)
                                            .arg(m_library->comicInfoIdOf(comic))));
        }
        m_entries = m_library->entriesOf(readingListEntryTable, m_list);
        QCOMPARE(m_entries.size(), 3);
        m_library->release();

        // A socket file left behind by a program that ended without closing.
        {
            const QByteArray path = Tessary::localServerName().toLocal8Bit();
            // Binding creates the socket file, and closing the descriptor does not remove it. As
            // listen() is never called, the file stays with nobody behind it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // The path must be shorter than sun_path: the copy below brings no terminator and
            // relies on the zeroed structure to supply one.
            QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
            memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
            ::close(fd);
            QVERIFY(QFileInfo::exists(Tessary::localServerName()));
        }
        // The leftover file exists at this point, so isRunning() has to find out whether someone
        // answers, not whether the file is there. The server created next has to listen in spite
        // of the file.
        QVERIFY(!TessaryLocalServer::isRunning());
        m_server = std::make_unique<TessaryLocalServer>();
        QVERIFY(m_server->isListening());
    }

    // A second server (another program starting at the same moment) does
    // not take the socket of the one that answers.
    void secondServerLeavesTheFirstAlone()
    {
        {
            // The inner scope destroys the second server before the checks below, so they also
            // show that its destruction leaves the first one's socket in place.
            TessaryLocalServer second;
            QVERIFY(!second.isListening());
        }
        QVERIFY(TessaryLocalServer::isRunning());
        QVERIFY(askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_first)).ok);
    }

    void cleanupTestCase()
    {
        // The server goes before the library it serves. The probe then has to find nobody
        // answering.
        m_server.reset();
        QVERIFY(!TessaryLocalServer::isRunning());
        m_library.reset();
    }

    void socketIsTheUsersOwn()
    {
        const QFileInfo socket(Tessary::localServerName());
        QVERIFY(socket.exists());
        QCOMPARE(socket.absolutePath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath());
        // Masks out everything but the group and other bits and expects none of them set. The
        // owner's own bits are not looked at.
        QCOMPARE(socket.permissions()
                         & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(TessaryLocalServer::isRunning());
    }

    void framesUseTheQt48Encoding()
    {
        // The viewer encodes the records' QVariant values as Qt 4.8 did: a
        // null variant is its type, its null flag and then an empty string.
        const QByteArray frame = Tessary::buildLocalFrame([](QDataStream &stream) { stream << QVariant(); });
        // The prefix counts the body without itself: 4 bytes of type, 1 null flag and 4 for the
        // string's length, where ffffffff marks a null string, make 9.
        QCOMPARE(frame.toHex(),
                 QByteArray("00000009"
                            "00000000"
                            "01"
                            "ffffffff"));
    }

    void comicWithItsFolder()
    {
        const ComicInfoReply reply = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_second));
        QVERIFY(reply.ok);
        QCOMPARE(reply.comic.id, m_second);
        QCOMPARE(reply.comic.name, QStringLiteral("b.cbz"));
        QCOMPARE(reply.comic.parentId, m_folder);
        // The page count the fixture gives a comic when addComic() is not told one. Later tests
        // rely on it: page 20 is the last page of such a comic.
        QCOMPARE(reply.comic.info.numPages.toInt(), 20);
        QCOMPARE(reply.comic.info.hash, DBHelperTest::hashFor(1));
        // Issue-number order, the comic without a number last.
        QCOMPARE(idsOf(reply.siblings), (QList<quint64> { m_first, m_second, m_unnumbered }));
        // Positions count from zero: m_second comes after m_first in issue order.
        QCOMPARE(reply.position, 1);
    }

    void comicWithItsReadingList_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("position");
        // The comic is in the list twice; the entry tells which one was opened.
        QTest::newRow("first occurrence") << 0 << 0;
        // The entry column is an index into m_entries, and index 2 is the list's third place,
        // where m_first stands again.
        QTest::newRow("second occurrence") << 2 << 2;
        QTest::newRow("unknown entry takes the first") << -1 << 0;
    }

    void comicWithItsReadingList()
    {
        QFETCH(int, entry);
        QFETCH(int, position);
        // The row with -1 becomes an id that no entry of the list has, so the server has to fall
        // back on the comic itself and finds it first at position 0.
        const quint64 entryId = entry < 0 ? 999999 : m_entries.at(entry).id;
        const ComicInfoReply reply = askComicInfo(
                comicInfoRequest(libraryId, Tessary::OpenComicSource::readingList, m_list, entryId, m_first));
        QVERIFY(reply.ok);
        QCOMPARE(idsOf(reply.siblings), (QList<quint64> { m_first, m_second, m_first }));
        QCOMPARE(reply.position, position);
    }

    void frameArrivingInPieces()
    {
        const QByteArray frame = comicInfoRequest(libraryId, 0, 0, 0, m_second);
        const ComicInfoReply reply = onClientThread([&] {
            LocalClient client;
            if (!client.connect())
                return ComicInfoReply {};
            // The cuts fall at awkward places. The first piece is half of the four-byte length;
            // the second completes it and brings 8 bytes of body, which are the type byte and 7 of
            // the library id's 8 bytes.
            for (const QByteArray &piece : { frame.left(2), frame.mid(2, 10), frame.mid(12) }) {
                if (!client.send(piece))
                    return ComicInfoReply {};
                // The pause keeps the pieces from reaching the server as one read.
                QThread::msleep(250);
            }
            return client.readComicInfoReply();
        });
        QVERIFY(reply.ok);
        QCOMPARE(reply.comic.id, m_second);
        QCOMPARE(reply.position, 1);
    }

    void unknownComicStillGetsAReply()
    {
        // The reply keeps its full layout for a comic the library does not have: the id asked for
        // comes back with an empty record and position -1, so a client never waits in vain.
        const ComicInfoReply reply = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, 4242));
        QVERIFY(reply.ok);
        QCOMPARE(reply.comic.id, 4242u);
        QVERIFY(reply.comic.name.isEmpty());
        QCOMPARE(reply.comic.info.id, 0u);
        QCOMPARE(reply.position, -1);

        const ComicInfoReply unknownLibrary = askComicInfo(comicInfoRequest(77, 0, 0, 0, m_first));
        QVERIFY(unknownLibrary.ok);
        QCOMPARE(unknownLibrary.comic.id, m_first);
        QVERIFY(unknownLibrary.siblings.isEmpty());
    }

    void readingStateIsStored()
    {
        // Created before the update is sent, or the announcement could be missed. The counts of 1
        // and 2 further down are for this spy's lifetime.
        QSignalSpy updated(m_server.get(), &TessaryLocalServer::comicUpdated);
        ComicInfoReply before = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_unnumbered));
        QVERIFY(before.ok);
        ComicDB comic = before.comic;
        comic.info.currentPage = 7;
        comic.info.hasBeenOpened = true;
        // Sent as 4 while the library is set to 2 further down, to show that the server does not
        // take the rating from the viewer.
        comic.info.rating = 4;
        comic.info.bookmark2 = 5;
        comic.info.brightness = 30;
        comic.info.gamma = 110;
        comic.info.lastTimeOpened = 1700000000;
        // Edited in the library while the viewer had the comic open.
        m_library->reopen();
        QVERIFY(m_library->exec(QStringLiteral("UPDATE comic_info SET title = 'Edited', rating = 2 WHERE id = %1")
                                        .arg(m_library->comicInfoIdOf(m_unnumbered))));
        m_library->release();

        // Without the next comic's id.
        QVERIFY(onClientThread([&] {
            LocalClient client;
            return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic;
            }));
        }));
        // An update gets no reply, so the signal is what tells that it was handled. Waiting here
        // also turns the event loop the server runs on.
        QTRY_COMPARE(updated.size(), 1);
        QCOMPARE(updated.at(0).at(0).toULongLong(), qulonglong(libraryId));
        QCOMPARE(updated.at(0).at(1).value<ComicDB>().info.currentPage, 7);
        ComicInfoReply stored = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_unnumbered));
        QCOMPARE(stored.comic.info.currentPage, 7);
        QVERIFY(stored.comic.info.hasBeenOpened);
        QCOMPARE(stored.comic.info.bookmark2, 5);
        QCOMPARE(stored.comic.info.brightness, 30);
        QCOMPARE(stored.comic.info.gamma, 110);
        QCOMPARE(stored.comic.info.lastTimeOpened.toLongLong(), 1700000000);
        // What the viewer does not own is left as the library has it.
        QCOMPARE(stored.comic.info.title.toString(), QStringLiteral("Edited"));
        QCOMPARE(stored.comic.info.rating, 2);
        // The frame named no next comic, so m_second is untouched. This is also the starting point
        // for the second half of the test.
        QVERIFY(!askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_second)).comic.info.hasBeenOpened);

        // With it: the next comic is marked as being read.
        comic.info.currentPage = 20;
        // Taken before the update is sent, as the lower bound for the time the server writes. Both
        // are whole seconds and may be equal, hence >= below.
        const qint64 beforeNext = QDateTime::currentSecsSinceEpoch();
        QVERIFY(onClientThread([&] {
            LocalClient client;
            return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic << m_second;
            }));
        }));
        QTRY_COMPARE(updated.size(), 2);
        QCOMPARE(askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_unnumbered)).comic.info.currentPage, 20);
        const ComicDB next = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_second)).comic;
        QVERIFY(next.info.hasBeenOpened);
        QVERIFY2(next.info.lastTimeOpened.toLongLong() >= beforeNext, qPrintable(next.info.lastTimeOpened.toString()));
        // Marking the next comic as being read sets the opened flag and the time but does not move
        // its page or mark it as read.
        QCOMPARE(next.info.currentPage, 1);
        QVERIFY(!next.info.read);

        // Nothing stored, nothing announced: an unknown comic, an unknown library.
        for (const auto &[library, id] : { std::pair<quint64, quint64> { libraryId, 9999 }, { 77, m_unnumbered } }) {
            // The pairs fail in different ways: library 3 has no comic 9999, while m_unnumbered
            // exists but is asked for in library 77.
            ComicDB unknown = comic;
            unknown.id = id;
            QVERIFY(onClientThread([&] {
                LocalClient client;
                return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                    out << quint8(Tessary::LocalRequestType::ComicUpdate) << library << unknown;
                }));
            }));
        }
        // Nothing signals that an update was dropped, so the test turns the event loop for a
        // second and then checks that the count is still 2.
        QTest::qWait(1000);
        QCOMPARE(updated.size(), 2);
    }

    // Another program holding the library past the busy time-out: the
    // viewer's state waits for it and is stored once it lets go.
    void readingStateWaitsOutALockedLibrary()
    {
        DatabaseBusyTimeout::setForTesting(100);
        // The guard restores the setting even when a failed check returns from the test early;
        // otherwise the later tests would run with the test value.
        const auto restore = qScopeGuard([] { DatabaseBusyTimeout::setForTesting(-1); });
        m_library->reopen();
        const quint64 id = m_library->addComic(m_folder, QStringLiteral("held.cbz"), 90);
        const quint64 next = m_library->addComic(m_folder, QStringLiteral("held next.cbz"), 91);
        m_library->release();
        // Fetched before the lock is taken, so that only the update meets the locked library.
        ComicDB comic = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(comic.id, id);
        // The last of the comic's 20 pages. The test leaves the read flag as it came, so finding
        // it set at the end shows that the server derived it from the page.
        comic.info.currentPage = 20;
        comic.info.lastTimeOpened = 1700000000;

        LogCapture log;
        QSignalSpy updated(m_server.get(), &TessaryLocalServer::comicUpdated);
        LibraryLockHolder lock(m_library->dbFile());
        QVERIFY(lock.isHeld());
        QVERIFY(onClientThread([&] {
            LocalClient client;
            return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic << next;
            }));
        }));
        // Let go only once the server has met the lock and means to try again.
        const QString busy = QStringLiteral("the library is busy, the reading state of comic %1").arg(id);
        QTRY_VERIFY_WITH_TIMEOUT(!log.linesContaining(busy).isEmpty(), 30000);
        QVERIFY2(log.linesContaining(QStringLiteral("ERROR")).isEmpty(),
                 qPrintable(log.linesContaining(QStringLiteral("ERROR")).join(QLatin1Char('\n'))));
        // Nothing may be announced while the state is not yet stored.
        QCOMPARE(updated.size(), 0);
        lock.release();

        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 30000);
        QCOMPARE(updated.at(0).at(1).value<ComicDB>().info.currentPage, 20);
        const ComicDB stored = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(stored.info.currentPage, 20);
        QVERIFY(stored.info.read);
        QCOMPARE(stored.info.lastTimeOpened.toLongLong(), 1700000000);
        QVERIFY(askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, next)).comic.info.hasBeenOpened);
        QVERIFY(log.linesContaining(QStringLiteral("unable to store the reading state")).isEmpty());
    }

    // The library manager quitting while a viewer's update waits on a
    // library another program holds: the closing server goes on trying and
    // stores it once the other lets go, before it ends.
    void closingServerStoresAnUpdateWaitingOnALock()
    {
        DatabaseBusyTimeout::setForTesting(100);
        const auto restore = qScopeGuard([] { DatabaseBusyTimeout::setForTesting(-1); });
        const std::pair<quint64, quint64> comics = addComicPair(QStringLiteral("closing"), 92);
        const quint64 id = comics.first;
        const quint64 next = comics.second;
        ComicDB comic = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(comic.id, id);
        comic.info.currentPage = 20;
        comic.info.lastTimeOpened = 1700000000;

        LogCapture log;
        const QString busy = QStringLiteral("the library is busy, the reading state of comic %1").arg(id);
        const QString closing = QStringLiteral("the server is closing; the reading state of comic %1").arg(id);
        const QString lost = QStringLiteral("the reading state of comic %1 is lost").arg(id);
        // The other program's connection lives on a thread of its own, which
        // lets go only once the closing server has met the lock (or has
        // given the update up), while this thread waits for the server.
        enum : int { waiting, held, notHeld };
        // Three values rather than a flag, so that the wait below also ends when the lock could
        // not be taken, and the comparison after it can report that.
        std::atomic<int> lockState { waiting };
        // The way out for the other thread if neither awaited log line ever appears; without it
        // the join would never return.
        std::atomic<bool> serverGone { false };
        std::thread otherProgram([&] {
            LibraryLockHolder lock(m_library->dbFile());
            lockState.store(lock.isHeld() ? held : notHeld);
            while (!serverGone.load() && log.linesContaining(closing).isEmpty() && log.linesContaining(lost).isEmpty())
                QThread::msleep(5);
            lock.release();
        });
        // Runs on each way out of the test, since destroying a std::thread that was not joined
        // ends the program. The flag has to be set before the join, because the thread may still
        // be waiting for it.
        const auto joinOtherProgram = qScopeGuard([&] {
            serverGone.store(true);
            otherProgram.join();
        });
        QTRY_VERIFY(lockState.load() != waiting);
        QCOMPARE(lockState.load(), int(held));

        QVERIFY(onClientThread([&] {
            LocalClient client;
            return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic << next;
            }));
        }));
        // Closing sooner could catch the update before it met the lock, which is a different case
        // from the one tested here.
        QTRY_VERIFY_WITH_TIMEOUT(!log.linesContaining(busy).isEmpty(), 30000);

        // As main() ends the library manager: close, then delete.
        const auto restart = qScopeGuard([this] { restartServer(); });
        m_server->close();
        m_server.reset();
        serverGone.store(true);
        // Together the two checks pin down the path taken: the server met the lock while closing,
        // and it did not give the update up.
        QVERIFY2(log.linesContaining(lost).isEmpty(), qPrintable(log.linesContaining(lost).join(QLatin1Char('\n'))));
        QVERIFY(!log.linesContaining(closing).isEmpty());
        m_library->reopen();
        // Reads the columns with SQL, as there is no server left to ask.
        const auto stored = [&](const char *column, quint64 comicId) {
            return m_library->scalar(QStringLiteral("SELECT %1 FROM comic_info WHERE id = %2")
                                             .arg(QLatin1String(column))
                                             .arg(m_library->comicInfoIdOf(comicId)));
        };
        QCOMPARE(stored("currentPage", id).toInt(), 20);
        QCOMPARE(stored("read", id).toInt(), 1);
        QCOMPARE(stored("lastTimeOpened", id).toLongLong(), 1700000000);
        QCOMPARE(stored("hasBeenOpened", next).toInt(), 1);
        m_library->release();
    }

    // An update written just before the program quit, on a connection the
    // event loop never handed to a worker (it no longer turns): closing the
    // server serves it rather than dropping it.
    void closingServerServesConnectionsNotYetTaken()
    {
        const quint64 id = addComicPair(QStringLiteral("queued"), 94).first;
        ComicDB comic = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(comic.id, id);
        comic.info.currentPage = 9;

        // This thread turns no events meanwhile: the connection waits in the
        // system's queue, with the whole update written.
        bool sent = false;
        // A bare thread with join() instead of onClientThread(), because the event loop must not
        // turn here and let the server take the connection. The client can still connect and
        // write, as the system completes connections to a listening socket before they are
        // accepted.
        std::thread viewer([&] {
            LocalClient client;
            sent = client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic;
            }));
        });
        viewer.join();
        // Reading the plain bool is fine only after the join, which orders the other thread's
        // write before this read.
        QVERIFY(sent);

        const auto restart = qScopeGuard([this] { restartServer(); });
        m_server->close();
        m_server.reset();
        m_library->reopen();
        QCOMPARE(m_library
                         ->scalar(QStringLiteral("SELECT currentPage FROM comic_info WHERE id = %1")
                                          .arg(m_library->comicInfoIdOf(id)))
                         .toInt(),
                 9);
        m_library->release();
    }

    // The viewer sends the read and opened flags as it got them when it
    // opened the comic: the library applies its own rule to the page.
    void viewerStateFollowsTheReadingRule_data()
    {
        // What the rows spell out for five pages: page 1 sets neither flag, page 3 counts as
        // opened, and page 5, the last, as opened and read. A comic already read stays read when
        // it goes back to page 1, without becoming opened.
        QTest::addColumn<int>("numPages");
        QTest::addColumn<bool>("alreadyRead");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("opened");
        QTest::newRow("page 1") << 5 << false << 1 << false << false;
        QTest::newRow("a middle page") << 5 << false << 3 << false << true;
        QTest::newRow("the last page") << 5 << false << 5 << true << true;
        QTest::newRow("a comic already read") << 5 << true << 1 << true << false;
    }
    void viewerStateFollowsTheReadingRule()
    {
        QFETCH(int, numPages);
        QFETCH(bool, alreadyRead);
        QFETCH(int, page);
        QFETCH(bool, read);
        QFETCH(bool, opened);
        // Static, so it goes on counting from row to row (100, 101 and so on). Each row gets a
        // comic of its own, with flags no earlier row has changed and numbers clear of the 90 to
        // 95 used above.
        static int next = 100;
        m_library->reopen();
        const quint64 id
                = m_library->addComic(m_folder, QStringLiteral("rule%1.cbz").arg(next), next, {}, {}, numPages);
        ++next;
        if (alreadyRead) {
            QVERIFY(m_library->exec(
                    QStringLiteral("UPDATE comic_info SET read = 1 WHERE id = %1").arg(m_library->comicInfoIdOf(id))));
        }
        m_library->release();

        QSignalSpy updated(m_server.get(), &TessaryLocalServer::comicUpdated);
        ComicDB comic = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(comic.id, id);
        // Pins the flags the viewer starts from. They are sent back unchanged with the new page,
        // so a flag that differs afterwards comes from the server's rule.
        QCOMPARE(comic.info.read, alreadyRead);
        QVERIFY(!comic.info.hasBeenOpened);
        comic.info.currentPage = page;
        QVERIFY(onClientThread([&] {
            LocalClient client;
            return client.connect() && client.send(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(libraryId) << comic;
            }));
        }));
        QTRY_COMPARE(updated.size(), 1);
        const ComicDB stored = askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, id)).comic;
        QCOMPARE(stored.info.currentPage, page);
        QCOMPARE(stored.info.read, read);
        QCOMPARE(stored.info.hasBeenOpened, opened);
        // The views are told what was stored.
        const ComicDB announced = updated.at(0).at(1).value<ComicDB>();
        QCOMPARE(announced.info.read, read);
        QCOMPARE(announced.info.hasBeenOpened, opened);
    }

    void badFramesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("closeWithinMs");
        QByteArray negative;
        {
            QDataStream out(&negative, QIODevice::WriteOnly);
            Tessary::setUpLocalStream(out);
            out << qint32(-1) << qint32(0);
        }
        QByteArray huge;
        {
            QDataStream out(&huge, QIODevice::WriteOnly);
            Tessary::setUpLocalStream(out);
            // The smallest length over the cap, sent with no body behind it, so the server has to
            // refuse on the prefix alone.
            out << qint32(Tessary::maxLocalFrameSize + 1);
        }
        // Refused at once instead of waited for.
        QTest::newRow("negative length") << negative << 2000;
        QTest::newRow("length over the cap") << huge << 2000;
        // Twenty stalled 100 ms attempts for the size.
        QTest::newRow("two bytes of size") << QByteArray("\0\0", 2) << 6000;
    }

    void badFramesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, closeWithinMs);
        QVERIFY(onClientThread([&] {
            LocalClient client;
            // The server has to hang up without having sent anything; an answer followed by a
            // close would fail on the last condition.
            return client.connect() && client.send(bytes) && client.serverCloses(closeWithinMs)
                    && client.socket.bytesAvailable() == 0;
        }));
        // One client's bad frame must not keep the server from answering the next.
        QVERIFY(askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_first)).ok);
    }

    // A program that only checks whether a library program runs connects
    // and closes without a word: no failed request in the log.
    void aProbeThatSaysNothingIsNoError()
    {
        LogCapture log(Tessary::LogLevel::Debug);
        QVERIFY(onClientThread([&] {
            LocalClient client;
            if (!client.connect())
                return false;
            client.socket.disconnectFromServer();
            return true;
        }));
        // Waiting for this line first shows that the server has dealt with the probe, so the check
        // for errors after it does not simply run too early.
        QTRY_VERIFY_WITH_TIMEOUT(!log.linesContaining(QStringLiteral("closed without a request")).isEmpty(), 10000);
        QVERIFY2(log.linesContaining(QStringLiteral("ERROR")).isEmpty(),
                 qPrintable(log.linesContaining(QStringLiteral("ERROR")).join(QLatin1Char('\n'))));
    }

    void otherRequestTypesGetNoReply()
    {
        QVERIFY(onClientThread([&] {
            LocalClient client;
            if (!client.connect() || !client.send(Tessary::buildLocalFrame([](QDataStream &out) {
                    out << quint8(2) << quint64(libraryId);
                })))
                return false;
            // Passes both when the server keeps the connection open in silence and when it closes
            // it, as waitForReadyRead() returns false in either case.
            const bool silent = !client.socket.waitForReadyRead(500);
            client.socket.disconnectFromServer();
            return silent;
        }));
        // A client that connects and closes at once ends its worker too.
        QVERIFY(onClientThread([&] {
            LocalClient client;
            if (!client.connect())
                return false;
            client.socket.disconnectFromServer();
            return true;
        }));
        QVERIFY(askComicInfo(comicInfoRequest(libraryId, 0, 0, 0, m_first)).ok);
    }

private:
    // A comic and the one after it, new in the series folder.
    std::pair<quint64, quint64> addComicPair(const QString &name, int hash)
    {
        // Uses up two hash numbers, the given one and the next: 92 takes 92 and 93, so the next
        // caller starts at 94. The library is released again before returning, so callers need not
        // have it open.
        m_library->reopen();
        const quint64 comic = m_library->addComic(m_folder, name + QStringLiteral(".cbz"), hash);
        const quint64 next = m_library->addComic(m_folder, name + QStringLiteral(" next.cbz"), hash + 1);
        m_library->release();
        return { comic, next };
    }

    // The library program started again, for the tests that follow.
    void restartServer()
    {
        // A check that fails between reopen() and release() leaves the library open when the guard
        // calls this, so it is released here before the new server starts.
        m_library->release();
        // The caller must already have destroyed the old server: the new one is constructed before
        // the assignment, and it would not listen while another still answers.
        m_server = std::make_unique<TessaryLocalServer>();
        // Only a warning, because this runs from a scope guard, where a QVERIFY could not end the
        // test that is already returning.
        if (!m_server->isListening())
            qWarning("The local server did not listen again");
    }

    // Declared before the server, so it is also destroyed after it if cleanupTestCase() did not
    // get that far.
    std::unique_ptr<Library> m_library;
    std::unique_ptr<TessaryLocalServer> m_server;
    quint64 m_folder = 0;
    quint64 m_first = 0;
    quint64 m_second = 0;
    quint64 m_unnumbered = 0;
    quint64 m_list = 0;
    // The reading list's entries in list order. Their ids, not the comics' ids, are what a request
    // passes as the entry.
    QList<ListItemId> m_entries;
};

// Sets up a QCoreApplication, which gives the event loop that sockets and signals need without
// requiring a display.
QTEST_GUILESS_MAIN(TestLocalServer)
#include "tst_localserver.moc"
