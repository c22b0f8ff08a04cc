// A reading app's large sync beside the library's other writers: a PATCH
// from another client and the viewer's reading state over the local socket
// are stored while the sync runs, and every line of the sync is stored too.
// The busy time-out is short here, so a sync that held the library for all
// of its lines would make both fail within a fraction of its run.

#include "apifixture.h"
#include "http/httptestclient.h"
#include "logcapture.h"
#include "testsupport.h"

#include "api/itemupdatecontrollerv2.h"
#include "api/synccontrollerv2.h"
#include "db/databasebusytimeout.h"
#include "db/recordmetatypes.h"
#include "protocol/localsocketprotocol.h"
#include "server/tessarylocalserver.h"

#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QThread>

#include <array>
#include <atomic>

using namespace ApiTest;

namespace {

// Enough lines that one transaction over all of them outlasts the busy
// time-out many times over, even on a fast machine.
constexpr int syncLines = 12000;
constexpr int busyTimeoutMs = 300;
// Clients PATCHing beside the syncs, one after another each, on comics of
// their own, each marked read and unread in turn.
constexpr int writers = 2;
constexpr int patchedComics = 8;
// The sync runs for seconds in the sanitizer build on a loaded machine.
constexpr int syncDoneMs = 300000;

// Whether another connection holds the library's write lock at this moment.
bool writeLocked(const QString &databaseFile)
{
    const QString name = QStringLiteral("lock-probe");
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery begin(db);
            locked = !begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!locked)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return locked;
}

// Comics of 10 pages for one sync (a set of its own), with the body of the
// sync that brings each of them to the page: a line by library id per comic.
QByteArray addSyncedComics(Library &library, int set, int page)
{
    const QString suffix = QStringLiteral("7%1").arg(set);
    QByteArray body;
    const bool written = library.withDb([&](QSqlDatabase &db) {
        if (!db.transaction())
            return false;
        QSqlQuery info(db);
        info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages) VALUES (:hash, 10)"));
        QSqlQuery comic(db);
        comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) "
                                     "VALUES (1, :info, :name, :path)"));
        for (int i = 0; i < syncLines; ++i) {
            const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + suffix;
            info.bindValue(QStringLiteral(":hash"), hash);
            if (!info.exec())
                return false;
            comic.bindValue(QStringLiteral(":info"), info.lastInsertId());
            comic.bindValue(QStringLiteral(":name"), QStringLiteral("s%1-%2.cbz").arg(set).arg(i));
            comic.bindValue(QStringLiteral(":path"), QStringLiteral("/s%1-%2.cbz").arg(set).arg(i));
            if (!comic.exec())
                return false;
            body += QByteArray::number(library.id()) + '\t' + comic.lastInsertId().toByteArray() + '\t' + hash.toUtf8()
                    + '\t' + QByteArray::number(page) + "\t0\t1700000000\t0\n";
        }
        return db.commit();
    });
    return written ? body : QByteArray();
}

} // namespace

class TestSyncBesideWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestSupport::useOwnRuntimeFolder());
        registerLibraryRecordMetaTypes();
        DatabaseBusyTimeout::setForTesting(busyTimeoutMs);
    }
    void cleanupTestCase() { DatabaseBusyTimeout::setForTesting(-1); }

    void otherWritersAreStoredDuringALargeSync()
    {
        Library library;
        QVERIFY(library.ok());
        const quint64 patched = library.addComicRow(1, QStringLiteral("patched.cbz"));
        const quint64 viewed = library.addComicRow(1, QStringLiteral("viewed.cbz"));
        QVERIFY(patched && viewed);

        const QByteArray body = addSyncedComics(library, 7, 5);
        QVERIFY(!body.isEmpty());

        TessaryLocalServer localServer;
        QVERIFY(localServer.isListening());
        QSignalSpy viewerStored(&localServer, &TessaryLocalServer::comicUpdated);

        Reply syncReply;
        std::unique_ptr<QThread> sync(QThread::create([&] {
            SyncControllerV2 handler;
            syncReply = call(handler, "POST", "/v2/sync", {}, body);
        }));
        sync->start();
        // The sync has begun writing.
        const QString databaseFile = library.dataFolder() + QStringLiteral("/library.tdb");
        QTRY_VERIFY_WITH_TIMEOUT(writeLocked(databaseFile) || sync->isFinished(), syncDoneMs);
        QVERIFY2(!sync->isFinished(), "the sync ended before the other writers started");

        Reply patchReply;
        std::unique_ptr<QThread> patch(QThread::create([&] {
            ItemUpdateControllerV2 handler;
            patchReply = call(handler, "PATCH", library.prefix() + "/comic/" + QByteArray::number(patched),
                              { { "Content-Type", "application/json" } }, "{\"read\":true}");
        }));
        patch->start();

        ComicDB viewerState = *library.comic(viewed);
        viewerState.info.currentPage = 4;
        QVERIFY(HttpTest::onClientThread([&] {
            QLocalSocket socket;
            socket.connectToServer(Tessary::localServerName());
            if (!socket.waitForConnected(5000))
                return false;
            socket.write(Tessary::buildLocalFrame([&](QDataStream &out) {
                out << quint8(Tessary::LocalRequestType::ComicUpdate) << quint64(library.id()) << viewerState;
            }));
            while (socket.bytesToWrite() > 0) {
                if (!socket.waitForBytesWritten(5000))
                    return false;
            }
            return true;
        }));

        QTRY_VERIFY_WITH_TIMEOUT(patch->isFinished(), syncDoneMs);
        const bool syncRanBeside = !sync->isFinished();
        QCOMPARE(patchReply.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(viewerStored.size(), 1, syncDoneMs);
        QTRY_VERIFY_WITH_TIMEOUT(sync->isFinished(), syncDoneMs);
        qInfo() << "the PATCH was stored while the sync ran:" << syncRanBeside;

        QCOMPARE(syncReply.status, 200);
        QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_info WHERE currentPage = 5")).toInt(),
                 syncLines);
        QVERIFY(library.comic(patched)->info.read);
        QCOMPARE(library.comic(viewed)->info.currentPage, 4);
    }

    // PATCHes of two clients beside two large syncs of the library at once:
    // every one is answered OK with what it stored, and every line of both
    // syncs is stored too. A sync that had just begun waiting took the
    // lock after each slice of the other, before any writer that had waited
    // longer, and the writers ran out of time.
    void writersBesideTwoSyncsAreStored()
    {
        Library library;
        QList<quint64> patched;
        for (int i = 0; i < writers * patchedComics; ++i)
            patched.append(library.addComicRow(1, QStringLiteral("patched %1.cbz").arg(i)));
        const QByteArray firstBody = addSyncedComics(library, 1, 5);
        const QByteArray secondBody = addSyncedComics(library, 2, 6);
        QVERIFY(!firstBody.isEmpty() && !secondBody.isEmpty());
        const QString databaseFile = library.dataFolder() + QStringLiteral("/library.tdb");

        Reply firstReply;
        Reply secondReply;
        const auto startSync = [](const QByteArray &body, Reply &reply) {
            std::unique_ptr<QThread> thread(QThread::create([&body, &reply] {
                SyncControllerV2 handler;
                reply = call(handler, "POST", "/v2/sync", {}, body);
            }));
            thread->start();
            return thread;
        };
        std::unique_ptr<QThread> first;
        std::unique_ptr<QThread> second;
        std::array<std::unique_ptr<QThread>, writers> writerThreads;
        const auto join = qScopeGuard([&] {
            for (const std::unique_ptr<QThread> &writer : writerThreads) {
                if (writer)
                    writer->wait();
            }
            for (const std::unique_ptr<QThread> *sync : { &first, &second }) {
                if (*sync)
                    (*sync)->wait();
            }
        });
        {
            // The handler names each request in a trace line before it
            // reads the lines.
            LogCapture log(Tessary::LogLevel::Trace);
            first = startSync(firstBody, firstReply);
            QTRY_VERIFY_WITH_TIMEOUT(writeLocked(databaseFile) || first->isFinished(), syncDoneMs);
            second = startSync(secondBody, secondReply);
            QTRY_COMPARE_WITH_TIMEOUT(log.linesContaining(QStringLiteral("POST DATA")).size(), 2, syncDoneMs);
        }
        QVERIFY2(!first->isFinished(), "the first sync ended before the second began");

        struct Patch
        {
            quint64 comicId = 0;
            int status = 0;
            bool sent = false;
            bool answered = false;
        };
        // Each writer's PATCHes, on comics of its own.
        std::array<QList<Patch>, writers> patches;
        std::atomic<int> besideBoth = 0;
        // What a writer that failed met.
        LogCapture log(Tessary::LogLevel::Warn);
        const auto bothRun = [&] { return !first->isFinished() && !second->isFinished(); };
        for (int w = 0; w < writers; ++w) {
            writerThreads.at(w).reset(QThread::create([&, w] {
                const QList<quint64> own = patched.mid(w * patchedComics, patchedComics);
                for (int i = 0; !first->isFinished() || !second->isFinished(); ++i) {
                    const bool before = bothRun();
                    Patch patch;
                    patch.comicId = own.at(i % patchedComics);
                    patch.sent = (i / patchedComics) % 2 == 0;
                    ItemUpdateControllerV2 handler;
                    const Reply reply = call(handler, "PATCH", library.prefix() + "/comic/" + QByteArray::number(patch.comicId),
                                             { { "Content-Type", "application/json" } },
                                             patch.sent ? "{\"read\":true}" : "{\"read\":false}");
                    patch.status = reply.status;
                    patch.answered = reply.object().value(QStringLiteral("read")).toBool();
                    patches.at(w).append(patch);
                    if (before && bothRun())
                        ++besideBoth;
                }
            }));
            writerThreads.at(w)->start();
        }
        for (const std::unique_ptr<QThread> &writer : writerThreads)
            QTRY_VERIFY_WITH_TIMEOUT(writer->isFinished(), syncDoneMs);
        QVERIFY2(besideBoth > 0, "no PATCH ran while both syncs did");

        QStringList failed;
        qsizetype count = 0;
        for (const QList<Patch> &own : patches) {
            count += own.size();
            for (const Patch &patch : own) {
                if (patch.status != 200 || patch.answered != patch.sent)
                    failed.append(QStringLiteral("comic %1: %2").arg(patch.comicId).arg(patch.status));
            }
            // The last of each comic's marks is the one stored.
            for (qsizetype i = qMax<qsizetype>(0, own.size() - patchedComics); i < own.size(); ++i)
                QCOMPARE(library.comic(own.at(i).comicId)->info.read, own.at(i).sent);
        }
        qInfo() << count << "PATCHes," << besideBoth << "of them while both syncs ran";
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 PATCHes not stored: %3\n%4")
                                    .arg(failed.size())
                                    .arg(count)
                                    .arg(failed.join(QStringLiteral(", ")),
                                         log.lines().join(QLatin1Char('\n')))));

        QCOMPARE(firstReply.status, 200);
        QCOMPARE(secondReply.status, 200);
        QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_info WHERE currentPage = 5")).toInt(),
                 syncLines);
        QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_info WHERE currentPage = 6")).toInt(),
                 syncLines);
    }
};

QTEST_GUILESS_MAIN(TestSyncBesideWriters)
#include "tst_syncbesidewriters.moc"
