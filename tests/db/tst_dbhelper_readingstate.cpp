/*
 * Checks how reading state sent by remote clients and by the viewer is merged into the comic_info
 * rows of a library database. Each test fills a Library, registers it under a numeric library id
 * with install() and calls release() before the DBHelper call, then reopen() before it reads rows
 * back through storedInfo(). The merge calls are judged twice: by the row they leave behind and by
 * what they return, either the comics on which the client is behind or the libraries that changed.
 * The last tests hold a lock on the database file to tell a write that can be repeated from one
 * that went through.
 */
#include "librarylockholder.h"
#include "logcapture.h"
#include "tst_dbhelper_fixture.h"

#include "db/databasebusytimeout.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTest>

using DBHelperTest::Library;

namespace {

// The tests fill this by position, as in {10, false, true, 100, 0}, so the field order is part of
// its use: swapping read and opened would still compile and quietly seed the wrong flag.
struct StoredState
{
    int page = 1;
    bool read = false;
    bool opened = false;
    // 0 stands for a comic without an opening time; store() writes it as NULL rather than as the
    // number.
    qint64 lastOpened = 0;
    int rating = 0;
};

// Seeds a row by its comic_info id, not by the comic id that clients send. A failing QVERIFY in
// here returns from this helper only, so the test is marked failed but runs on.
void store(Library &library, quint64 comicInfoId, const StoredState &state)
{
    // Each arg() call fills the lowest numbered marker still left, so the calls have to stay in
    // the order of the columns.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET currentPage = %1, read = %2, hasBeenOpened = %3, "
                                        "lastTimeOpened = %4, rating = %5 WHERE id = %6")
                                 .arg(state.page)
                                 .arg(state.read ? 1 : 0)
                                 .arg(state.opened ? 1 : 0)
                                 .arg(state.lastOpened ? QString::number(state.lastOpened) : QStringLiteral("NULL"))
                                 .arg(state.rating)
                                 .arg(comicInfoId)));
}

