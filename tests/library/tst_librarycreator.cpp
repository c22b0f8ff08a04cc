/*
 * Runs LibraryCreator on small libraries built in a temporary folder and checks the resulting
 * database rows, the signals and the log. A test writes archives, prepares a job with
 * createLibrary(), updateLibrary() or updateFolder(), and hands the creator to run(), which starts
 * its thread, waits for it and counts what it emitted. The rows are then read over a separate
 * SQLite connection, and some tests change them between two jobs to see what an update keeps. The
 * tests share one temporary folder and one settings object, so each takes a library name of its
 * own and puts back any setting it changes.
 */
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/librarycreator.h"
#include "libraryfixtures.h"
#include "lifecycle/librarymaintenancelock.h"
#include "logcapture.h"
#include "permissionoverride.h"
#include "util/librarypaths.h"
#include "util/sharebudget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace LibraryFixtures;

namespace {

// Gives one string per result row with its columns joined by '|', so a row of 1 and 2 reads "1|2".
// A NULL turns into an empty string, which is why some queries wrap a column in COALESCE. A
// statement that fails yields "<failed>", while a database that does not open yields an empty
// list. The inner scope ends the query and the handle before removeDatabase() drops the
// connection.
QStringList rows(const QString &library, const QString &statement)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(libraryDbFilePath(library));
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                values.append(QStringLiteral("<failed>"));
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields.append(query.value(i).toString());
                values.append(fields.join(QLatin1Char('|')));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return values;
}

// Changes the library database behind the creator's back, between two jobs. True means that the
// statement ran, not that it touched a row: an UPDATE that matches nothing succeeds too.
bool exec(const QString &library, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("write"));
        db.setDatabaseName(libraryDbFilePath(library));
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("write"));
    return ok;
}

} // namespace

class TestLibraryCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelAndStop();
    void sharedContentSharesARow();
    void changedFileKeepsItsMetadata();
    void newerDateOnly();
    void createOverAnExistingLibraryUpdates();
    void createOverADatabaseWithoutItsTablesStartsAnew();
    void unreadableDatabaseIsLeftAlone();
    void folderUpdateWithUnknownComponents();
    void updateStoresNewFilesAsACreateWould();
    void coversKnownToTheJobAreNotWrittenAgain();
    void linkBackToAnAncestor();
    void storedFolderTurnedIntoALinkBack();
    void busyMaintenanceLock();
    void newComicOfAnExistingFolderMeetsItsPlaceholder();
    void missingDataFolder();
    void refusedFilesStayOutOnEveryRun();
    void logLineWithCounts();
    void largePagesOnFewPoolThreadsFinish();
    void mergeOfLookAlikeNames();

private:
    // What one job emitted, as numbers of signals. The failures hold the first argument of each
    // failure signal, those of failedCreatingDB before those of failedOpeningDB, whatever order
    // they came in.
    struct Outcome
    {
        int created = 0;
        int updated = 0;
        int folderUpdated = 0;
        QStringList failures;
        // Counts comicAdded signals, not rows of the comic table. A copy stored from a row that is
        // already known adds a comic row without this signal, so the two numbers can differ.
        int comicsAdded = 0;
    };
    Outcome run(LibraryCreator &creator);
    QString newLibrary(const QString &name) { return m_dir.filePath(name); }

    // Declared before the settings and therefore destroyed after them: QSettings writes pending
    // changes when it is destroyed, and its file lies in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

void TestLibraryCreator::initTestCase()
{
    // An INI file in the temporary folder keeps the tests away from the settings of the user who
    // runs them. The group stays open for the whole run, so a key set later through this object
    // lands under "libraryConfig".
    m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
}

// Expects a job that was prepared on the creator beforehand. The spies are connected before
// start() so that no signal is missed, and wait() has no time limit, so a job that hangs would
// hang the test as well. A creator can be prepared and passed in again after this returns.
TestLibraryCreator::Outcome TestLibraryCreator::run(LibraryCreator &creator)
{
    QSignalSpy created(&creator, &LibraryCreator::created);
    QSignalSpy updated(&creator, &LibraryCreator::updated);
    QSignalSpy folder(&creator, &LibraryCreator::updatedCurrentFolder);
    QSignalSpy failedCreating(&creator, &LibraryCreator::failedCreatingDB);
    QSignalSpy failedOpening(&creator, &LibraryCreator::failedOpeningDB);
    QSignalSpy added(&creator, &LibraryCreator::comicAdded);
    creator.start();
    creator.wait();
    Outcome outcome { int(created.size()), int(updated.size()), int(folder.size()), {}, int(added.size()) };
    // QSignalSpy cannot be copied, and a braced list copies its elements, so the list holds
    // references to the two spies.
    for (const auto &signal : { std::cref(failedCreating), std::cref(failedOpening) }) {
        for (const QList<QVariant> &arguments : signal.get())
            outcome.failures.append(arguments.value(0).toString());
    }
    return outcome;
}

