// The tagging jobs against a library made by the library creator and the
// stand-in service: what a run writes (compared as whole-table dumps before
// and after), what it leaves alone, the placeholders of missing issues with
// their covers, and the runs that fail or are cancelled.

#include "comicvinetestsupport.h"
#include "taggingfixture.h"

#include "comic_vine/comicvinedialog.h"
#include "comic_vine/comicvinetagging.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace ComicVineTest;
using namespace TaggingFixture;

namespace {

// The volume used by all the jobs below. With 54 issues its description is not taken as a
// synopsis, so the tests expect the issue's own deck there.
const SelectedVolumeInfo saga { QStringLiteral("43271"), 54, QStringLiteral("Image"),
                                QStringLiteral("Saga's description") };

QByteArray coverPng(QSize size)
{
    return LibraryFixtures::imageBytes(size, 7, "PNG");
}

} // namespace

class TestComicVineTagging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneComicChangesOnlyTheMappedColumns();
    void creditsNobodyHoldsAreStoredEmpty_data();
    void creditsNobodyHoldsAreStoredEmpty();
    void sharedMetadataRowIsWrittenOnceWithTheFirst();
    void rateLimitStopsTheAsking();
    void missingIssuesBecomePlaceholders();
    void existingPlaceholderIsReused();
    void cancelDuringTheMissingIssuesWritesNothing();
    void lockedDatabaseWritesNothingAndSaysSo();
    void reportLines_data();
    void reportLines();

private:
    ComicVineTagging::Context context(std::optional<quint64> folder) const;
    QString coverUrl(int id) const { return m_fake->url(QStringLiteral("/covers/%1.png").arg(id)); }
    // The path is built from the issue's own id, so the address and the reply cannot disagree.
    // Serving an id again replaces its earlier answer.
    void serveIssue(const QJsonObject &issue)
    {
        m_fake->setBody(QStringLiteral("/issue/4000-%1/").arg(issue.value(QStringLiteral("id")).toInt()),
                        issueDetail(issue));
    }

    std::unique_ptr<FakeComicVine> m_fake;
    std::unique_ptr<Library> m_library;
    // Shared with the context given to a job, so a test can read the job's counters afterwards, or
    // end the run from outside while it is going on.
    std::shared_ptr<ScraperRunState> m_state;
};

void TestComicVineTagging::initTestCase()
{
    prepareApplication();
}

void TestComicVineTagging::init()
{
    // The service comes first because coverUrl() asks it for its address when the issues are made
    // further down.
    m_fake = std::make_unique<FakeComicVine>();
    useFake(*m_fake);
    m_library = std::make_unique<Library>();
    QVERIFY(m_library->create());
    m_state = std::make_shared<ScraperRunState>();
    // Ids 1001 to 1003 become issues "1" to "3", titled "Chapter 1" to "Chapter 3". The tests
    // match them to a.cbz, b.cbz and c.cbz in that order.
    for (int id = 1001; id <= 1003; ++id)
        serveIssue(
                listIssue(id, QString::number(id - 1000), QStringLiteral("Chapter %1").arg(id - 1000), coverUrl(id)));
    // The ids from 2001 on are used for issues the library lacks. They get images here, since a
    // placeholder needs a cover, but no details: each test serves those it wants.
    for (int id = 2001; id <= 2003; ++id)
        m_fake->setImage(QStringLiteral("/covers/%1.png").arg(id), coverPng(QSize(40, 60)), "image/png");
}

// Qt Test runs this after a failed test too, so the next one does not inherit its library or its
// service.
void TestComicVineTagging::cleanup()
{
    m_library.reset();
    m_fake.reset();
}

ComicVineTagging::Context TestComicVineTagging::context(std::optional<quint64> folder) const
{
    ComicVineTagging::Context context;
    context.databasePath = m_library->dataFolder;
    context.currentFolderId = folder;
    // The generation is copied while the state is shared. A job runs as long as the two agree, so
    // raising the number in the state later makes this context out of date.
    context.generation = m_state->runGeneration;
    context.state = m_state;
    // Does nothing, but has to be set: an empty std::function throws when it is called.
    context.setLoadingMessage = [](const QString &) {};
    return context;
}