// Takes the value without checking for one, so the id has to exist and the library has to be open
// again if release() was called.
ComicInfo storedInfo(Library &library, quint64 comicInfoId)
{
    return DBHelper::loadComicInfo(comicInfoId, library.db()).value();
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the _data slot of the
// same name. No test leans on another's rows, since each builds its own Library.
class TestDBHelperReadingState : public QObject
{
    Q_OBJECT

private slots:
    void mergeById_data();
    void mergeById();
    void mergeByIdImageFilters_data();
    void mergeByIdImageFilters();
    void mergeByIdSkipsOtherFilesAndLibraries();
    void mergeByHash();
    void singleComicReports();
    void viewerMarksTheNextComic_data();
    void viewerMarksTheNextComic();
    void viewerStateWhileLocked_data();
    void viewerStateWhileLocked();
    void mergeByIdWhileLocked();
};

// A row holds 17 values in three groups: what the library has stored, what the client sends, and
// what must be stored and returned afterwards. The values must follow the order and the exact
// types of the columns, which is why the times are wrapped in qint64().
void TestDBHelperReadingState::mergeById_data()
{
    QTest::addColumn<int>("storedPage");
    QTest::addColumn<bool>("storedRead");
    QTest::addColumn<bool>("storedOpened");
    QTest::addColumn<qint64>("storedLastOpened");
    QTest::addColumn<int>("storedRating");
    QTest::addColumn<int>("sentPage");
    QTest::addColumn<bool>("sentRead");
    QTest::addColumn<bool>("sentOpened");
    QTest::addColumn<qint64>("sentLastOpened");
    QTest::addColumn<int>("sentRating");
    QTest::addColumn<bool>("sendsOpened");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<qint64>("lastOpened");
    QTest::addColumn<int>("rating");
    QTest::addColumn<bool>("returned");

    // numPages is 20 throughout.
    QTest::newRow("app behind keeps stored page") << 10 << false << true << qint64(100) << 0 << 5 << false << true
                                                  << qint64(100) << 0 << true << 10 << false << true << qint64(100)
                                                  << 0 << true;
    // Page 15 beats the stored 10 and time 200 beats 100, so both are taken over. The library then
    // knows nothing the client lacks, and the comic is not returned.
    QTest::newRow("app ahead moves the page") << 10 << false << true << qint64(100) << 0 << 15 << false << true
                                              << qint64(200) << 0 << true << 15 << false << true << qint64(200) << 0
                                              << false;
    // Reaching page 20 of 20 sets the read flag although the client sent it as false.
    QTest::newRow("last page marks read") << 10 << false << true << qint64(100) << 0 << 20 << false << true
                                          << qint64(200) << 0 << true << 20 << true << true << qint64(200) << 0 << false;
    // The read flag is kept if either side has it. Here the client brings it, so only the library
    // had something to learn.
    QTest::newRow("app read, stored not") << 1 << false << false << qint64(0) << 0 << 1 << true << false << qint64(0)
                                          << 0 << true << 1 << true << false << qint64(0) << 0 << false;
    // The opposite case: the library has the flag and the client does not, so the comic is
    // returned to let the client catch up.
    QTest::newRow("stored read stays read") << 1 << true << false << qint64(0) << 0 << 1 << false << false << qint64(0)
                                            << 0 << true << 1 << true << false << qint64(0) << 0 << true;
    // With sendsOpened false the hasBeenOpened value sent is ignored and the page decides instead.
    // Page 0 leaves the comic at page 1 and unopened even though the client's flag is true.
    QTest::newRow("no opened flags, page 0") << 1 << false << false << qint64(0) << 0 << 0 << false << true
                                             << qint64(0) << 0 << false << 1 << false << false << qint64(0) << 0
                                             << false;
    // Page 3 counts as opened although the client's own flag is false, again because sendsOpened
    // is off.
    QTest::newRow("no opened flags, page 3") << 1 << false << false << qint64(0) << 0 << 3 << false << false
                                             << qint64(0) << 0 << false << 3 << false << true << qint64(0) << 0
                                             << false;
    // A rating of 0 means no rating, so it does not erase the stored 3. The difference alone does
    // not send the comic back either.
    QTest::newRow("app rating 0 keeps rating") << 1 << false << false << qint64(0) << 3 << 1 << false << false
                                               << qint64(0) << 0 << true << 1 << false << false << qint64(0) << 3
                                               << false;
    // A rating other than 0 wins over the stored one, here 4 over 3.
    QTest::newRow("app rating replaces") << 1 << false << false << qint64(0) << 3 << 1 << false << false << qint64(0)
                                         << 4 << true << 1 << false << false << qint64(0) << 4 << false;
    // A sent time of 0 leaves the field unset, and a client without a time is told about the
    // stored 500.
    QTest::newRow("app never opened it") << 1 << false << false << qint64(500) << 0 << 1 << false << false
                                         << qint64(0) << 0 << true << 1 << false << false << qint64(500) << 0 << true;
    // The later time stays, 500 over 400. Unlike a missing time, an older one is not reason enough
    // to return the comic.
    QTest::newRow("older app time kept out") << 1 << false << false << qint64(500) << 0 << 1 << false << false
                                             << qint64(400) << 0 << true << 1 << false << false << qint64(500) << 0
                                             << false;
}

// Runs one row of the table: seed, merge, then compare both the returned map and the row on disk.
void TestDBHelperReadingState::mergeById()
{
    QFETCH(int, storedPage);
    QFETCH(bool, storedRead);
    QFETCH(bool, storedOpened);
    QFETCH(qint64, storedLastOpened);
    QFETCH(int, storedRating);
    QFETCH(int, sentPage);
    QFETCH(bool, sentRead);
    QFETCH(bool, sentOpened);
    QFETCH(qint64, sentLastOpened);
    QFETCH(int, sentRating);
    QFETCH(bool, sendsOpened);
    QFETCH(int, page);
    QFETCH(bool, read);
    QFETCH(bool, opened);
    QFETCH(qint64, lastOpened);
    QFETCH(int, rating);
    QFETCH(bool, returned);

    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    // The two ids serve different sides: the client names the comic by comicId, while the state
    // lives in the comic_info row under infoId.
    const quint64 infoId = library.comicInfoIdOf(comicId);
    store(library, infoId, {storedPage, storedRead, storedOpened, storedLastOpened, storedRating});
    library.install(2);
    library.release();

    RemoteComicState sent;
    sent.comicId = comicId;
    // The hash has to be that of the stored comic, or the merge passes over this state, as
    // mergeByIdSkipsOtherFilesAndLibraries() shows.
    sent.info.hash = DBHelperTest::hashFor(1);
    sent.info.currentPage = sentPage;
    sent.info.read = sentRead;
    sent.info.hasBeenOpened = sentOpened;
    // The field stays unset for 0, so that these rows exercise a client with no opening time
    // rather than one that sends the number 0.
    if (sentLastOpened)
        sent.info.lastTimeOpened = quint32(sentLastOpened);
    sent.info.rating = sentRating;

    // The argument maps a library id to its states, and the result maps a library id to the comics
    // where the client is behind. The last flag says that no image filters are sent.
    const QMap<quint64, QList<quint64>> ahead = DBHelper::updateFromRemoteClient({{2, {sent}}}, sendsOpened, false);
    // A library with nothing to return has no key at all, so contains() is tested instead of an
    // empty list.
    QCOMPARE(ahead.contains(2), returned);
    if (returned)
        QCOMPARE(ahead.value(2), QList<quint64> { comicId });

    library.reopen();
    const ComicInfo info = storedInfo(library, infoId);
    QCOMPARE(info.currentPage, page);
    QCOMPARE(info.read, read);
    QCOMPARE(info.hasBeenOpened, opened);
    // A NULL column reads as 0 through toLongLong(), which lets the rows use 0 for an absent time.
    QCOMPARE(info.lastTimeOpened.toLongLong(), lastOpened);
    QCOMPARE(info.rating, rating);
}

// The library always starts with {"a":1} and the client always sends {"b":2}, so the json column
// names the side whose filters survive.
void TestDBHelperReadingState::mergeByIdImageFilters_data()
{
    QTest::addColumn<bool>("sendsFilters");
    QTest::addColumn<qint64>("storedTime");
    QTest::addColumn<qint64>("sentTime");
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("returned");
    QTest::newRow("newer from the app") << true << qint64(10) << qint64(20) << QStringLiteral("{\"b\":2}") << false;
    QTest::newRow("older from the app") << true << qint64(30) << qint64(20) << QStringLiteral("{\"a\":1}") << true;
    // On a tie the stored filters stay and nothing is returned: each side keeps what it has.
    QTest::newRow("equal times") << true << qint64(20) << qint64(20) << QStringLiteral("{\"a\":1}") << false;
    // Time 40 is newer than 30, but with sendsFilters false the client's filters are not looked at
    // and the comic is not returned for them.
    QTest::newRow("not sent") << false << qint64(30) << qint64(40) << QStringLiteral("{\"a\":1}") << false;
}

void TestDBHelperReadingState::mergeByIdImageFilters()
{
    QFETCH(bool, sendsFilters);
    QFETCH(qint64, storedTime);
    QFETCH(qint64, sentTime);
    QFETCH(QString, json);
    QFETCH(bool, returned);

    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 infoId = library.comicInfoIdOf(comicId);
    // There is no WHERE clause, so this reaches every comic_info row; that is enough because the
    // library holds a single comic.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET imageFiltersJson = '{\"a\":1}', "
                                        "lastTimeImageFiltersSet = %1")
                                 .arg(storedTime)));
    library.install(2);
    library.release();

    RemoteComicState sent;
    sent.comicId = comicId;
    sent.info.hash = DBHelperTest::hashFor(1);
    sent.info.imageFiltersJson = QStringLiteral("{\"b\":2}");
    sent.info.lastTimeImageFiltersSet = QString::number(sentTime);
    const auto ahead = DBHelper::updateFromRemoteClient({{2, {sent}}}, true, sendsFilters);
    QCOMPARE(ahead.contains(2), returned);
    library.reopen();
    QCOMPARE(storedInfo(library, infoId).imageFiltersJson.toString(), json);
}