// Compares the two ways to end a job, each requested before the thread starts. A cancelled
// creation reports neither success nor failure, while a stopped one still reports created. The
// last run shows that neither had stored a.cbz: it adds that comic, over the database the earlier
// runs left.
void TestLibraryCreator::cancelAndStop()
{
    const QString library = newLibrary(QStringLiteral("cancel"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 1));
    LibraryCreator creator(m_settings.get());

    creator.createLibrary(library, libraryDataFolderPath(library));
    creator.cancel();
    Outcome outcome = run(creator);
    QCOMPARE(outcome.created, 0);
    QVERIFY(outcome.failures.isEmpty());
    // The database stays, with its empty tables and root folder.
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic")), QStringList { QStringLiteral("0") });
    QCOMPARE(rows(library, QStringLiteral("SELECT name FROM folder")), QStringList { QStringLiteral("root") });

    creator.createLibrary(library, libraryDataFolderPath(library));
    creator.stop();
    outcome = run(creator);
    QCOMPARE(outcome.created, 1);

    creator.createLibrary(library, libraryDataFolderPath(library));
    outcome = run(creator);
    QCOMPARE(outcome.created, 1);
    QCOMPARE(outcome.comicsAdded, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic")), QStringList { QStringLiteral("1") });
}

// Two files with the same bytes in different folders must become two comic rows that point to one
// comic_info row, which the query shows as "1|2".
void TestLibraryCreator::sharedContentSharesARow()
{
    const QString library = newLibrary(QStringLiteral("shared"));
    QVERIFY(writeCbz(library + QStringLiteral("/one/a.cbz"), 2, 2));
    // QFile::copy() does not create the target's folder, so the first attempt fails while "two" is
    // missing. The second half makes the folder and copies again.
    QVERIFY(QFile::copy(library + QStringLiteral("/one/a.cbz"), library + QStringLiteral("/two/a.cbz"))
            || (QDir().mkpath(library + QStringLiteral("/two"))
                && QFile::copy(library + QStringLiteral("/one/a.cbz"), library + QStringLiteral("/two/a.cbz"))));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QCOMPARE(outcome.created, 1);
    // The second copy is stored from the known row without reading the file.
    QCOMPARE(outcome.comicsAdded, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(DISTINCT comicInfoId), COUNT(*) FROM comic")),
             QStringList { QStringLiteral("1|2") });
}

// Replaces the contents of a stored file and checks what the user had attached to it. The new
// contents have a new hash and thus a new comic_info row, so the title, read mark, rating and
// label entry have to be carried over from the old row before that one goes.
void TestLibraryCreator::changedFileKeepsItsMetadata()
{
    const QString library = newLibrary(QStringLiteral("changed"));
    const QString file = library + QStringLiteral("/a.cbz");
    QVERIFY(writeCbz(file, 2, 3));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // Values that differ from those of a fresh row, so that a carried-over value can be told from
    // a default one. The cover page is set to 2 because it is the one that must not survive.
    QVERIFY(exec(library, QStringLiteral("UPDATE comic_info SET title = 'Kept', read = 1, rating = 4, coverPage = 2")));
    QVERIFY(exec(library, QStringLiteral("INSERT INTO label (name, color, ordering) VALUES ('L', 'red', 1)")));
    QVERIFY(exec(library,
                 QStringLiteral("INSERT INTO label_entry (label_id, comic_info_id, ordering) SELECT "
                                "(SELECT id FROM label), id, 0 FROM comic_info")));
    const QString oldHash = rows(library, QStringLiteral("SELECT hash FROM comic_info")).value(0);

    QVERIFY(writeCbz(file, 3, 4));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QCOMPARE(outcome.updated, 1);
    QCOMPARE(outcome.comicsAdded, 1);
    const QStringList info = rows(library,
                                  QStringLiteral("SELECT ci.title, ci.read, ci.rating, ci.coverPage, ci.numPages, "
                                                 "ci.hash <> '%1' FROM comic c JOIN comic_info ci ON ci.id = "
                                                 "c.comicInfoId")
                                          .arg(oldHash));
    // In the order of the query: title, read and rating are kept, the cover page is back at 1
    // although 2 was stored, the page count is the 3 of the new file, and the final 1 says that
    // the hash is no longer the old one.
    QCOMPARE(info, QStringList { QStringLiteral("Kept|1|4|1|3|1") });
    // The label entry moved with it, and the old row is gone.
    QCOMPARE(rows(library,
                  QStringLiteral("SELECT COUNT(*) FROM label_entry le JOIN comic c ON c.comicInfoId = "
                                 "le.comic_info_id")),
             QStringList { QStringLiteral("1") });
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic_info")), QStringList { QStringLiteral("1") });
}

// Separates a newer file date from changed contents. The file stays as it is throughout, and only
// the stored time is moved, so anything the update does here comes from comparing dates.
void TestLibraryCreator::newerDateOnly()
{
    const QString library = newLibrary(QStringLiteral("dated"));
    const QString file = library + QStringLiteral("/a.cbz");
    QVERIFY(writeCbz(file, 1, 5));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // 1000 seconds after the epoch is older than any date the file can have just been given, so
    // the file counts as newer than its row.
    QVERIFY(exec(library, QStringLiteral("UPDATE comic_info SET added = 1000")));
    const QString rowBefore = rows(library, QStringLiteral("SELECT id FROM comic_info")).value(0);

    // Without the setting a newer date changes nothing.
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).comicsAdded, 0);
    QCOMPARE(rows(library, QStringLiteral("SELECT added FROM comic_info")), QStringList { QStringLiteral("1000") });

    // The creator was given this same settings object, so the change reaches the next job. It is
    // removed again right after the run, since later tests rely on dates being ignored.
    m_settings->setValue(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"), true);
    creator.updateLibrary(library, libraryDataFolderPath(library));
    run(creator);
    m_settings->remove(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"));
    const qint64 modified = QFileInfo(file).lastModified().toSecsSinceEpoch();
    // The row id is compared together with the time: the update has to refresh the date in the
    // existing row, not put a new row in its place.
    QCOMPARE(rows(library, QStringLiteral("SELECT id, added FROM comic_info")),
             QStringList { rowBefore + QLatin1Char('|') + QString::number(modified) });

    // A stored added time of 0 takes the file's date without a replacement.
    QVERIFY(exec(library, QStringLiteral("UPDATE comic_info SET added = 0")));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).comicsAdded, 0);
    QCOMPARE(rows(library, QStringLiteral("SELECT added FROM comic_info")), QStringList { QString::number(modified) });
}