// Compares whole-table dumps, so a write to a column or row that nobody thought of is found as
// well.
void TestComicVineTagging::oneComicChangesOnlyTheMappedColumns()
{
    const QList<ComicRecord> comics = m_library->sagaComics();
    // The tests pick comics by position: 0 is a.cbz, 1 is b.cbz and 2 is c.cbz.
    QCOMPARE(comics.size(), 3);
    const QStringList infoBefore = m_library->dump(QStringLiteral("comic_info"));
    const QStringList comicsBefore = m_library->dump(QStringLiteral("comic"));

    const auto ctx = context(m_library->sagaFolderId);
    QVERIFY(runElsewhere([&] { ComicVineTagging::getComicInfo(ctx, comics[1], QStringLiteral("1002"), saga); }));

    const QStringList infoAfter = m_library->dump(QStringLiteral("comic_info"));
    // The comic table must be untouched: tagging changes the metadata row a comic points to, not
    // the comic's own row.
    QCOMPARE(m_library->dump(QStringLiteral("comic")), comicsBefore);
    QCOMPARE(infoAfter.size(), infoBefore.size());
    // This is the id of the metadata row, not of the comic. std::get throws if the record is of
    // another kind, which would end the test at once.
    const quint64 tagged = std::get<ComicRecordCase::Comic>(comics[1]).comic.info.id;
    for (qsizetype row = 0; row < infoBefore.size(); ++row) {
        // The bar after the number matters: without it, id 1 would also match the row of id 12,
        // and a change there would be missed.
        if (!infoBefore[row].startsWith(QStringLiteral("id=%1|").arg(tagged)))
            QCOMPARE(infoAfter[row], infoBefore[row]);
    }
    // The mapped columns (an empty credit may equal what was stored), the id and the edited mark.
    const QSet<QString> changed = Library::changedColumns(infoBefore, infoAfter);
    // The upper limit: no column outside this set may change. The next loop checks the lower
    // limit, the columns that must have changed.
    const QSet<QString> mapped { "title",     "number",      "series",    "date",        "count",
                                 "publisher", "writer",      "penciller", "inker",       "colorist",
                                 "letterer",  "coverArtist", "synopsis",  "comicVineID", "edited" };
    QVERIFY2(mapped.contains(changed), qPrintable(QStringList(changed.begin(), changed.end()).join(QLatin1Char(','))));
    // Penciller, inker, colorist, letterer and coverArtist are left out here, since an unchanged
    // value is allowed for them.
    for (const char *column :
         { "title", "number", "series", "date", "count", "publisher", "writer", "synopsis", "comicVineID", "edited" })
        QVERIFY2(changed.contains(QString::fromLatin1(column)), column);
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("comicVineID"), QStringLiteral("b.cbz")),
             QStringLiteral("1002"));
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("title"), QStringLiteral("b.cbz")),
             QStringLiteral("Chapter 2"));
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("synopsis"), QStringLiteral("b.cbz")),
             QStringLiteral("Deck of Chapter 2"));
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("edited"), QStringLiteral("b.cbz")),
             QStringLiteral("1"));
    QCOMPARE(m_state->notAnsweredCount.load(), 0);
    QVERIFY(!m_state->writeFailed);
}

void TestComicVineTagging::creditsNobodyHoldsAreStoredEmpty_data()
{
    QTest::addColumn<bool>("personCredits");
    // quote() writes an empty text as '' and a null as NULL, so the two cannot be confused. The
    // order is that of the columns list in the test.
    QTest::addColumn<QStringList>("stored"); // SQL quote() of each column after the run

    // The comic's own metadata named all of them before it was tagged.
    QTest::newRow("roles nobody holds, no team")
            << true << QStringList { "'Brian K. Vaughan'", "''", "''", "''", "''", "''" };
    // Without the list the five old names stay, whereas the row above overwrites four of them with
    // empty texts. The team is emptied in both rows because the test always adds an empty team
    // list.
    QTest::newRow("no person credits at all")
            << false << QStringList { "'Old writer'",   "'Old penciller'", "'Old inker'",
                                      "'Old colorist'", "'Old letterer'",  "''" };
}