// Covers three states that must be passed over: a known id with another hash, an unknown comic id,
// and a library id that is not installed. Page 15 lies ahead of the stored 10, so a merge that
// skipped the hash check would show up as a moved page.
void TestDBHelperReadingState::mergeByIdSkipsOtherFilesAndLibraries()
{
    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    store(library, library.comicInfoIdOf(comicId), {10, false, true, 100, 0});
    library.install(2);
    library.release();

    RemoteComicState replaced;
    replaced.comicId = comicId;
    replaced.info.hash = DBHelperTest::hashFor(99); // the file under this id changed
    replaced.info.currentPage = 15;
    RemoteComicState unknown;
    unknown.comicId = 4040;
    unknown.info.currentPage = 3;
    const auto ahead = DBHelper::updateFromRemoteClient({{2, {replaced, unknown}}, {77, {replaced}}}, true, true);
    QVERIFY(ahead.isEmpty());
    library.reopen();
    QCOMPARE(storedInfo(library, library.comicInfoIdOf(comicId)).currentPage, 10);
}

// States sent by hash carry neither library nor comic id, so one state applies to every installed
// library that has the file. Hash 1 is in both libraries, hash 2 only in the second and hash 3 in
// neither.
void TestDBHelperReadingState::mergeByHash()
{
    Library first;
    Library second;
    const quint64 a = first.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 b = second.addComic(1, QStringLiteral("a copy.cbz"), 1);
    const quint64 other = second.addComic(1, QStringLiteral("other.cbz"), 2);
    // The rating of 2 is there to survive: the state for this hash sets a page but no rating.
    store(first, first.comicInfoIdOf(a), {4, false, true, 100, 2});
    store(second, second.comicInfoIdOf(other), {4, false, true, 100, 2});
    first.install(1, QStringLiteral("First"));
    second.install(2, QStringLiteral("Second"));
    first.release();
    second.release();

    RemoteReadingState both;
    both.hash = DBHelperTest::hashFor(1);
    both.currentPage = 20;
    RemoteReadingState ratingOnly;
    ratingOnly.hash = DBHelperTest::hashFor(2);
    ratingOnly.currentPage = 0;
    ratingOnly.rating = 5;
    RemoteReadingState nowhere;
    nowhere.hash = DBHelperTest::hashFor(3);
    nowhere.currentPage = 8;

    // The state carries no opening time, so the merge has to supply the current one. The clock is
    // read beforehand, in whole seconds, as a lower bound.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QList<QUuid> changed = DBHelper::updateFromRemoteClientWithHash({both, ratingOnly, nowhere});
    // The second library is changed by two states but is listed once, and a hash found nowhere
    // adds nothing.
    QCOMPARE(changed, (QList<QUuid>{first.uuid(1), second.uuid(2)}));

    first.reopen();
    second.reopen();
    const ComicInfo inFirst = storedInfo(first, first.comicInfoIdOf(a));
    QCOMPARE(inFirst.currentPage, 20);
    QVERIFY(inFirst.read);
    QVERIFY(inFirst.hasBeenOpened);
    QCOMPARE(inFirst.rating, 2);
    QVERIFY(inFirst.lastTimeOpened.toLongLong() >= before);
    QCOMPARE(storedInfo(second, second.comicInfoIdOf(b)).currentPage, 20);
    // Page 0 moves neither page nor read flag; the rating still applies.
    const ComicInfo rated = storedInfo(second, second.comicInfoIdOf(other));
    QCOMPARE(rated.currentPage, 4);
    QVERIFY(!rated.read);
    QCOMPARE(rated.rating, 5);
}