// Takes a creation over three states of the same library. A good database is updated in place, a
// damaged one is set aside and rebuilt, and a good one afterwards leaves no further copy. The
// first case still reports created, not updated, though just the new file is added.
void TestLibraryCreator::createOverAnExistingLibraryUpdates()
{
    const QString library = newLibrary(QStringLiteral("again"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 6));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    QVERIFY(exec(library, QStringLiteral("UPDATE comic_info SET title = 'Kept'")));
    QVERIFY(writeCbz(library + QStringLiteral("/b.cbz"), 1, 7));

    creator.createLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QCOMPARE(outcome.created, 1);
    QCOMPARE(outcome.comicsAdded, 1);
    // The title edited by hand is still there after the second creation, which shows that the old
    // database was reused. The new comic has no title, and COALESCE makes that visible as '-'.
    QCOMPARE(rows(library,
                  QStringLiteral("SELECT COALESCE(ci.title, '-') FROM comic c JOIN comic_info ci ON ci.id = "
                                 "c.comicInfoId ORDER BY c.fileName")),
             (QStringList { QStringLiteral("Kept"), QStringLiteral("-") }));

    // A damaged database is kept in the recovery folder, then replaced by a
    // new library.
    const QByteArray damaged = QByteArray("garbage, no database").repeated(300);
    // The file is overwritten from its first byte, 300 times 20 characters or 6000 bytes, so it
    // has no SQLite header left to be recognised by.
    QFile db(libraryDbFilePath(library));
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(damaged);
    db.close();
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic")), QStringList { QStringLiteral("2") });
    const QString copy = creator.damagedDatabaseCopy();
    QCOMPARE(QFileInfo(copy).absolutePath(), libraryDataFolderPath(library) + QStringLiteral("/recovery"));
    QVERIFY2(QRegularExpression(QStringLiteral("/library-\\d{8}-\\d{6}-\\d{3}-damaged\\.tdb$")).match(copy).hasMatch(),
             qPrintable(copy));
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The set-aside copy must equal the damaged file byte for byte, so that whatever can still be
    // saved from it is not lost to the rebuild.
    QCOMPARE(kept.readAll(), damaged);

    // A readable one is not copied anywhere.
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // The path describes the latest job alone: it was set by the run before and is empty again
    // after one that had nothing to set aside. The single file in the folder is the copy from that
    // earlier run.
    QVERIFY(creator.damagedDatabaseCopy().isEmpty());
    QCOMPARE(QDir(libraryDataFolderPath(library) + QStringLiteral("/recovery")).entryList(QDir::Files).size(), 1);
}

