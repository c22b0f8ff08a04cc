/*
 * Tests how DataBaseManagement opens library databases: by folder or by file, it must not create a
 * missing file, must name the connection after the cleaned path plus the thread id, and must leave
 * nothing registered after a failure. Tests that reopen a library on the main thread build one
 * with the fixture, release the fixture's connection, then open the library again and inspect it.
 * QSqlDatabase keeps its connections in one registry for the whole process, so open handles live
 * in inner blocks and are gone before removeDatabase is called for their name.
 */
#include "dbfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <latch>
#include <memory>
#include <vector>

namespace {

QString hexThreadId()
{
    // Must match the suffix DataBaseManagement puts after the path: lower-case hex, no prefix, no
    // padding. Thread 0x7f3a gives "7f3a".
    return QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

struct ThreadOpen
{
    QString connectionName;
    QString threadId;
    bool open = false;
    // Stays -1 when the query fails, so a failure can't pass for an empty table.
    int folderRows = -1;
};

// Opens the library on threads of their own, all holding their connections at
// the same time, each reading from it and removing its connection itself, as
// every worker does.
QList<ThreadOpen> openOnThreads(const QStringList &folders)
{
    // Sized up front: each worker writes to its own element, so no lock is needed and no element
    // moves.
    QList<ThreadOpen> results(folders.size());
    std::latch allOpen(folders.size());
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // i is copied because the loop changes it; the rest is captured by reference, which holds
        // because every thread is joined before the function returns.
        threads.emplace_back(QThread::create([&, i] {
            ThreadOpen &result = results[i];
            result.threadId = hexThreadId();
            {
                QSqlDatabase db = DataBaseManagement::loadDatabase(folders.at(i));
                result.connectionName = db.connectionName();
                result.open = db.isOpen();
                // Arrives even if the open failed, otherwise the other threads would wait forever.
                // Past this point all the threads have been alive at once, so no thread id can
                // have been reused.
                allOpen.arrive_and_wait();
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT count(*) FROM folder")) && query.next())
                    result.folderRows = query.value(0).toInt();
            }
            // Runs on the thread that opened the connection, after db and query are destroyed; Qt
            // warns about a connection that is still in use.
            QSqlDatabase::removeDatabase(result.connectionName);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    return results;
}

} // namespace

class TestDatabaseConnections : public QObject
{
    Q_OBJECT

private slots:
    void missingFileIsNeverCreated();
    void connectionNameAndOptions_data();
    void connectionNameAndOptions();
    void foreignKeysAreOn();
    void openingALibraryAddsMissingParentIndexes();
    void oneConnectionPerThread();
    void failedOpenLeavesNothingRegistered();
};

void TestDatabaseConnections::missingFileIsNeverCreated()
{
    QTemporaryDir dir;
    const QStringList before = QSqlDatabase::connectionNames();

    // SQLite creates a missing file on open by default, so the loader has to notice its absence
    // first.
    QSqlDatabase db = DataBaseManagement::loadDatabase(dir.path());
    QVERIFY(!db.isValid());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("library.tdb"))));

    const QString file = dir.filePath(QStringLiteral("backup.tdb"));
    db = DataBaseManagement::loadDatabaseFromFile(file);
    QVERIFY(!db.isValid());
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(QSqlDatabase::connectionNames(), before);
}

void TestDatabaseConnections::connectionNameAndOptions_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("clean") << QString();
    QTest::newRow("trailing separator") << QStringLiteral("/");
    QTest::newRow("doubled separators") << QStringLiteral("//");
    QTest::newRow("dot segments") << QStringLiteral("/./sub/..");
}