// The calls for a single comic return whether that comic was found, which is why each is repeated
// with the unknown id 4040.
void TestDBHelperReadingState::singleComicReports()
{
    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 next = library.addComic(1, QStringLiteral("b.cbz"), 2);
    const quint64 infoId = library.comicInfoIdOf(comicId);
    library.install(1);
    library.release();

    ComicInfo sent;
    sent.currentPage = 20;
    QVERIFY(DBHelper::updateReadingStateFromClient(1, comicId, sent));
    QVERIFY(!DBHelper::updateReadingStateFromClient(1, 4040, sent));
    QVERIFY(DBHelper::setComicAsReading(1, next));
    QVERIFY(!DBHelper::setComicAsReading(1, 4040));

    sent.imageFiltersJson = QStringLiteral("{}");
    sent.lastTimeImageFiltersSet = 50;
    QVERIFY(DBHelper::updateImageFilters(1, comicId, sent));
    // Time 40 is older than the 50 just stored, so these filters are dropped and "{}" remains. The
    // call still returns true, because the comic exists.
    sent.imageFiltersJson = QStringLiteral("{\"older\":1}");
    sent.lastTimeImageFiltersSet = 40;
    QVERIFY(DBHelper::updateImageFilters(1, comicId, sent));
    QVERIFY(!DBHelper::updateImageFilters(1, 4040, sent));

    library.reopen();
    const ComicInfo info = storedInfo(library, infoId);
    QCOMPARE(info.currentPage, 20);
    QVERIFY(info.read);
    QVERIFY(info.hasBeenOpened);
    QCOMPARE(info.imageFiltersJson.toString(), QStringLiteral("{}"));
    QVERIFY(storedInfo(library, library.comicInfoIdOf(next)).hasBeenOpened);

    // The viewer's full record by library id derives read from the page.
    ComicInfo record = storedInfo(library, library.comicInfoIdOf(next));
    record.currentPage = 20;
    // The record is loaded while the library is open; it is then released again because update()
    // is given the library id, not a connection.
    library.release();
    QVERIFY(DBHelper::update(1, record));
    // This looks at the object passed in, not at the row: update() sets the flag in the caller's
    // record as well.
    QVERIFY(record.read);
}