// A database that reads but lacks a table of its version (a restored backup
// without it) is no library an update could fill: the creation keeps it
// aside, as a damaged one, and makes a new one, where an update refuses it.
void TestLibraryCreator::createOverADatabaseWithoutItsTablesStartsAnew()
{
    const QString library = newLibrary(QStringLiteral("tableless"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 31));
    QVERIFY(writeCbz(library + QStringLiteral("/b.cbz"), 1, 32));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // The file remains a valid SQLite database that opens and answers queries, so an integrity
    // check of the file alone would not notice the loss. What is missing is a table the library
    // cannot do without.
    QVERIFY(exec(library, QStringLiteral("DROP TABLE comic")));

    creator.updateLibrary(library, libraryDataFolderPath(library));
    Outcome outcome = run(creator);
    QCOMPARE(outcome.updated, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QVERIFY2(outcome.failures.first().startsWith(QStringLiteral("The library database lacks the table \"comic\"")),
             qPrintable(outcome.failures.first()));
    // The query still fails after the refused update, so the update did not quietly create an
    // empty comic table, which would have made the library look valid but empty.
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic")), QStringList { QStringLiteral("<failed>") });

    creator.createLibrary(library, libraryDataFolderPath(library));
    outcome = run(creator);
    QCOMPARE(outcome.failures, QStringList());
    QCOMPARE(outcome.created, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic")), QStringList { QStringLiteral("2") });
    QVERIFY(!creator.damagedDatabaseCopy().isEmpty());
    QVERIFY(QFileInfo::exists(creator.damagedDatabaseCopy()));
}

// A database that cannot be read for lack of rights is not a damaged one. The creation must fail
// with a message and leave the file, its rows and the data folder's contents as they were, rather
// than set the file aside and build a new library.
void TestLibraryCreator::unreadableDatabaseIsLeftAlone()
{
    const QString library = newLibrary(QStringLiteral("norights"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 12));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    QVERIFY(exec(library, QStringLiteral("UPDATE comic_info SET title = 'Kept', rating = 5")));
    const QString dbFile = libraryDbFilePath(library);
    QFile original(dbFile);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    // The names in the data folder are taken before the job and compared after it, so that a
    // recovery folder, a journal or a temporary database left there would show up.
    const QStringList dataBefore
            = QDir(libraryDataFolderPath(library)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    Outcome outcome;
    {
        const QFile::Permissions permissions = QFile::permissions(dbFile);
        QVERIFY(QFile::setPermissions(dbFile, QFile::Permissions()));
        // Whether taking the rights away had any effect is tried out with a plain open. Some
        // systems and users can read the file regardless, and then the creation is not run at all.
        bool readable = true;
        {
            // Root reads any file; it is made to ask the file's rights too,
            // on this thread and on the creator's, which starts from it.
            TestSupport::WithoutPermissionOverride asOtherUser;
            readable = QFile(dbFile).open(QIODevice::ReadOnly);
            if (!readable) {
                creator.createLibrary(library, libraryDataFolderPath(library));
                outcome = run(creator);
            }
        }
        // The rights come back before any check on the outcome. A failing check or QSKIP returns
        // from the function at once, and the later comparisons have to read the file themselves.
        QVERIFY(QFile::setPermissions(dbFile, permissions));
        if (readable)
            QSKIP("file rights cannot be taken away here");
    }
    QCOMPARE(outcome.created, 0);
    QCOMPARE(outcome.updated, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QVERIFY2(outcome.failures.first().startsWith(
                     QStringLiteral("Unable to read the library database: %1 (").arg(dbFile)),
             qPrintable(outcome.failures.first()));
    QVERIFY(outcome.failures.first().endsWith(QStringLiteral("nothing was changed.")));
    QVERIFY(creator.damagedDatabaseCopy().isEmpty());
    QFile after(dbFile);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(QDir(libraryDataFolderPath(library)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dataBefore);
    QCOMPARE(rows(library, QStringLiteral("SELECT title, rating FROM comic_info")),
             QStringList { QStringLiteral("Kept|5") });
}

// Updates one folder whose path has two parts the database does not know yet. The update has to
// store "New" under the root and "Deeper" under "New" before it can attach the comic to the right
// parent.
void TestLibraryCreator::folderUpdateWithUnknownComponents()
{
    const QString library = newLibrary(QStringLiteral("partial"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 8));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);

    QVERIFY(writeCbz(library + QStringLiteral("/New/Deeper/x.cbz"), 1, 9));
    // The last argument is the folder's row id, as the later call for a stored folder shows. This
    // folder has no row yet, so 0 is passed.
    creator.updateFolder(library, libraryDataFolderPath(library), library + QStringLiteral("/New/Deeper"), 0);
    const Outcome outcome = run(creator);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.folderUpdated, 1);
    QCOMPARE(outcome.updated, 0);
    // Each row gives a folder's name, its path and its parent's name, so the chain from the root
    // down can be read off. The root has id 1 and is left out.
    QCOMPARE(rows(library,
                  QStringLiteral("SELECT f.name, f.path, p.name FROM folder f JOIN folder p ON p.id = f.parentId "
                                 "WHERE f.id <> 1 ORDER BY f.path")),
             (QStringList { QStringLiteral("New|/New|root"), QStringLiteral("Deeper|/New/Deeper|New") }));
    // The comic from the first creation is still listed: updating one folder must not drop comics
    // that lie outside it.
    QCOMPARE(rows(library, QStringLiteral("SELECT path FROM comic ORDER BY path")),
             (QStringList { QStringLiteral("/New/Deeper/x.cbz"), QStringLiteral("/a.cbz") }));
}

void TestLibraryCreator::updateStoresNewFilesAsACreateWould()
{
    // More new files than one window holds, across known folders, a new
    // folder and the root, with a removal between them and contents met
    // twice: the update must end where a create of the same tree ends.
    const QString library = newLibrary(QStringLiteral("batched"));
    // The fixture's colours repeat; the page size keeps every seed distinct.
    const auto writeCbz = [](const QString &path, int pages, int seed) {
        // The width takes the remainder of the seed by 97 and the height the quotient, so two
        // different seeds cannot give the same size. Seed 100 gives 43 by 61 and seed 197 gives 43
        // by 62. The lambda hides the fixture function of the same name for the rest of this test.
        return LibraryFixtures::writeCbz(path, pages, seed, QSize(40 + seed % 97, 60 + seed / 97));
    };
    const QStringList folders { QStringLiteral("A"), QStringLiteral("A/Sub"), QStringLiteral("B"), QString() };
    int seed = 100;
    for (const QString &folder : folders)
        QVERIFY(writeCbz(library + QLatin1Char('/') + folder + QStringLiteral("/old.cbz"), 1, seed++));
    QVERIFY(writeCbz(library + QStringLiteral("/B/gone.cbz"), 1, seed++));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    const QStringList marked
            = rows(library, QStringLiteral("SELECT path, updated FROM folder WHERE id <> 1 ORDER BY path"));

    // More windows than the creator reads ahead of the one it stores (six),
    // so that windows are stored while later ones are read.
    const int perFolder = std::max(2, QThread::idealThreadCount() * 2) * 3 + 3;
    int newFiles = 0;
    for (const QString &folder : { QStringLiteral("A"), QStringLiteral("A/Sub"), QString() }) {
        for (int i = 0; i < perFolder; ++i, ++newFiles)
            QVERIFY(writeCbz(library + QLatin1Char('/') + folder
                                     + QStringLiteral("/n%1.cbz").arg(i, 2, 10, QLatin1Char('0')),
                             1, seed++));
    }
    QVERIFY(writeCbz(library + QStringLiteral("/C/c.cbz"), 1, seed++));
    // The same contents as a new file of another folder, and as a stored comic.
    QVERIFY(QFile::copy(library + QStringLiteral("/A/n00.cbz"), library + QStringLiteral("/C/copy.cbz")));
    // ... and one in the next window, read while the first is not stored yet.
    QVERIFY(QFile::copy(library + QStringLiteral("/A/n00.cbz"), library + QStringLiteral("/A/Sub/a-copy.cbz")));
    QVERIFY(QFile::copy(library + QStringLiteral("/B/old.cbz"), library + QStringLiteral("/A/Sub/zz.cbz")));
    QVERIFY(writeFile(library + QStringLiteral("/A/broken.cbz"), "not an archive"));
    QVERIFY(QFile::remove(library + QStringLiteral("/B/gone.cbz")));
    QTest::qWait(1100); // a later second for the folders marked as updated

    creator.updateLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.updated, 1);
    // Every new content once: the copies find the row of their original.
    QCOMPARE(outcome.comicsAdded, newFiles + 1);

    const QString contents = QStringLiteral(
            "SELECT f.path, c.fileName, c.path, ci.hash, ci.numPages FROM comic c JOIN folder f ON f.id = c.parentId "
            "JOIN comic_info ci ON ci.id = c.comicInfoId ORDER BY c.path");
    const QStringList updated = rows(library, contents);
    // The four old.cbz files that stayed, the numbered files, and four more: C/c.cbz, C/copy.cbz,
    // A/Sub/a-copy.cbz and A/Sub/zz.cbz. gone.cbz has lost its row and broken.cbz never got one.
    QCOMPARE(updated.size(), 4 + newFiles + 4);
    for (const QString &row : updated) {
        const QStringList fields = row.split(QLatin1Char('|'));
        const QString folderPath = fields.at(0) == QStringLiteral("/") ? QString() : fields.at(0);
        // Folder, file name and full path are stored separately and must agree. The root's path is
        // "/", which is turned into an empty string here, or the joined path would begin with two
        // slashes.
        QCOMPARE(fields.at(2), folderPath + QLatin1Char('/') + fields.at(1));
    }
    // Four old contents, the numbered ones and that of C/c.cbz. The copies share existing rows,
    // and the row of the removed gone.cbz must be gone too, or the number would be one higher.
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM comic_info")),
             QStringList { QString::number(4 + newFiles + 1) });
    // Folders that got comics are marked, B (which only lost one) is not.
    const QStringList nowMarked
            = rows(library, QStringLiteral("SELECT path, updated FROM folder WHERE id <> 1 ORDER BY path"));
    QCOMPARE(nowMarked.size(), 4);
    // Sorted by path, the first three are /A, /A/Sub and /B, at the same positions as in the list
    // taken before the update. /C, the fourth, has no earlier entry to compare with, so its mark
    // is just required to be there.
    for (qsizetype i = 0; i < 3; ++i) {
        const QString path = nowMarked.at(i).section(QLatin1Char('|'), 0, 0);
        if (path == QStringLiteral("/B"))
            QCOMPARE(nowMarked.at(i), marked.at(i));
        else if (i < marked.size())
            QVERIFY2(nowMarked.at(i) != marked.at(i), qPrintable(path));
    }
    QVERIFY(!nowMarked.at(3).section(QLatin1Char('|'), 1).isEmpty());

    const QString fresh = newLibrary(QStringLiteral("batched-fresh"));
    // The same tree is now read from scratch: it is moved to a new name and its data folder
    // removed, so that the creation finds no earlier database. The rows it makes must match those
    // of the update in path, hash and page count.
    QVERIFY(QDir().rename(library, fresh));
    QVERIFY(QDir(libraryDataFolderPath(fresh)).removeRecursively());
    creator.createLibrary(fresh, libraryDataFolderPath(fresh));
    QCOMPARE(run(creator).created, 1);
    QCOMPARE(rows(fresh, contents), updated);
}

void TestLibraryCreator::coversKnownToTheJobAreNotWrittenAgain()
{
    // Whether a cover is there is known from one listing of the covers
    // folder and what the job itself wrote since: a copy met windows after
    // its first file was stored is taken from the row and its cover, a
    // stored row whose cover is gone is read again, one whose cover is there
    // is not.
    const QString library = newLibrary(QStringLiteral("covers"));
    const auto writeCbz = [](const QString &path, int seed) {
        return LibraryFixtures::writeCbz(path, 1, seed, QSize(40 + seed % 97, 60 + seed / 97));
    };
    const int window = std::max(2, QThread::idealThreadCount() * 2);
    // Five windows of other comics lie between the first file and its copy. With 8 threads that is
    // 16 * 5 = 80 files, enough for the first one to be stored by the time the copy is met.
    const int between = window * 5;
    QVERIFY(writeCbz(library + QStringLiteral("/A/first.cbz"), 1));
    for (int i = 0; i < between; ++i)
        QVERIFY(writeCbz(library + QStringLiteral("/B/%1.cbz").arg(i, 4, 10, QLatin1Char('0')), 10 + i));
    QVERIFY(QDir().mkpath(library + QStringLiteral("/C")) && QDir().mkpath(library + QStringLiteral("/D")));
    QVERIFY(QFile::copy(library + QStringLiteral("/A/first.cbz"), library + QStringLiteral("/C/late copy.cbz")));

    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    Outcome outcome = run(creator);
    QCOMPARE(outcome.created, 1);
    QCOMPARE(outcome.comicsAdded, 1 + between);
    // With 80 files in between there are 82 comics, the first file and its late copy included, but
    // 81 contents.
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT comicInfoId) FROM comic")),
             QStringList { QStringLiteral("%1|%2").arg(between + 2).arg(between + 1) });

    // New copies of stored comics: one whose cover file is gone, one whose
    // cover file is there.
    const QString hashOf0 = rows(library,
                                 QStringLiteral("SELECT ci.hash FROM comic c JOIN comic_info ci ON "
                                                "ci.id = c.comicInfoId WHERE c.fileName = '0000.cbz'"))
                                    .value(0);
    // The cover's file name comes from the content hash, so the row's hash is enough to find the
    // cover and remove it while the row itself stays.
    const QString cover0 = coverPathForComicHash(libraryDataFolderPath(library), hashOf0);
    QVERIFY(QFile::remove(cover0));
    QVERIFY(QFile::copy(library + QStringLiteral("/B/0000.cbz"), library + QStringLiteral("/D/copy of 0.cbz")));
    QVERIFY(QFile::copy(library + QStringLiteral("/B/0001.cbz"), library + QStringLiteral("/D/copy of 1.cbz")));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    outcome = run(creator);
    QCOMPARE(outcome.updated, 1);
    // Of the two copies, just the one whose cover was missing is read again and reported, and its
    // cover file is back afterwards. Both still share the rows of their originals: the comics grow
    // by two and the contents by none.
    QCOMPARE(outcome.comicsAdded, 1);
    QVERIFY(QFileInfo::exists(cover0));
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT comicInfoId) FROM comic")),
             QStringList { QStringLiteral("%1|%2").arg(between + 4).arg(between + 1) });
}