// Follows an empty credit down to the database, where it must arrive as an empty text and replace
// the old name, not be skipped or turned into NULL.
void TestComicVineTagging::creditsNobodyHoldsAreStoredEmpty()
{
    QFETCH(bool, personCredits);
    QFETCH(QStringList, stored);

    const QStringList columns { "writer", "penciller", "inker", "colorist", "letterer", "teams" };
    // There is no WHERE, so every metadata row gets the old names. The comparison with an empty
    // list belongs to a statement that returns no rows.
    QCOMPARE(m_library->sql(QStringLiteral("UPDATE comic_info SET writer = 'Old writer', penciller = 'Old penciller', "
                                           "inker = 'Old inker', colorist = 'Old colorist', letterer = 'Old letterer', "
                                           "teams = 'Old team'")),
             QStringList());
    QJsonObject issue = QJsonDocument::fromJson(issueDetail(listIssue(1002, QStringLiteral("2"),
                                                                      QStringLiteral("Chapter 2"), coverUrl(2002))))
                                .object();
    // A QJsonObject is a value, so this is a copy. The changes reach the reply when results is
    // inserted again below.
    QJsonObject results = issue.value(QStringLiteral("results")).toObject();
    results.insert(QStringLiteral("team_credits"), QJsonArray());
    if (!personCredits)
        results.remove(QStringLiteral("person_credits"));
    issue.insert(QStringLiteral("results"), results);
    // Takes the place of the answer init() set for 1002.
    m_fake->setBody(QStringLiteral("/issue/4000-1002/"), QJsonDocument(issue).toJson(QJsonDocument::Compact));

    // Read after the UPDATE, so the records given to the job agree with the table.
    const QList<ComicRecord> comics = m_library->sagaComics();
    const auto ctx = context(m_library->sagaFolderId);
    QVERIFY(runElsewhere([&] { ComicVineTagging::getComicInfo(ctx, comics[1], QStringLiteral("1002"), saga); }));
    QVERIFY(!m_state->writeFailed);

    // The column name is filled in with arg() because SQL can bind values but not names.
    const QString valueOf
            = QStringLiteral("SELECT quote(ci.%1) FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id "
                             "WHERE c.fileName = 'b.cbz'");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // If the query gives no row, value(0) is a null text, which matches none of the quoted
        // values, so a broken query fails the check as well.
        const QString value = m_library->sql(valueOf.arg(columns[i])).value(0);
        QVERIFY2(value == stored[i], qPrintable(columns[i] + QStringLiteral(": ") + value));
    }
}

// Both comics are matched, to different issues, but there is one row to write. The first match
// must win; if the second were written too, a.cbz would end up with the data of issue 1002.
void TestComicVineTagging::sharedMetadataRowIsWrittenOnceWithTheFirst()
{
    // b.cbz comes to share a.cbz's metadata row, as two copies of one file do.
    m_library->sql(
            QStringLiteral("UPDATE comic SET comicInfoId = (SELECT comicInfoId FROM comic WHERE fileName = 'a.cbz') "
                           "WHERE fileName = 'b.cbz'"));
    // Read after the UPDATE, because the job can see that the row is shared just from records that
    // already carry the common metadata id.
    const QList<ComicRecord> comics = m_library->sagaComics();
    const QList<std::pair<ComicRecord, QString>> matching { { comics[0], QStringLiteral("1001") },
                                                            { comics[1], QStringLiteral("1002") } };
    const auto ctx = context(m_library->sagaFolderId);
    bool ended = false;
    QVERIFY(runElsewhere([&] { ended = ComicVineTagging::getComicsInfo(ctx, matching, {}, saga); }));
    QVERIFY(ended);
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("comicVineID"), QStringLiteral("a.cbz")),
             QStringLiteral("1001"));
    // Reading the title through b.cbz shows both things at once: it still points to the shared
    // row, and that row holds issue 1001 and not "Chapter 2".
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("title"), QStringLiteral("b.cbz")),
             QStringLiteral("Chapter 1"));
    QVERIFY(!m_state->writeFailed);
}

