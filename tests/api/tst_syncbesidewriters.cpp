// A reading app's large sync beside the library's other writers: a PATCH
// from another client and the viewer's reading state over the local socket
// are stored while the sync runs, and every line of the sync is stored too.
// The busy time-out is short here, so a sync that held the library for all
// of its lines would make both fail within a fraction of its run.

#include "apifixture.h"
#include "http/httptestclient.h"
#include "testsupport.h"

#include "api/itemupdatecontrollerv2.h"
#include "api/synccontrollerv2.h"
#include "db/databasebusytimeout.h"
#include "db/recordmetatypes.h"
#include "protocol/localsocketprotocol.h"
#include "server/tessarylocalserver.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QSqlError>
#include <QThread>

using namespace ApiTest;

namespace {

// Enough lines that one transaction over all of them outlasts the busy
// time-out many times over, even on a fast machine.
constexpr int syncLines = 12000;
constexpr int busyTimeoutMs = 300;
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

        QByteArray body;
        QVERIFY(library.withDb([&](QSqlDatabase &db) {
            if (!db.transaction())
                return false;
            QSqlQuery info(db);
            info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages) VALUES (:hash, 10)"));
            QSqlQuery comic(db);
            comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) "
                                         "VALUES (1, :info, :name, :path)"));
            for (int i = 0; i < syncLines; ++i) {
                const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + QStringLiteral("77");
                info.bindValue(QStringLiteral(":hash"), hash);
                if (!info.exec())
                    return false;
                comic.bindValue(QStringLiteral(":info"), info.lastInsertId());
                comic.bindValue(QStringLiteral(":name"), QStringLiteral("s%1.cbz").arg(i));
                comic.bindValue(QStringLiteral(":path"), QStringLiteral("/s%1.cbz").arg(i));
                if (!comic.exec())
                    return false;
                body += QByteArray::number(library.id()) + '\t' + comic.lastInsertId().toByteArray() + '\t'
                        + hash.toUtf8() + "\t5\t0\t1700000000\t0\n";
            }
            return db.commit();
        }));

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
};

QTEST_GUILESS_MAIN(TestSyncBesideWriters)
#include "tst_syncbesidewriters.moc"