// "inner/back" leads to the library itself, so a walk that followed it would meet
// /inner/back/inner/back and so on without end. Creation and update find their folders in
// different ways, so both are run, and each must list the comic once.
void TestLibraryCreator::linkBackToAnAncestor()
{
    const QString library = newLibrary(QStringLiteral("loop"));
    QVERIFY(writeCbz(library + QStringLiteral("/inner/a.cbz"), 1, 10));
    QVERIFY(QFile::link(library, library + QStringLiteral("/inner/back")));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT path FROM comic")), QStringList { QStringLiteral("/inner/a.cbz") });
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).updated, 1);
    QCOMPARE(rows(library, QStringLiteral("SELECT path FROM comic")), QStringList { QStringLiteral("/inner/a.cbz") });
}

// A folder of the library that is a link back to an ancestor by the next
// update: the update walk meets it as a stored folder, not as a new one.
void TestLibraryCreator::storedFolderTurnedIntoALinkBack()
{
    const QString library = newLibrary(QStringLiteral("turned"));
    QVERIFY(writeCbz(library + QStringLiteral("/top.cbz"), 1, 12));
    QVERIFY(writeCbz(library + QStringLiteral("/inner/a.cbz"), 1, 13));
    QVERIFY(writeCbz(library + QStringLiteral("/inner/back/b.cbz"), 1, 14));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // These lists are taken while "back" is still a real folder with a comic in it. They serve as
    // the expected state after the update as well.
    const QStringList folders = rows(library, QStringLiteral("SELECT path FROM folder ORDER BY path"));
    QCOMPARE(folders, (QStringList { QStringLiteral("/"), QStringLiteral("/inner"), QStringLiteral("/inner/back") }));
    const QStringList comics = rows(library, QStringLiteral("SELECT path FROM comic ORDER BY path"));

    QVERIFY(QDir(library + QStringLiteral("/inner/back")).removeRecursively());
    QVERIFY(QFile::link(library, library + QStringLiteral("/inner/back")));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.updated, 1);
    // Nothing of the library comes in a second time under the link.
    QCOMPARE(outcome.comicsAdded, 0);
    // The lists are the same as before the change, so the rows of /inner/back and of the comic
    // once stored in it stay as they are. top.cbz, which the link would also show as
    // /inner/back/top.cbz, is not added under that path.
    QCOMPARE(rows(library, QStringLiteral("SELECT path FROM comic ORDER BY path")), comics);
    QCOMPARE(rows(library, QStringLiteral("SELECT path FROM folder ORDER BY path")), folders);
}

void TestLibraryCreator::busyMaintenanceLock()
{
    const QString library = newLibrary(QStringLiteral("busy"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 11));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);

    // The lock is held by this object until the function returns, so the whole update runs against
    // it. The job has to give up with one failure rather than wait, since run() would otherwise
    // not come back.
    LibraryMaintenanceLock held(library);
    QVERIFY(held.tryLock(false));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QCOMPARE(outcome.updated, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(creator.lockFailure().error, 1);
}

