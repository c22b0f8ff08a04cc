// A connection opened for one operation is gone with it, and Qt never finds
// its name still in use when it is removed.

#include "dbfixture.h"

#include "db/ownedconnection.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// QSqlDatabase keeps its connections in one process-wide registry, keyed by name. The tests
// therefore judge a connection by that registry: it is open for use while its name is listed and
// gone once the name is not.
class TestOwnedConnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. A failOnWarning() pattern is
    // dropped when the test function ends, so setting it once in initTestCase() would not cover
    // the tests.
    void init()
    {
        // The classic pitfall: a handle or query outliving the removal.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
    }

    void removedWhenGone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("data folder") << QStringLiteral("folder");
        QTest::newRow("database file") << QStringLiteral("file");
        QTest::newRow("adopted") << QStringLiteral("adopt");
    }

    void removedWhenGone()
    {
        QFETCH(QString, how);
        LibraryDatabaseFixture fixture;
        fixture.release();
        // Taken after release(), so that it lists just what must remain when the inner scope has
        // ended.
        const QStringList before = QSqlDatabase::connectionNames();
        QString name;
        {
            // The optional lets three ways of construction share one variable that dies with the
            // inner scope. In the "file" and "adopt" rows it is built from a factory's temporary,
            // whose end must not take the connection with it.
            std::optional<OwnedConnection> connection;
            if (how == QLatin1String("folder"))
                connection.emplace(fixture.folder());
            else if (how == QLatin1String("file"))
                connection.emplace(OwnedConnection::forFile(fixture.path()));
            else
                connection.emplace(OwnedConnection::adopt(DataBaseManagement::loadDatabaseFromFile(fixture.path())));
            QVERIFY(connection->isOpen());
            name = connection->connectionName();
            QVERIFY(QSqlDatabase::contains(name));
            QSqlQuery query(connection->db());
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM folder")));
            QVERIFY(query.next());
            // The query goes first, as callers' inner scopes have it.
        }
        QVERIFY(!QSqlDatabase::contains(name));
        // Comparing the whole list also catches a second connection left behind under another
        // name.
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }

    void missingDatabaseLeavesNothing()
    {
        QTemporaryDir empty;
        const QStringList before = QSqlDatabase::connectionNames();
        {
            OwnedConnection connection(empty.path());
            QVERIFY(!connection.isOpen());
        }
        QCOMPARE(QSqlDatabase::connectionNames(), before);
        // And no database file was made where there was none.
        QVERIFY(QDir(empty.path()).isEmpty());
    }

    void movedConnectionStaysOpen()
    {
        LibraryDatabaseFixture fixture;
        fixture.release();
        // Held in an optional so that reset() can destroy the moved-from object while its
        // successor is still alive.
        std::optional<OwnedConnection> first(std::in_place, fixture.folder());
        const QString name = first->connectionName();
        OwnedConnection second(std::move(*first));
        first.reset();
        // The moved-from object removed nothing: the connection still works.
        QVERIFY(QSqlDatabase::contains(name));
        QVERIFY(second.isOpen());
        {
            // The inner scope ends the query before the connection it runs on is removed.
            QSqlQuery query(second.db());
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM folder")));
        }
    }

    void transactionWrites_data()
    {
        QTest::addColumn<bool>("writesSucceed");
        QTest::newRow("all written") << true;
        QTest::newRow("a write fails") << false;
    }

    void transactionWrites()
    {
        QFETCH(bool, writesSucceed);
        LibraryDatabaseFixture fixture;
        fixture.release();
        const bool stored = writeInTransaction(fixture.folder(), QStringLiteral("Test:"), [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            // The INSERT runs in both rows. In the failing row it succeeds and the callback then
            // returns false, so there is a real row to roll back.
            return query.exec(QStringLiteral("INSERT INTO db_info (version) VALUES ('x')")) && writesSucceed;
        });
        QCOMPARE(stored, writesSucceed);
        // A new connection sees what reached the database file, not the state of the one that
        // wrote it.
        OwnedConnection check(fixture.folder());
        QSqlQuery query(check.db());
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM db_info WHERE version = 'x'")));
        QVERIFY(query.next());
        // A failed write leaves nothing of the transaction behind.
        QCOMPARE(query.value(0).toInt(), writesSucceed ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestOwnedConnection)
#include "tst_ownedconnection.moc"