void TestDatabaseConnections::connectionNameAndOptions()
{
    QFETCH(QString, suffix);
    LibraryDatabaseFixture fixture;
    // Makes the "dot segments" path, which steps into sub and back out, exist on disk too.
    QVERIFY(QDir(fixture.folder()).mkdir(QStringLiteral("sub")));
    // The fixture's connection has the same name; release it before opening again.
    fixture.release();

    QString folder = fixture.folder();
    // This row doubles a separator inside the path instead of appending one: /tmp/x becomes
    // /tmp//x.
    if (suffix == QLatin1String("//"))
        folder.replace(folder.lastIndexOf(QLatin1Char('/')), 1, QStringLiteral("//"));
    else
        folder += suffix;

    const QString clean = QDir::cleanPath(fixture.folder() + QStringLiteral("/library.tdb"));
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(folder);
        QVERIFY(db.isOpen());
        QCOMPARE(db.connectionName(), clean + hexThreadId());
        QCOMPARE(db.databaseName(), clean);
        QCOMPARE(db.driverName(), QStringLiteral("QSQLITE"));
        QCOMPARE(db.connectOptions(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    }
    // The name must be free again before the next block opens the same file on the same thread.
    QSqlDatabase::removeDatabase(clean + hexThreadId());
    {
        QSqlDatabase fromFile = DataBaseManagement::loadDatabaseFromFile(folder + QStringLiteral("/library.tdb"));
        QVERIFY(fromFile.isOpen());
        QCOMPARE(fromFile.connectionName(), clean + hexThreadId());
    }
    QSqlDatabase::removeDatabase(clean + hexThreadId());
}

void TestDatabaseConnections::foreignKeysAreOn()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('h1')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES (2, 1, 'S', '/S')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (2, 1, 'a', '/S/a')")));
    fixture.release();

    // Foreign keys are a setting of the connection, not of the file.
    QString name;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabaseFromFile(fixture.path());
        name = db.connectionName();
        QVERIFY(db.isOpen());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        // Shows enforcement, not just the setting: deleting folder 2 must take its comic along.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM folder WHERE id = 2")));
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM comic")) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestDatabaseConnections::openingALibraryAddsMissingParentIndexes()
{
    // A database of the current version made before the indexes existed.
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("DROP INDEX comic_parent_id_index")));
    QVERIFY(fixture.exec(QStringLiteral("DROP INDEX folder_parent_id_index")));
    fixture.release();

    QString name;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(fixture.folder());
        name = db.connectionName();
        QVERIFY(db.isOpen());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                          "WHERE name LIKE '%parent_id_index' ORDER BY name)"))
                && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("comic_parent_id_index,folder_parent_id_index"));
        // The version was current all along, so the indexes are added without a version change.
        QVERIFY(query.exec(QStringLiteral("SELECT version FROM db_info")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("10.5.0"));
    }
    QSqlDatabase::removeDatabase(name);
}

void TestDatabaseConnections::oneConnectionPerThread()
{
    LibraryDatabaseFixture fixture;
    const QString clean = QDir::cleanPath(fixture.path());
    // The main thread's connection (the fixture's) stays open while the workers run.
    const QString mine = fixture.db().connectionName();
    QCOMPARE(mine, clean + hexThreadId());

    const QList<ThreadOpen> opened = openOnThreads({ fixture.folder(), fixture.folder() + QStringLiteral("/") });
    // Both spellings clean to the same path, so only the thread ids can make the names differ.
    QVERIFY(opened.at(0).connectionName != opened.at(1).connectionName);
    for (const ThreadOpen &worker : opened) {
        QVERIFY(worker.open);
        // The one row is the root folder that a new library starts with.
        QCOMPARE(worker.folderRows, 1);
        QCOMPARE(worker.connectionName, clean + worker.threadId);
        QVERIFY(worker.connectionName != mine);
        QVERIFY(!QSqlDatabase::contains(worker.connectionName));
    }
    QVERIFY(fixture.db().isOpen());
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM folder")).toInt(), 1);
}

void TestDatabaseConnections::failedOpenLeavesNothingRegistered()
{
    // A folder where the database file should be: it exists, but no driver opens it.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("library.tdb")));
    // The name the connection would have been registered under.
    const QString name = QDir::cleanPath(dir.filePath(QStringLiteral("library.tdb"))) + hexThreadId();

    QSqlDatabase db = DataBaseManagement::loadDatabase(dir.path());
    QVERIFY(!db.isValid());
    QVERIFY(!QSqlDatabase::contains(name));
}

QTEST_GUILESS_MAIN(TestDatabaseConnections)
#include "tst_databaseconnections.moc"