// A placeholder stands for an issue the user does not have yet. When a file with its number turns
// up in the same folder, the new comic takes over the placeholder's title and the placeholder row
// disappears.
void TestLibraryCreator::newComicOfAnExistingFolderMeetsItsPlaceholder()
{
    const QString library = newLibrary(QStringLiteral("placeholders"));
    QVERIFY(writeCbz(library + QStringLiteral("/Saga/Saga 001.cbz"), 1, 12));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(library));
        // The name is read while the handle is still valid. The handle is then replaced by an
        // empty one before removeDatabase(), because a connection with a live handle counts as
        // still in use.
        const QString name = db.connectionName();
        Placeholder missing;
        // The number is stored as "3", while the file is called "Saga 003 (2012)". The match
        // therefore has to get past the leading zeros and must not take the year for the number.
        missing.number = QStringLiteral("3");
        missing.title = QStringLiteral("The third");
        const quint64 folderId
                = rows(library, QStringLiteral("SELECT id FROM folder WHERE name = 'Saga'")).value(0).toULongLong();
        QVERIFY(DBHelper::insertPlaceholderInFolder({ missing }, folderId, db));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QVERIFY(writeCbz(library + QStringLiteral("/Saga/Saga 003 (2012).cbz"), 1, 13));
    // A new folder's comics are not matched.
    QVERIFY(writeCbz(library + QStringLiteral("/Other/Saga 003 (2012).cbz"), 1, 14));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).updated, 1);
    QCOMPARE(rows(library,
                  QStringLiteral("SELECT c.path, COALESCE(ci.title, '-') FROM comic c JOIN comic_info ci ON "
                                 "ci.id = c.comicInfoId ORDER BY c.path")),
             (QStringList { QStringLiteral("/Other/Saga 003 (2012).cbz|-"), QStringLiteral("/Saga/Saga 001.cbz|-"),
                            QStringLiteral("/Saga/Saga 003 (2012).cbz|The third") }));
    // The placeholder was used up by the one comic in its own folder. The file of the same name
    // under /Other got no title, as the rows above show.
    QCOMPARE(rows(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), QStringList { QStringLiteral("0") });
}

// The two things that can be missing are told apart: first there is no data folder at all, then
// there is one with no database in it. Each has its own message, and an update creates neither.
void TestLibraryCreator::missingDataFolder()
{
    const QString library = newLibrary(QStringLiteral("nodata"));
    QVERIFY(QDir().mkpath(library));
    LibraryCreator creator(m_settings.get());
    creator.updateLibrary(library, libraryDataFolderPath(library));
    const Outcome outcome = run(creator);
    QCOMPARE(outcome.failures,
             QStringList { QStringLiteral("The library data folder is missing: %1. Restore it or recreate the library "
                                          "before updating.")
                                   .arg(libraryDataFolderPath(library)) });

    QVERIFY(QDir().mkpath(libraryDataFolderPath(library)));
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QVERIFY(run(creator).failures.value(0).startsWith(QStringLiteral("The library database is missing: ")));
}