void TestComicVineTagging::rateLimitStopsTheAsking()
{
    // The first comic is answered, the second meets the limit, and the third is there to show that
    // the run stops asking.
    m_fake->setBody(QStringLiteral("/issue/4000-1002/"), FakeComicVine::dataFile(QStringLiteral("rate_limit.json")));
    const QList<ComicRecord> comics = m_library->sagaComics();
    const QList<std::pair<ComicRecord, QString>> matching { { comics[0], QStringLiteral("1001") },
                                                            { comics[1], QStringLiteral("1002") },
                                                            { comics[2], QStringLiteral("1003") } };
    const auto ctx = context(m_library->sagaFolderId);
    QVERIFY(runElsewhere([&] { ComicVineTagging::getComicsInfo(ctx, matching, {}, saga); }));

    QCOMPARE(m_fake->requests().size(), 2); // the third comic is not asked for
    // Two comics for one refused request: 1002 was refused, and 1003 counts as not answered
    // although it was not asked for.
    QCOMPARE(m_state->notAnsweredCount.load(), 2);
    QVERIFY(m_state->rateLimitReached);
    // What was fetched before the limit is still written, so a run cut short keeps its first
    // results.
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("comicVineID"), QStringLiteral("a.cbz")),
             QStringLiteral("1001"));
    // QString compares a null text equal to an empty one, so this says that b.cbz has no id, not
    // how the column stores that.
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("comicVineID"), QStringLiteral("b.cbz")),
             QString());
    QCOMPARE(MaintenanceFixtures::field(m_library->root, QStringLiteral("comicVineID"), QStringLiteral("c.cbz")),
             QString());
    // The limit changes the closing line: the advice names the hourly limit in place of the
    // general "Try again later".
    const QStringList lines = ComicVineDialog::reportLines(*m_state);
    QVERIFY(lines.contains(QStringLiteral("Comic Vine did not answer for 2 comic(s).")));
    QCOMPARE(lines.last(),
             QStringLiteral("Comic Vine allows about 200 requests per hour; try again later for the comics that were "
                            "not updated."));
}

// Three missing issues take three paths: 2001 is already held by a comic, 2002 has details and a
// cover, and 2003 has neither, so its placeholder is made from the volume's list alone.
void TestComicVineTagging::missingIssuesBecomePlaceholders()
{
    // a.cbz already is issue 2001: that issue gets no placeholder.
    m_library->sql(QStringLiteral("UPDATE comic_info SET comicVineID = '2001' WHERE id = (SELECT comicInfoId FROM "
                                  "comic WHERE fileName = 'a.cbz')"));
    const QJsonObject held = listIssue(2001, QStringLiteral("1"), QStringLiteral("Held"), coverUrl(2001));
    const QJsonObject detailed = listIssue(2002, QStringLiteral("2"), QStringLiteral("Detailed"), coverUrl(2002));
    const QJsonObject basic = listIssue(2003, QStringLiteral("3"), QStringLiteral("Basic"),
                                        m_fake->url(QStringLiteral("/covers/none.png")));
    serveIssue(held);
    serveIssue(detailed); // 2003 has no detail: 404
    const QStringList comicInfoBefore = m_library->dump(QStringLiteral("comic_info"));

    const auto ctx = context(m_library->sagaFolderId);
    bool ended = false;
    QVERIFY(runElsewhere([&] {
        // The list of matched comics is empty, so everything written comes from the missing
        // issues.
        ended = ComicVineTagging::getComicsInfo(ctx, {}, { issueJson(held), issueJson(detailed), issueJson(basic) },
                                                saga);
    }));
    QVERIFY(ended);
    QVERIFY(!m_state->writeFailed);
    // Counts 2003 alone. The held issue is in neither counter.
    QCOMPARE(m_state->basicDataOnlyCount.load(), 1);
    QCOMPARE(m_state->missingCoverCount.load(), 1); // 2003's cover address answers 404

    // Placeholders have a table of their own, so the comics' metadata must be the same as before.
    QCOMPARE(m_library->dump(QStringLiteral("comic_info")), comicInfoBefore);
    // In SQL, joining text with a NULL gives NULL for the whole row, so ifnull() puts a dash for a
    // missing writer. The last part is 1 with a cover key and 0 without.
    const QStringList placeholders = m_library->sql(
            QStringLiteral("SELECT comicVineID || ':' || title || ':' || ifnull(writer, '-') || ':' || "
                           "(coverKey IS NOT NULL) FROM placeholder ORDER BY comicVineID"));
    // The writer is in the detail reply and not in the list entry, so 2003 has none. Its missing
    // cover does not keep the placeholder from being made.
    QCOMPARE(placeholders, (QStringList { "2002:Detailed:Brian K. Vaughan:1", "2003:Basic:-:0" }));
    QCOMPARE(m_library->sql(QStringLiteral("SELECT count(*) FROM folder_placeholder WHERE folder_id = %1")
                                    .arg(m_library->sagaFolderId)),
             QStringList { "2" });
    // The cover prepared for the held issue is gone; 2002's is the one kept.
    const QString kept
            = m_library->sql(QStringLiteral("SELECT coverKey FROM placeholder WHERE comicVineID = '2002'")).value(0);
    // The file is named after the cover key with .jpg added, although the service sent a PNG. Any
    // file left over from another issue would make the list longer.
    QCOMPARE(m_library->placeholderCovers(), QStringList { kept + QStringLiteral(".jpg") });
}