// A comic read to its end names the next one, which is then opened now and
// follows the read rule by its own stored page.
void TestDBHelperReadingState::viewerMarksTheNextComic_data()
{
    QTest::addColumn<int>("numPages");
    QTest::addColumn<int>("storedPage");
    QTest::addColumn<bool>("storedRead");
    QTest::addColumn<bool>("read");
    QTest::newRow("not begun") << 20 << 1 << false << false;
    // Page 19 of 20 is not the end; the flag needs the last page itself.
    QTest::newRow("a page short of its end") << 20 << 19 << false << false;
    QTest::newRow("at its last page") << 20 << 20 << false << true;
    // The flag is not taken back from a comic that was read once and is now at page 3.
    QTest::newRow("read before") << 20 << 3 << true << true;
    // With both numbers at 0 the page equals the count, yet an unknown count must not make the
    // comic read.
    QTest::newRow("page count unknown") << 0 << 0 << false << false;
}

void TestDBHelperReadingState::viewerMarksTheNextComic()
{
    QFETCH(int, numPages);
    QFETCH(int, storedPage);
    QFETCH(bool, storedRead);
    QFETCH(bool, read);

    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 next = library.addComic(1, QStringLiteral("b.cbz"), 2, {}, {}, numPages);
    const quint64 nextInfoId = library.comicInfoIdOf(next);
    // The next comic starts unopened, without a time and with rating 3, so that any change beyond
    // the opened mark can be seen.
    store(library, nextInfoId, {storedPage, storedRead, false, 0, 3});
    library.install(1);
    library.release();

    ComicInfo sent;
    sent.currentPage = 20;
    sent.numPages = 20;
    sent.hasBeenOpened = true;
    // A fixed time in the past tells the two comics apart: the one being read keeps the time sent,
    // while the next one gets the clock's.
    sent.lastTimeOpened = 1700000000;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The clock is read before and after this call, since the time given to the next comic can
    // only be checked as lying between the two.
    QCOMPARE(DBHelper::updateViewerReadingState(1, comicId, sent, next), DBHelper::StateWrite::Stored);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    library.reopen();
    const ComicInfo marked = storedInfo(library, nextInfoId);
    QVERIFY(marked.hasBeenOpened);
    QVERIFY2(marked.lastTimeOpened.toLongLong() >= before && marked.lastTimeOpened.toLongLong() <= after,
             qPrintable(marked.lastTimeOpened.toString()));
    QCOMPARE(marked.read, read);
    // Being marked as opened moves neither the page nor the rating of the next comic.
    QCOMPARE(marked.currentPage, storedPage);
    QCOMPARE(marked.rating, 3);
    const ComicInfo own = storedInfo(library, library.comicInfoIdOf(comicId));
    QVERIFY(own.read);
    QCOMPARE(own.lastTimeOpened.toLongLong(), 1700000000);
}

// Another program holding the library past the busy time-out makes the
// viewer's state a write to try again, never a failure: a connection that has
// read the schema meets the lock when it writes, a new one (the local
// server's, on each of its connection threads) already when it prepares.
void TestDBHelperReadingState::viewerStateWhileLocked_data()
{
    // schemaRead picks the moment at which the lock is met, and withNext whether the call has a
    // second comic to write. All four combinations have to end in the same result.
    QTest::addColumn<bool>("schemaRead");
    QTest::addColumn<bool>("withNext");
    QTest::newRow("met while preparing") << false << false;
    QTest::newRow("met while preparing, with the next comic") << false << true;
    QTest::newRow("met while writing") << true << false;
    QTest::newRow("met while writing, with the next comic") << true << true;
}