// Files that yield no page are left out by the creation and by every update
// after it, though the creation wrote the no-cover picture under their
// hashes.
void TestLibraryCreator::refusedFilesStayOutOnEveryRun()
{
    const QString library = newLibrary(QStringLiteral("refused"));
    // Puts four good comics into each of the folders 0, 1 and 2, by the remainder of the number:
    // comic 1 goes to folder 1 and comic 12 to folder 0. The refused files below are spread over
    // the same folders, so they are met between good ones.
    for (int i = 1; i <= 12; ++i)
        QVERIFY(writeCbz(library + QStringLiteral("/%1/comic %2.cbz").arg(i % 3).arg(i), 2, 100 + i));
    QVERIFY(writeFile(library + QStringLiteral("/0/empty.cbz"), QByteArray()));
    QFile good(library + QStringLiteral("/1/comic 1.cbz"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QVERIFY(writeFile(library + QStringLiteral("/1/truncated.cbz"), good.read(30)));
    good.close();
    QVERIFY(writeFile(library + QStringLiteral("/2/not an archive.cbr"), "only some text, no archive at all"));
    QVERIFY(writeZip(library + QStringLiteral("/2/no images.cbz"), { { QStringLiteral("notes.txt"), "words" } }));
    // Every image entry fails its checksum: nothing can be extracted.
    const QString damaged = library + QStringLiteral("/0/damaged.cbz");
    // Stored, not compressed, so that the entries' bytes appear in the archive as they are and the
    // markers can be searched for in the next step.
    QVERIFY(TestArchives::writeArchive(
            damaged,
            { { QStringLiteral("p1.png"), "marker-1-marker-1" }, { QStringLiteral("p2.png"), "marker-2-marker-2" } },
            TestArchives::Kind::ZipStored));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Changes one byte inside each entry's data and leaves the recorded checksum as it was. The
    // archive's structure stays intact, so its entries can still be listed, and the mismatch
    // appears when they are extracted.
    for (const char *marker : { "marker-1-marker", "marker-2-marker" })
        bytes[bytes.indexOf(marker) + 3] ^= 0x5A;
    QVERIFY(writeFile(damaged, bytes));
    // The same refused content twice: the second copy finds the picture the
    // first one left.
    QVERIFY(writeFile(library + QStringLiteral("/1/not an archive either.cbr"), "only some text, no archive at all"));

    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    Outcome outcome = run(creator);
    QCOMPARE(outcome.created, 1);
    QCOMPARE(outcome.comicsAdded, 12);
    const QStringList twelve { QStringLiteral("12|0") };
    // SQLite compares to 1 or 0, so the sum is the number of stored comics without pages. "12|0"
    // means that the twelve good comics are there and that no refused file came in with an empty
    // page count.
    const QString count = QStringLiteral(
            "SELECT COUNT(*), SUM(ci.numPages = 0) FROM comic c JOIN comic_info ci ON ci.id = c.comicInfoId");
    QCOMPARE(rows(library, count), twelve);

    // Two rounds, because the first update could itself leave something behind that lets a refused
    // file in at the next one.
    for (int round = 0; round < 2; ++round) {
        creator.updateLibrary(library, libraryDataFolderPath(library));
        outcome = run(creator);
        QCOMPARE(outcome.updated, 1);
        QCOMPARE(outcome.comicsAdded, 0);
        QCOMPARE(rows(library, count), twelve);
    }
    const QString folderTwo = rows(library, QStringLiteral("SELECT id FROM folder WHERE name = '2'")).value(0);
    // Folder 2 holds a text file named as an archive and an archive without images. The update of
    // a single folder has to refuse them just as the update of the whole library does.
    creator.updateFolder(library, libraryDataFolderPath(library), library + QStringLiteral("/2"),
                         folderTwo.toULongLong());
    QCOMPARE(run(creator).folderUpdated, 1);
    QCOMPARE(rows(library, count), twelve);
}

// One info line per job with what it did; the statements of each comic stay
// at debug level.
void TestLibraryCreator::logLineWithCounts()
{
    const QString library = newLibrary(QStringLiteral("counted"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 1));
    QVERIFY(writeCbz(library + QStringLiteral("/b.cbz"), 1, 2));
    QVERIFY(writeCbz(library + QStringLiteral("/Series/c.cbz"), 1, 3));
    QVERIFY(writeCbz(library + QStringLiteral("/Series/d.cbz"), 1, 4));
    QVERIFY(writeFile(library + QStringLiteral("/broken.cbz"), "no archive"));
    LibraryCreator creator(m_settings.get());
    {
        LogCapture log;
        creator.createLibrary(library, libraryDataFolderPath(library));
        QCOMPARE(run(creator).created, 1);
        const QStringList summary = log.linesContaining(QStringLiteral("Create library END"));
        QCOMPARE(summary.size(), 1);
        // a, b, c and d are added, and broken.cbz is the one that failed.
        QVERIFY2(summary.first().endsWith(QStringLiteral(": 4 added, 0 updated, 0 removed, 1 failed")),
                 qPrintable(summary.first()));
    }

    // One new, one changed, one gone, a folder of two gone and a new file
    // that cannot be read.
    QVERIFY(QFile::remove(library + QStringLiteral("/broken.cbz")));
    QVERIFY(writeFile(library + QStringLiteral("/broken2.cbz"), "no archive either"));
    QVERIFY(writeCbz(library + QStringLiteral("/e.cbz"), 1, 5));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 2, 6));
    QVERIFY(QFile::remove(library + QStringLiteral("/b.cbz")));
    QVERIFY(QDir(library + QStringLiteral("/Series")).removeRecursively());
    LogCapture log;
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).updated, 1);
    const QStringList lines = log.lines();
    const QStringList summary = lines.filter(QStringLiteral("Update library END"));
    QCOMPARE(summary.size(), 1);
    QVERIFY2(summary.first().startsWith(QStringLiteral("INFO ")), qPrintable(summary.first()));
    // e.cbz is added, a.cbz is updated, and b.cbz and the two comics of Series are removed, each
    // comic counting by itself. broken2.cbz failed. The deleted broken.cbz is not among the
    // removed, as it never had a row.
    QVERIFY2(summary.first().endsWith(QStringLiteral(": 1 added, 1 updated, 3 removed, 1 failed")),
             qPrintable(summary.first()));
    QVERIFY2(summary.first().contains(library), qPrintable(summary.first()));
    QCOMPARE(lines.filter(QStringLiteral("UPDATE comic_info")), QStringList());
    // The job's own lines at info level: its summary and no line per comic.
    QStringList jobLines;
    for (const QString &line : lines) {
        // Lines that mention a backup are left aside, since they are not about the comics. What
        // remains has to be the summary line alone.
        if (line.startsWith(QStringLiteral("INFO ")) && !line.contains(QStringLiteral("backup")))
            jobLines.append(line);
    }
    QCOMPARE(jobLines.join(QLatin1Char('\n')), summary.join(QLatin1Char('\n')));
}

// A small machine: few threads in Qt's pool, and pages so large that the
// decode budget lets one decode run at a time. The decode that holds the
// budget brings its page down while the others wait for it; were it to hand
// that to the pool whose threads are the ones waiting, the create would
// never end.
void TestLibraryCreator::largePagesOnFewPoolThreadsFinish()
{
    const QString library = newLibrary(QStringLiteral("large pages"));
    // Above the size the decoder brings down inside its share.
    const QByteArray page = imageBytes(QSize(4200, 4200), 7);
    for (int i = 0; i < 8; ++i) {
        // The page is the same in all eight archives, so a small text entry with the number makes
        // each file's content different. Without it they would share one hash, and seven of them
        // could be stored without decoding anything.
        QVERIFY(writeZip(
                library + QStringLiteral("/large %1.cbz").arg(i),
                { { QStringLiteral("id.txt"), QByteArray::number(i) }, { QStringLiteral("page1.png"), page } }));
    }

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    DecodePixelBudget &budget = DecodePixelBudget::process();
    const qint64 capacity = budget.capacity();
    // Both values belong to the whole process, so the old ones are kept and put back before the
    // first check, which could return early. A capacity of 1 is far below the 4200 * 4200 =
    // 17,640,000 pixels of a page, so no two decodes fit side by side.
    pool->setMaxThreadCount(3);
    budget.setCapacity(1);

    LibraryCreator creator(m_settings.get());
    // The job is started by hand here instead of through run(), whose wait has no limit.
    QSignalSpy created(&creator, &LibraryCreator::created);
    creator.createLibrary(library, libraryDataFolderPath(library));
    creator.start();
    // Bounded only so that a deadlock ends the run with a message: nothing
    // here depends on how fast it goes.
    if (!creator.wait(QDeadlineTimer(15 * 60 * 1000)))
        qFatal("the create with large pages on three pool threads never finished");
    budget.setCapacity(capacity);
    pool->setMaxThreadCount(threads);

    QCOMPARE(created.size(), 1);
    // The size recorded must be that of the full page, even though the picture was brought down
    // for the cover. Counting just the rows that have it shows that each of the eight pages was
    // really decoded.
    QCOMPARE(rows(library,
                  QStringLiteral("SELECT COUNT(*) FROM comic c INNER JOIN comic_info ci ON "
                                 "c.comicInfoId = ci.id WHERE ci.numPages = 1 AND "
                                 "ci.originalCoverSize = '4200x4200'")),
             QStringList { QStringLiteral("8") });
}

