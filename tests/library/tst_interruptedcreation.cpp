/*
 * Kills a library creation partway with SIGKILL and checks that what it leaves can be recovered.
 * The binary plays two parts: as the test it starts itself again as a child process, and as that
 * child it runs a LibraryCreator whose SQLite connections carry a trace hook that raises the
 * signal. The hook has to be registered before the creator opens its database. Once the child is
 * dead, the parent runs an update, a second creation and another update in the same folder,
 * counting the creator's signals and reading the comic table directly.
 */
#include "library/librarycreator.h"
#include "libraryfixtures.h"
#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <string>

#include <sqlite3.h>

using namespace LibraryFixtures;

namespace {

// The child process below dies by SIGKILL the moment SQLite starts the first
// statement that begins with this text: a kill at a point of the creation
// chosen by what it does, not by a time.
QByteArray killAtStatement;

// SQLite calls this as a traced statement starts to run, so the kill comes before that statement
// has had any effect. For this event the third argument is the prepared statement, from which the
// SQL text is taken.
int killAt(unsigned type, void *, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT) {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql && qstrncmp(sql, killAtStatement.constData(), uint(killAtStatement.size())) == 0)
            std::raise(SIGKILL);
    }
    return 0;
}

// Has the signature of an extension entry point, since SQLite runs it as one for each new
// connection. Any result other than SQLITE_OK would make the opening of that connection fail.
int traceConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, killAt, nullptr);
    return SQLITE_OK;
}

struct Outcome
{
    int created = 0;
    int updated = 0;
    QStringList failures;
};

// The spies must exist before start(), or an early signal would go uncounted. QSignalSpy records
// in the emitting thread, so no event loop is needed and the counts are complete once wait()
// returns.
Outcome runJob(LibraryCreator &creator)
{
    QSignalSpy created(&creator, &LibraryCreator::created);
    QSignalSpy updated(&creator, &LibraryCreator::updated);
    QSignalSpy failedCreating(&creator, &LibraryCreator::failedCreatingDB);
    QSignalSpy failedOpening(&creator, &LibraryCreator::failedOpeningDB);
    creator.start();
    creator.wait();
    Outcome outcome { int(created.size()), int(updated.size()), {} };
    for (const QSignalSpy *spy : { &failedCreating, &failedOpening }) {
        for (const QList<QVariant> &arguments : *spy)
            outcome.failures.append(arguments.value(0).toString());
    }
    return outcome;
}

// Returns -1 when the database cannot be opened or queried, which keeps a failure apart from an
// empty table. The inner scope destroys the query and the handle first, as removeDatabase() must
// not meet a connection still in use.
int comicCount(const QString &library)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(libraryDbFilePath(library));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM comic")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

} // namespace

class TestInterruptedCreation : public QObject
{
    Q_OBJECT

private slots:
    void createKilledLeavesNothingThatBlocksAnUpdate_data();
    void createKilledLeavesNothingThatBlocksAnUpdate();
};

void TestInterruptedCreation::createKilledLeavesNothingThatBlocksAnUpdate_data()
{
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<bool>("databaseLeft");
    QTest::newRow("before its tables") << QByteArray("CREATE TABLE") << false;
    QTest::newRow("at its first comic") << QByteArray("INSERT INTO comic_info") << true;
}

// Whatever moment a creation dies at, what it leaves is either no database,
// which an update names the way out of, or a whole one that updates.
void TestInterruptedCreation::createKilledLeavesNothingThatBlocksAnUpdate()
{
    QFETCH(QByteArray, statement);
    QFETCH(bool, databaseLeft);
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("library"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 1));
    QVERIFY(writeCbz(library + QStringLiteral("/b.cbz"), 1, 2));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--create-killed-at"), QString::fromLatin1(statement), library });
    QVERIFY(child.waitForFinished(120000));
    // CrashExit shows that the signal ended the child. Had the statement not come up, the child
    // would have returned 3, a normal exit, and the test would stop here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString dbFile = libraryDbFilePath(library);
    QCOMPARE(QFileInfo::exists(dbFile), databaseLeft);
    LibraryCreator creator(nullptr);
    creator.updateLibrary(library, libraryDataFolderPath(library));
    Outcome outcome = runJob(creator);
    if (databaseLeft) {
        QVERIFY(DatabaseLifecycle::validateDatabase(dbFile));
        QCOMPARE(outcome.failures, QStringList());
        QCOMPARE(outcome.updated, 1);
        QCOMPARE(comicCount(library), 2);
    } else {
        QCOMPARE(outcome.failures,
                 QStringList { QStringLiteral("The library database is missing: %1. Restore a backup or recreate the "
                                              "library before updating.")
                                       .arg(dbFile) });
    }

    // The way out: the creation run again, after which updates work.
    creator.createLibrary(library, libraryDataFolderPath(library));
    outcome = runJob(creator);
    QCOMPARE(outcome.failures, QStringList());
    QCOMPARE(outcome.created, 1);
    creator.updateLibrary(library, libraryDataFolderPath(library));
    outcome = runJob(creator);
    QCOMPARE(outcome.failures, QStringList());
    QCOMPARE(outcome.updated, 1);
    QCOMPARE(comicCount(library), 2);
    // The pattern also matches names that go on after "library.tdb", so a journal or a partly
    // built database left beside the real one fails the comparison.
    QCOMPARE(QDir(libraryDataFolderPath(library)).entryList({ QStringLiteral("library.tdb*") }, QDir::Files),
             QStringList { QStringLiteral("library.tdb") });
}

// "--create-killed-at <statement> <library>" makes this binary the creation
// that the test above kills.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--create-killed-at") {
        killAtStatement = argv[2];
        // Every connection opened from here on, the creator's too.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
        const QString library = QString::fromLocal8Bit(argv[3]);
        LibraryCreator creator(nullptr);
        creator.createLibrary(library, libraryDataFolderPath(library));
        creator.start();
        creator.wait();
        // Only when the statement never ran.
        return 3;
    }
    TestInterruptedCreation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_interruptedcreation.moc"