// A placeholder that already exists is updated and linked to the folder instead of a third one
// being made. Of two, the one with the lower id is used.
void TestComicVineTagging::existingPlaceholderIsReused()
{
    // Two placeholders of issue 2002 exist, in no folder; the older one has a cover of its own.
    QVERIFY(QDir().mkpath(m_library->dataFolder + QStringLiteral("/covers/placeholders")));
    QFile own(m_library->dataFolder + QStringLiteral("/covers/placeholders/ownkey.jpg"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(coverPng(QSize(10, 10)));
    // Closed before the job runs, so that the bytes are on disk and the cover counts as present.
    own.close();
    m_library->sql(
            QStringLiteral("INSERT INTO placeholder (title, comicVineID, coverKey) VALUES ('Old', '2002', 'ownkey')"));
    m_library->sql(QStringLiteral("INSERT INTO placeholder (title, comicVineID) VALUES ('Newer', '2002')"));
    // The first insert gets the lower id, so ids[0] is "Old" and ids[1] is "Newer".
    const QStringList ids = m_library->sql(QStringLiteral("SELECT id FROM placeholder ORDER BY id"));
    QCOMPARE(ids.size(), 2);

    const QJsonObject detailed = listIssue(2002, QStringLiteral("2"), QStringLiteral("Detailed"), coverUrl(2002));
    serveIssue(detailed);
    const auto ctx = context(m_library->sagaFolderId);
    QVERIFY(runElsewhere([&] { ComicVineTagging::getComicsInfo(ctx, {}, { issueJson(detailed) }, saga); }));

    QVERIFY(!m_state->writeFailed);
    // The title is renewed but the cover key is kept, and the newer placeholder is left exactly as
    // it was.
    QCOMPARE(m_library->sql(QStringLiteral(
                     "SELECT id || ':' || title || ':' || ifnull(coverKey, '-') FROM placeholder ORDER BY id")),
             (QStringList { ids[0] + ":Detailed:ownkey", ids[1] + ":Newer:-" }));
    QCOMPARE(m_library->sql(QStringLiteral("SELECT placeholder_id FROM folder_placeholder WHERE folder_id = %1")
                                    .arg(m_library->sagaFolderId)),
             QStringList { ids[0] });
    // Issue 2002 has a cover address that answers, yet no second file may remain: a placeholder
    // with a cover of its own needs no other.
    QCOMPARE(m_library->placeholderCovers(), QStringList { "ownkey.jpg" });
}

// Ends a run at a known moment, when some results are in hand and one cover is on disk, and checks
// that neither the tables nor the covers folder keep a trace of it.
void TestComicVineTagging::cancelDuringTheMissingIssuesWritesNothing()
{
    const QJsonObject first = listIssue(2001, QStringLiteral("1"), QStringLiteral("First"), coverUrl(2001));
    const QJsonObject second = listIssue(2002, QStringLiteral("2"), QStringLiteral("Second"), coverUrl(2002));
    serveIssue(first);
    // The delay of 1500 ms keeps the job waiting for its second missing issue, which gives the
    // test time to look at the covers and end the run.
    m_fake->setDelayed(QStringLiteral("/issue/4000-2002/"), issueDetail(second), 1500);
    const QList<ComicRecord> comics = m_library->sagaComics();
    const QStringList infoBefore = m_library->dump(QStringLiteral("comic_info"));
    const QStringList placeholdersBefore = m_library->dump(QStringLiteral("placeholder"));

    const auto ctx = context(m_library->sagaFolderId);
    // Starts as true so that the false expected below must have come from the job.
    bool ended = true;
    // The job needs a thread of its own because the test has to act while it runs.
    // QTRY_VERIFY_WITH_TIMEOUT keeps this thread's event loop going during the wait.
    std::unique_ptr<QThread> job(QThread::create([&] {
        ended = ComicVineTagging::getComicsInfo(ctx, { { comics[0], QStringLiteral("1001") } },
                                                { issueJson(first), issueJson(second) }, saga);
    }));
    job->start();
    // The second missing issue is being asked for: its first one's cover is stored.
    QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(m_fake->requests().begin(), m_fake->requests().end(),
                        [](const auto &request) { return request.path == QStringLiteral("/issue/4000-2002/"); }),
            20000);
    // The missing issues are handled one after the other: the cover of 2001 is stored before 2002
    // is asked for. This also proves that there is a file to be removed later.
    QCOMPARE(m_library->placeholderCovers().size(), 1);
    // The context still holds the old number, and that difference is what tells the job to stop.
    ++m_state->runGeneration; // the wizard was closed
    QTRY_VERIFY_WITH_TIMEOUT(job->isFinished(), 20000);
    // wait() also makes sure that the job's write to ended can be seen here.
    job->wait();

    QVERIFY(!ended);
    // The matched comic is not written either, although issue 1001 was answered: nothing goes into
    // the database before the missing issues have been fetched.
    QCOMPARE(m_library->dump(QStringLiteral("comic_info")), infoBefore);
    QCOMPARE(m_library->dump(QStringLiteral("placeholder")), placeholdersBefore);
    QVERIFY(m_library->placeholderCovers().isEmpty());
}

// The dumps have to be taken outside the locked stretch, one before it and one after, because the
// exclusive lock may shut out readers as well as the job.
void TestComicVineTagging::lockedDatabaseWritesNothingAndSaysSo()
{
    const QList<ComicRecord> comics = m_library->sagaComics();
    const QStringList infoBefore = m_library->dump(QStringLiteral("comic_info"));
    // Connection names are shared by the whole process, and adding one that exists replaces it.
    // The UUID keeps this one apart from the connections of the library and the job.
    const QString name = QStringLiteral("locker-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block ends the life of the database and query objects. removeDatabase() must
        // come after that, or Qt warns that the connection is still in use.
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        locker.setDatabaseName(libraryDbFilePath(m_library->root));
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first statement and
        // block nobody.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        // Held past the job's 2 s busy time-out, for the whole write.
        const auto ctx = context(m_library->sagaFolderId);
        QVERIFY(runElsewhere([&] { ComicVineTagging::getComicInfo(ctx, comics[0], QStringLiteral("1001"), saga); }));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        locker.close();
    }
    QSqlDatabase::removeDatabase(name);

    QVERIFY(m_state->writeFailed);
    QCOMPARE(m_library->dump(QStringLiteral("comic_info")), infoBefore);
    const QStringList lines = ComicVineDialog::reportLines(*m_state);
    // A failed write is reported first, before anything else, and the general advice still closes
    // the list.
    QCOMPARE(lines.first(), QStringLiteral("The metadata could not be written to the library database."));
    QCOMPARE(lines.last(), QStringLiteral("Try again later for the comics that were not updated."));
}

void TestComicVineTagging::reportLines_data()
{
    QTest::addColumn<int>("notAnswered");
    QTest::addColumn<int>("basicOnly");
    QTest::addColumn<int>("noCover");
    QTest::addColumn<QStringList>("lines");

    // With every counter at 0 the list is empty: even the closing advice is left out.
    QTest::newRow("all went well") << 0 << 0 << 0 << QStringList {};
    // The counters have different values, so a number in the wrong line would be noticed. The
    // lines keep a fixed order, and the advice is added once, at the end.
    QTest::newRow("everything counted") << 1 << 2 << 3
                                        << QStringList { "Comic Vine did not answer for 1 comic(s).",
                                                         "2 missing comic(s) got only the basic data of the volume.",
                                                         "3 missing comic(s) have no cover.",
                                                         "Try again later for the comics that were not updated." };
}

void TestComicVineTagging::reportLines()
{
    QFETCH(int, notAnswered);
    QFETCH(int, basicOnly);
    QFETCH(int, noCover);
    QFETCH(QStringList, lines);
    // A new state has no failed write and no rate limit reached, so the lines depend on the three
    // counters alone and the advice is the general one.
    ScraperRunState state;
    state.notAnsweredCount = notAnswered;
    state.basicDataOnlyCount = basicOnly;
    state.missingCoverCount = noCover;
    QCOMPARE(ComicVineDialog::reportLines(state), lines);
}

QTEST_MAIN(TestComicVineTagging)
#include "tst_comicvinetagging.moc"