// Names that the natural order holds equal or close (case, accents composed
// and decomposed, leading zeros) each stay an entry of their own: the update
// adds, removes and replaces exactly the files that changed, keeps the rows
// of the others, and a second update finds nothing to do.
void TestLibraryCreator::mergeOfLookAlikeNames()
{
    const QString library = newLibrary(QStringLiteral("lookalikes"));
    // Both look like the same word, but the first has one code point for the accented letter and
    // the second a plain e followed by a combining accent. As file names they differ, and the file
    // system has to keep them apart for this test.
    const QString composed = QStringLiteral("caf\u00e9.cbz");
    const QString decomposed = QStringLiteral("cafe\u0301.cbz");
    const QStringList before
            = { QStringLiteral("/a.cbz"),      QStringLiteral("/A.cbz"),          QStringLiteral("/\u00e1.cbz"),
                QStringLiteral("/\u00c1.cbz"), QLatin1Char('/') + composed,       QLatin1Char('/') + decomposed,
                QStringLiteral("/a1.cbz"),     QStringLiteral("/a01.cbz"),        QStringLiteral("/a10.cbz"),
                QStringLiteral("/a2.cbz"),     QStringLiteral("/Vol/x.cbz"),      QStringLiteral("/Vol/y.cbz"),
                QStringLiteral("/vol/x.cbz"),  QStringLiteral("/v\u00f3l/x.cbz"), QStringLiteral("/vol1/x.cbz"),
                QStringLiteral("/vol01/x.cbz") };
    int seed = 0;
    for (const QString &path : before)
        QVERIFY(writeCbz(library + path, 1, ++seed));
    LibraryCreator creator(m_settings.get());
    creator.createLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).created, 1);
    // Maps each comic's path to "id|hash". Comparing the whole value tells whether a comic kept
    // its row and its content, and the part after the '|' tells about the content alone.
    const auto idsByPath = [&library] {
        QHash<QString, QString> ids;
        for (const QString &row : rows(library,
                                       QStringLiteral("SELECT c.path, c.id, ci.hash FROM comic c JOIN "
                                                      "comic_info ci ON ci.id = c.comicInfoId"))) {
            const QStringList fields = row.split(QLatin1Char('|'));
            ids.insert(fields.at(0), fields.at(1) + QLatin1Char('|') + fields.at(2));
        }
        return ids;
    };
    const QHash<QString, QString> created = idsByPath();
    // Would fail if two of the names had been taken for one, be it by the creator or by a file
    // system that folds case or accents.
    QCOMPARE(created.size(), before.size());

    const QStringList removed = { QStringLiteral("/A.cbz"), QLatin1Char('/') + decomposed, QStringLiteral("/a01.cbz"),
                                  QStringLiteral("/vol/x.cbz") };
    const QStringList added
            = { QStringLiteral("/\u00c4.cbz"), QStringLiteral("/a001.cbz"),  QStringLiteral("/A1.cbz"),
                QStringLiteral("/VOL/x.cbz"),  QStringLiteral("/Vol/X.cbz"), QStringLiteral("/vol01/x2.cbz") };
    const QStringList changed = { QStringLiteral("/\u00e1.cbz"), QLatin1Char('/') + composed,
                                  QStringLiteral("/a10.cbz"), QStringLiteral("/v\u00f3l/x.cbz") };
    for (const QString &path : removed)
        QVERIFY(QFile::remove(library + path));
    QVERIFY(QDir(library + QStringLiteral("/vol")).removeRecursively());
    for (const QString &path : added)
        QVERIFY(writeCbz(library + path, 1, ++seed));
    // Another page: another size.
    for (const QString &path : changed)
        QVERIFY(writeCbz(library + path, 2, ++seed));

    {
        LogCapture log;
        creator.updateLibrary(library, libraryDataFolderPath(library));
        QCOMPARE(run(creator).updated, 1);
        const QStringList summary = log.linesContaining(QStringLiteral("Update library END"));
        QCOMPARE(summary.size(), 1);
        // The three lists above by their lengths: 6 added, 4 changed, 4 removed. If the walk
        // paired a file with the row of a similar name, a removal and an addition would show up as
        // an update instead.
        QVERIFY2(summary.first().endsWith(QStringLiteral(": 6 added, 4 updated, 4 removed, 0 failed")),
                 qPrintable(summary.first()));
    }
    const QHash<QString, QString> updated = idsByPath();
    QStringList expected = before;
    for (const QString &path : removed)
        expected.removeAll(path);
    expected += added;
    // The keys of a QHash come in no fixed order, so both lists are sorted before they are
    // compared. They hold 16 - 4 + 6 = 18 paths.
    QStringList stored = updated.keys();
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
    for (const QString &path : expected) {
        if (added.contains(path))
            continue;
        // Kept: the same row and content; replaced: a new hash.
        if (changed.contains(path))
            QVERIFY2(updated.value(path).section(QLatin1Char('|'), 1)
                             != created.value(path).section(QLatin1Char('|'), 1),
                     qPrintable(path));
        else
            QVERIFY2(updated.value(path) == created.value(path), qPrintable(path));
    }
    QStringList folders = rows(library, QStringLiteral("SELECT path FROM folder WHERE id <> 1"));
    folders.sort();
    QStringList expectedFolders = { QStringLiteral("/VOL"), QStringLiteral("/Vol"), QStringLiteral("/v\u00f3l"),
                                    QStringLiteral("/vol01"), QStringLiteral("/vol1") };
    expectedFolders.sort();
    // /vol is gone and /VOL is new, though the two differ in case alone, and the folders 1 and 01
    // are still separate.
    QCOMPARE(folders, expectedFolders);

    LogCapture log;
    creator.updateLibrary(library, libraryDataFolderPath(library));
    QCOMPARE(run(creator).updated, 1);
    const QStringList summary = log.linesContaining(QStringLiteral("Update library END"));
    QCOMPARE(summary.size(), 1);
    // With the disk unchanged the counts have to be zero. A merge that got out of step on these
    // names would remove and add the same files again at each update, even if the final rows
    // looked right.
    QVERIFY2(summary.first().endsWith(QStringLiteral(": 0 added, 0 updated, 0 removed, 0 failed")),
             qPrintable(summary.first()));
    QCOMPARE(idsByPath(), updated);
}

QTEST_GUILESS_MAIN(TestLibraryCreator)
#include "tst_librarycreator.moc"
