/*
 * Checks the per-thread cache that keeps library connections open between requests. Each test
 * installs a scratch library, sends by-id reads through DBHelper and compares how many connections
 * were opened and how many are kept. Between reads the tests change the library list, the database
 * file or the state of a transaction, to see when a connection is reused, dropped or opened again.
 * The cache works between a begin and an end call on the thread, which init() and cleanup() make
 * around each test.
 */
#include "tst_dbhelper_fixture.h"

#include "db/libraryconnection.h"
#include "db/libraryconnectioncache.h"

#include <QFile>
#include <QTest>

#include <cstdio>

using DBHelperTest::Library;

// Connections the server's request threads keep between requests: reused,
// and let go when what they point at is no longer the library.
class TestLibraryConnectionCache : public QObject
{
    Q_OBJECT

private slots:
    void init() { LibraryConnectionCache::beginOnThisThread(); }
    void cleanup()
    {
        // One test has already ended the cache by the time this runs, so a second end must be
        // accepted.
        LibraryConnectionCache::endOnThisThread();
        // Nothing of the thread's stays registered once it ended.
        QVERIFY2(QSqlDatabase::connectionNames().isEmpty(), qPrintable(QSqlDatabase::connectionNames().join(", ")));
    }

    void manyRequestsOpenTheLibraryOnce();
    void offOnAThreadThatDidNotBegin();
    void aChangedListDropsTheConnections_data();
    void aChangedListDropsTheConnections();
    void aReplacedDatabaseIsOpenedAgain();
    void aLibraryOnARemovedDiskAnswersEmpty();
    void aTransactionLeftOpenIsRolledBack();
    void theThreadsOwnConnectionGoesFirst();
};

void TestLibraryConnectionCache::manyRequestsOpenTheLibraryOnce()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    // The fixture's connection has to go first: a by-id read prefers a connection the thread
    // already holds, and the cache would then open none.
    library.release();
    library.install(1);

    for (int i = 0; i < 50; ++i)
        QCOMPARE(DBHelper::getFolderInfo(1, folder)->name, QStringLiteral("Saga"));
    QCOMPARE(LibraryConnectionCache::opensOnThisThread(), 1);
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), 1);
}

void TestLibraryConnectionCache::offOnAThreadThatDidNotBegin()
{
    // Undoes the begin from init(). Reads must still work, each on a connection that is gone again
    // afterwards.
    LibraryConnectionCache::endOnThisThread();
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();
    library.install(1);

    QCOMPARE(DBHelper::getFolderInfo(1, folder)->name, QStringLiteral("Saga"));
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), 0);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestLibraryConnectionCache::aChangedListDropsTheConnections_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "removed";
    QTest::newRow("renamed") << "renamed";
    QTest::newRow("another added") << "added";
}

// Any change to the list drops the kept connection, even one that does not touch library 1. After
// a rename or an addition the next read opens it again, giving 2 opens and 1 kept; after a removal
// there is nothing to open, so it stays at 1 open with 0 kept.
void TestLibraryConnectionCache::aChangedListDropsTheConnections()
{
    QFETCH(QString, change);
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();
    library.install(1);
    QVERIFY(DBHelper::getFolderInfo(1, folder));
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), 1);

    // A reference to the installed list itself, so the edits below are what the next lookup sees.
    QList<LibraryLocation> &list = DBHelperTest::installedLibraries();
    if (change == QLatin1String("removed"))
        list.clear();
    else if (change == QLatin1String("renamed"))
        list.first().name = QStringLiteral("Renamed");
    else
        list.append({ 2, QStringLiteral("Other"), library.path() + QStringLiteral("/nowhere"), QUuid::createUuid() });

    // The next request on the thread, whatever it asks.
    const std::optional<Folder> found = DBHelper::getFolderInfo(1, folder);
    QCOMPARE(found.has_value(), change != QLatin1String("removed"));
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), change == QLatin1String("removed") ? 0 : 1);
    QCOMPARE(LibraryConnectionCache::opensOnThisThread(), change == QLatin1String("removed") ? 1 : 2);
}

void TestLibraryConnectionCache::aReplacedDatabaseIsOpenedAgain()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();
    library.install(1);
    QCOMPARE(DBHelper::getFolderInfo(1, folder)->name, QStringLiteral("Saga"));

    // A restore: another database renamed into place.
    Library restored;
    const quint64 restoredFolder = restored.addFolder(1, QStringLiteral("Restored"));
    restored.release();
    // The path stays the same while the file behind it changes, so the path alone cannot tell the
    // cache that its connection is stale. A kept connection would go on reading the old file and
    // not find "Restored".
    QCOMPARE(::rename(QFile::encodeName(restored.dbFile()).constData(), QFile::encodeName(library.dbFile()).constData()), 0);

    QCOMPARE(DBHelper::getFolderInfo(1, restoredFolder)->name, QStringLiteral("Restored"));
    QCOMPARE(LibraryConnectionCache::opensOnThisThread(), 2);
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), 1);
}

void TestLibraryConnectionCache::aLibraryOnARemovedDiskAnswersEmpty()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();
    library.install(1);
    // Puts a connection in the cache, so that there is one to let go when the folder disappears.
    QVERIFY(DBHelper::getFolderInfo(1, folder));

    QVERIFY(QDir(library.dataFolder()).removeRecursively());
    QVERIFY(!DBHelper::getFolderInfo(1, folder));
    QVERIFY(DBHelper::getFolderComicsFromLibrary(1, folder).isEmpty());
    QCOMPARE(LibraryConnectionCache::keptOnThisThread(), 0);
}

void TestLibraryConnectionCache::aTransactionLeftOpenIsRolledBack()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();
    library.install(1);
    {
        // Leaving the block with the transaction open hands the connection back in that state. The
        // query is declared later and so destroyed first, before the connection is returned.
        LibraryConnection connection(library.path());
        QVERIFY(connection.isOpen());
        QVERIFY(connection.db().transaction());
        QSqlQuery rename(connection.db());
        QVERIFY(rename.exec(QStringLiteral("UPDATE folder SET name = 'Lost' WHERE id = %1").arg(folder)));
    }
    // This read reuses the same connection, as the single open below proves. A connection sees its
    // own uncommitted changes, so "Lost" would show here had the transaction not been rolled back.
    QCOMPARE(DBHelper::getFolderInfo(1, folder)->name, QStringLiteral("Saga"));
    // The kept connection is usable for a write of its own again.
    LibraryConnection connection(library.path());
    QVERIFY(connection.db().transaction());
    QVERIFY(connection.db().commit());
    QCOMPARE(LibraryConnectionCache::opensOnThisThread(), 1);
}

void TestLibraryConnectionCache::theThreadsOwnConnectionGoesFirst()
{
    // A caller holding its own connection (inside a transaction) calls a
    // by-id read: it must see the caller's uncommitted change, on the
    // caller's connection, not wait on a second one.
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    // No release() here, unlike in the other tests: the fixture's open connection plays the
    // caller's own.
    library.install(1);
    QVERIFY(library.db().transaction());
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET name = 'Changed' WHERE id = %1").arg(folder)));
    QCOMPARE(DBHelper::getFolderInfo(1, folder)->name, QStringLiteral("Changed"));
    // With 0 opens, the read must have gone through the caller's connection, which is also the
    // only one that can see the uncommitted name.
    QCOMPARE(LibraryConnectionCache::opensOnThisThread(), 0);
    QVERIFY(library.db().rollback());
    library.release();
}

QTEST_GUILESS_MAIN(TestLibraryConnectionCache)
#include "tst_libraryconnectioncache.moc"