void TestDBHelperReadingState::viewerStateWhileLocked()
{
    QFETCH(bool, schemaRead);
    QFETCH(bool, withNext);
    // A short time-out makes the locked call give up soon instead of waiting out the regular one.
    DatabaseBusyTimeout::setForTesting(50);
    // The guard also runs when a failing check returns early, so the shortened time-out cannot
    // leak into later tests.
    const auto restore = qScopeGuard([] { DatabaseBusyTimeout::setForTesting(-1); });

    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 next = library.addComic(1, QStringLiteral("b.cbz"), 2);
    library.install(1);
    library.release();
    // Running a query on the reopened library loads the schema into its connection ahead of the
    // lock. Without this step the library stays released and the schema is first needed while the
    // lock is held.
    if (schemaRead) {
        library.reopen();
        QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 2);
    }

    ComicInfo sent;
    sent.currentPage = 7;
    sent.numPages = 20;
    sent.lastTimeOpened = 1700000000;
    const std::optional<quint64> nextId = withNext ? std::optional<quint64>(next) : std::nullopt;
    {
        LogCapture log;
        // The lock lasts until the end of this block. It is declared after the log and so is
        // released first, and the second call below depends on it being gone.
        LibraryLockHolder lock(library.dbFile());
        QVERIFY(lock.isHeld());
        QCOMPARE(DBHelper::updateViewerReadingState(1, comicId, sent, nextId), DBHelper::StateWrite::Locked);
        // Tried again, not given up: nothing to report yet.
        QVERIFY2(log.linesContaining(QStringLiteral("ERROR")).isEmpty(),
                 qPrintable(log.linesContaining(QStringLiteral("ERROR")).join(QLatin1Char('\n'))));
    }
    // The same arguments go through once the lock is gone, so a caller that gets Locked can simply
    // repeat the call.
    QCOMPARE(DBHelper::updateViewerReadingState(1, comicId, sent, nextId), DBHelper::StateWrite::Stored);

    library.reopen();
    QCOMPARE(storedInfo(library, library.comicInfoIdOf(comicId)).currentPage, 7);
    // The next comic is opened only if it was named; otherwise its row stays as it was.
    QCOMPARE(storedInfo(library, library.comicInfoIdOf(next)).hasBeenOpened, withNext);
}

// A sync that meets a held library before its first line stops and says so,
// instead of taking every line for a comic that is not there.
void TestDBHelperReadingState::mergeByIdWhileLocked()
{
    DatabaseBusyTimeout::setForTesting(50);
    const auto restore = qScopeGuard([] { DatabaseBusyTimeout::setForTesting(-1); });

    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    library.install(2);
    library.release();

    RemoteComicState sent;
    sent.comicId = comicId;
    sent.info.hash = DBHelperTest::hashFor(1);
    sent.info.currentPage = 15;
    {
        LogCapture log;
        LibraryLockHolder lock(library.dbFile());
        QVERIFY(lock.isHeld());
        // Three states are sent so that handling per line would show up as several messages. The
        // empty result looks the same as having nothing to return, so here the log is what tells
        // them apart.
        QVERIFY(DBHelper::updateFromRemoteClient({{2, {sent, sent, sent}}}, true, false).isEmpty());
        const QStringList told = log.linesContaining(QStringLiteral("none of the states was stored"));
        // One message stands for the whole library, and it has to carry the reason given by the
        // database.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("database is locked")), qPrintable(told.first()));
        // Stopped before its lines: none of them waited for the lock.
        QVERIFY2(log.linesContaining(QStringLiteral("unable to begin a transaction")).isEmpty(),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
    // The result is empty again, this time because the client is ahead; the stored page 15 is what
    // proves the write.
    QVERIFY(DBHelper::updateFromRemoteClient({{2, {sent}}}, true, false).isEmpty());
    library.reopen();
    QCOMPARE(storedInfo(library, library.comicInfoIdOf(comicId)).currentPage, 15);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDBHelperReadingState)
#include "tst_dbhelper_readingstate.moc"
