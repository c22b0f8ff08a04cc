/*
 * Stores reading progress, ratings and image filters in the comic_info table and merges the states
 * that reading apps send. The calls for a single comic open the library by id, take a write turn
 * and then write; most of them load the record first and change it in memory. The two sync calls
 * open a library by path instead and run their lines through short transactions, counting a line's
 * effect only once its commit is known. The page against the page count decides whether a comic
 * becomes read, and a last page reached sets that flag in each of the paths that store a page.
 */
#include "db/comicbyidloader.h"
#include "db/dbhelper_p.h"
#include "db/librarywritegate.h"
#include "db/remotestatecheck.h"
#include "db/shorttransactions.h"
#include "db/sqlid.h"

#include "log/logger.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace DBHelperPrivate;

namespace {

// Times are seconds since the epoch; null and 0 both mean never.
quint64 timeValue(const QVariant &value)
{
    // A value that does not convert to a number also gives 0, so it counts as never too.
    return value.toULongLong();
}

// The last page reached marks a comic read; a comic whose page count is not
// known is never read by its page.
bool isLastPage(int page, const QVariant &numPages)
{
    // A null count converts to 0 and fails the first test, so page 0 of an unknown count is not
    // taken for the last page. The match is exact: with 20 pages, page 20 is the last, while 19
    // and 21 are not.
    const int count = numPages.toInt();
    return count > 0 && page == count;
}

std::optional<ComicDB> loadComicOf(quint64 comicId, const QSqlDatabase &db)
{
    return ComicByIdLoader(db).load(comicId);
}

// A lock met while preparing (the schema could not be read) is a lock as
// much as one met while running: both are worth another try.
DBHelper::StateWrite failedStateWrite(const QSqlQuery &query, const QString &what)
{
    // A lock returns without a log line, as the caller may simply try again; other errors are
    // logged here, so callers need not do it.
    if (isLockError(query.lastError()))
        return DBHelper::StateWrite::Locked;
    logQueryError(what, query);
    return DBHelper::StateWrite::Failed;
}

// A reading app's page beyond the comic's pages would show it as read past
// its end (and as read when it is not).
bool pageFitsStored(int sentPage, const ComicInfo &stored, const QString &what)
{
    if (RemoteStateCheck::pageFits(sentPage, stored.numPages, true))
        return true;
    // The first arg call fills %1 and %2 together; the later ones each take the lowest marker
    // left, so %3 gets the page and %4 the count.
    QLOG_WARN().noquote() << QStringLiteral("%1: skipped the state of comic %2: page %3 of %4")
                                     .arg(what, stored.hash)
                                     .arg(sentPage)
                                     .arg(stored.numPages.toInt());
    return false;
}

// The fields a sync merges, with one statement prepared for all its lines:
// a whole record per line was most of the time a large sync took.
std::optional<ComicInfo> loadMergedFields(QSqlQuery &query, quint64 comicId)
{
    query.bindValue(QStringLiteral(":id"), sqlId(comicId));
    // A failed run and a missing row look alike to the caller: both give no record, and the line
    // is skipped. The statement is finished on both ways out, so that it can be bound and run
    // again for the next line.
    if (!query.exec() || !query.next()) {
        query.finish();
        return std::nullopt;
    }
    ComicInfo info;
    // The values are read by position, so this order must stay that of the SELECT list in
    // updateFromRemoteClient. The id is that of the comic_info row, not the comic id that was
    // bound, and the UPDATE of the merge relies on that.
    info.id = query.value(0).toULongLong();
    info.hash = query.value(1).toString();
    info.numPages = query.value(2);
    info.read = query.value(3).toBool();
    info.currentPage = query.value(4).toInt();
    info.hasBeenOpened = query.value(5).toBool();
    info.lastTimeOpened = query.value(6);
    info.rating = query.value(7).toInt();
    info.imageFiltersJson = query.value(8);
    info.lastTimeImageFiltersSet = query.value(9);
    query.finish();
    return info;
}

// The comics a merge sends back: each once, however many lines name it, in
// the order in which they were first found ahead, so the reply is bounded by
// the library and not by the body. Lines of the transaction still open count
// only once it has committed.
class AheadComics
{
public:
    // The comic waits in the pending list until settle() learns how its transaction ended. Being
    // listed already, whether pending or committed, makes a second call for the same comic do
    // nothing.
    void add(quint64 comicId)
    {
        if (m_listed.contains(comicId))
            return;
        m_listed.insert(comicId);
        m_pending.append(comicId);
    }
    // Must be given the outcome of each row's end and of the final finish, or pending comics would
    // be credited to the wrong transaction. An open transaction leaves everything as it is.
    void settle(ShortTransactions::Outcome outcome)
    {
        if (outcome == ShortTransactions::Outcome::Open)
            return;
        if (outcome == ShortTransactions::Outcome::Committed) {
            // Appending whole batches keeps the order of discovery across transactions.
            m_ids.append(m_pending);
        } else {
            // Not stored: a later line may still find the server ahead.
            for (const quint64 comicId : std::as_const(m_pending))
                m_listed.remove(comicId);
            // Stays set for the rest of the library, even if later transactions commit. It is set
            // by a failed transaction that had no pending comic as well, since its updates were
            // lost all the same.
            m_anyLost = true;
        }
        m_pending.clear();
    }
    const QList<quint64> &ids() const { return m_ids; }
    bool anyLost() const { return m_anyLost; }

private:
    QList<quint64> m_ids;
    QList<quint64> m_pending; // of the open transaction
    // Kept in step with both lists: an id leaves it only when its pending entry is dropped.
    QSet<quint64> m_listed; // in either list
    bool m_anyLost = false;
};

} // namespace

// Writes five fields of the row named by comicInfo.id, which is the comic_info id and not the
// comic's. The caller supplies the connection and whatever turn or transaction the write needs.
// True means that the statement ran, not that a row matched.
bool DBHelper::updateReadStatus(const ComicInfo &comicInfo, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to update the reading state of a comic:");
    QSqlQuery query(db);
    if (!prepareLogged(
                query,
                QStringLiteral("UPDATE comic_info SET read = :read, currentPage = :currentPage, hasBeenOpened = "
                               ":hasBeenOpened, lastTimeOpened = :lastTimeOpened, rating = :rating WHERE id = :id "),
                failure))
        return false;
    query.bindValue(QStringLiteral(":read"), comicInfo.read ? 1 : 0);
    query.bindValue(QStringLiteral(":currentPage"), comicInfo.currentPage);
    query.bindValue(QStringLiteral(":hasBeenOpened"), comicInfo.hasBeenOpened ? 1 : 0);
    // The time is the moment of the write; comicInfo.lastTimeOpened is ignored, so each caller
    // marks the comic as opened now.
    query.bindValue(QStringLiteral(":lastTimeOpened"), QDateTime::currentSecsSinceEpoch());
    query.bindValue(QStringLiteral(":rating"), comicInfo.rating);
    query.bindValue(QStringLiteral(":id"), sqlId(comicInfo.id));
    if (query.exec())
        return true;
    logQueryError(failure, query);
    return false;
}

// Takes only the page from what was sent; the rating and an existing read flag come from the
// stored record. The page replaces the stored one even when it is lower, unlike in
// updateFromRemoteClient.
bool DBHelper::updateReadingStateFromClient(int libraryId, quint64 comicId, const ComicInfo &sent)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return false;
    // Taken before the load and held until the return, so the turn spans both the read of the
    // record and the write built from it.
    const LibraryWriteGate::WriteTurn turn(library.db());
    std::optional<ComicDB> comic = loadComicOf(comicId, library.db());
    if (!comic)
        return false;
    ComicInfo &info = comic->info;
    info.currentPage = sent.currentPage;
    if (sent.currentPage > 0)
        info.hasBeenOpened = true;
    // The flag is only ever raised here: paging back from 20 to 3 in a comic that was read leaves
    // it read.
    if (!info.read && isLastPage(info.currentPage, info.numPages))
        info.read = true;
    return updateReadStatus(info, library.db());
}

// Writes the viewer's fields with one UPDATE and no load, then marks the next comic if one is
// given. The result tells a lock, worth another try, from a missing library, a missing comic and
// other failures.
DBHelper::StateWrite DBHelper::updateViewerReadingState(int libraryId, quint64 comicId, const ComicInfo &sent,
                                                        std::optional<quint64> nextComicId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return StateWrite::NoLibrary;
    // Goes before the next slice of a sync.
    const LibraryWriteGate::WriteTurn turn(library.db());
    // The viewer holds the whole record since it opened the comic; only the
    // fields it owns are written, so metadata edited meanwhile stays. The
    // page count is the library's; the viewer's stands in when the library
    // has none.
    const QString failure = QStringLiteral("Unable to store the viewer's reading state of a comic:");
    QSqlQuery query(library.db());
    // The CASE takes the library's page count, or the sent one if that is null or 0. With numPages
    // 0, 30 pages sent and page 30, COALESCE gives 30 and read becomes 1. At page 29 read is
    // whatever the viewer sent, so a stored 1 can go back to 0. Page 1 alone does not count as
    // opened; page 2 does.
    if (!query.prepare(
                QStringLiteral("UPDATE comic_info SET currentPage = :currentPage, "
                               "read = CASE WHEN :read = 1 OR (:readPage > 0 AND :readPage = "
                               "COALESCE(NULLIF(numPages, 0), :sentPages)) THEN 1 ELSE 0 END, "
                               "hasBeenOpened = CASE WHEN :hasBeenOpened = 1 OR :openedPage > 1 THEN 1 ELSE 0 END, "
                               "lastTimeOpened = :lastTimeOpened, "
                               "bookmark1 = :bookmark1, bookmark2 = :bookmark2, bookmark3 = :bookmark3, "
                               "brightness = :brightness, contrast = :contrast, gamma = :gamma "
                               "WHERE id = (SELECT comicInfoId FROM comic WHERE id = :comicId)")))
        return failedStateWrite(query, failure);
    query.bindValue(QStringLiteral(":currentPage"), sent.currentPage);
    query.bindValue(QStringLiteral(":readPage"), sent.currentPage);
    query.bindValue(QStringLiteral(":openedPage"), sent.currentPage);
    query.bindValue(QStringLiteral(":read"), sent.read ? 1 : 0);
    const int sentPages = sent.numPages.toInt();
    // With no count on either side the comparison yields null, which CASE does not take as true,
    // so read then depends on :read alone.
    query.bindValue(QStringLiteral(":sentPages"), sentPages > 0 ? QVariant(sentPages) : QVariant());
    query.bindValue(QStringLiteral(":hasBeenOpened"), sent.hasBeenOpened ? 1 : 0);
    query.bindValue(QStringLiteral(":lastTimeOpened"), sent.lastTimeOpened);
    query.bindValue(QStringLiteral(":bookmark1"), sent.bookmark1);
    query.bindValue(QStringLiteral(":bookmark2"), sent.bookmark2);
    query.bindValue(QStringLiteral(":bookmark3"), sent.bookmark3);
    query.bindValue(QStringLiteral(":brightness"), sent.brightness);
    query.bindValue(QStringLiteral(":contrast"), sent.contrast);
    query.bindValue(QStringLiteral(":gamma"), sent.gamma);
    query.bindValue(QStringLiteral(":comicId"), sqlId(comicId));
    if (!query.exec())
        return failedStateWrite(query, failure);
    // SQLite counts matched rows even when their values stay the same, so storing an identical
    // state still gives 1. An unknown comic makes the subselect null, no row matches, and the next
    // comic is left unmarked.
    if (query.numRowsAffected() != 1)
        return StateWrite::NoComic;

    // Runs only after the comic's own state was written.
    if (nextComicId) {
        // As setComicAsReading marks it: opened now, and read when it stands
        // at its last page already.
        QSqlQuery next(library.db());
        // The flag is worked out in SQL from the row's own page and count, so nothing needs
        // loading: a comic left at page 24 of 24 becomes read, one at 0 of 0 keeps its flag.
        bool marked = next.prepare(
                QStringLiteral("UPDATE comic_info SET hasBeenOpened = 1, lastTimeOpened = :lastTimeOpened, "
                               "read = CASE WHEN read = 1 OR (numPages > 0 AND currentPage = numPages) "
                               "THEN 1 ELSE 0 END "
                               "WHERE id = (SELECT comicInfoId FROM comic WHERE id = :comicId)"));
        if (marked) {
            next.bindValue(QStringLiteral(":lastTimeOpened"), QDateTime::currentSecsSinceEpoch());
            next.bindValue(QStringLiteral(":comicId"), sqlId(*nextComicId));
            marked = next.exec();
        }
        // Both writes store the same values again when tried once more; a
        // next comic that cannot be marked otherwise costs the comic's own
        // state nothing.
        if (!marked
            && failedStateWrite(next, QStringLiteral("Unable to mark the next comic as being read:"))
                    == StateWrite::Locked)
            return StateWrite::Locked;
    }
    // Also reached when the next comic does not exist, as its affected rows are not checked, or
    // when marking it failed for a reason other than a lock.
    return StateWrite::Stored;
}

// Keeps the stored page and rating and raises the opened flag; the opening time comes from
// updateReadStatus.
bool DBHelper::setComicAsReading(int libraryId, quint64 comicId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return false;
    const LibraryWriteGate::WriteTurn turn(library.db());
    std::optional<ComicDB> comic = loadComicOf(comicId, library.db());
    if (!comic)
        return false;
    ComicInfo &info = comic->info;
    info.hasBeenOpened = true;
    // Catches a comic whose page already stands at the end without the flag, for instance page 32
    // of 32 and not read.
    if (!info.read && isLastPage(info.currentPage, info.numPages))
        info.read = true;
    return updateReadStatus(info, library.db());
}

// The newer filters win, judged by the time each side set them. True means that the library holds
// filters at least as new as those sent, not that something was written.
bool DBHelper::updateImageFilters(int libraryId, quint64 comicId, const ComicInfo &sent)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return false;
    const LibraryWriteGate::WriteTurn turn(library.db());
    const std::optional<ComicDB> comic = loadComicOf(comicId, library.db());
    if (!comic)
        return false;
    const quint64 sentTime = timeValue(sent.lastTimeImageFiltersSet);
    // Equal times keep the stored filters, so sending the same state twice writes once. A sent
    // time of null or 0 can never be newer and ends here too.
    if (timeValue(comic->info.lastTimeImageFiltersSet) >= sentTime)
        return true;

    QSqlQuery query(library.db());
    // The error of a statement that did not prepare is the one to tell.
    if (query.prepare(QStringLiteral("UPDATE comic_info SET lastTimeImageFiltersSet = :lastTimeImageFiltersSet, "
                                     "imageFiltersJson = :imageFiltersJson  WHERE id = :id "))) {
        query.bindValue(QStringLiteral(":lastTimeImageFiltersSet"), sentTime);
        query.bindValue(QStringLiteral(":imageFiltersJson"), sent.imageFiltersJson);
        query.bindValue(QStringLiteral(":id"), sqlId(comic->info.id));
        if (query.exec())
            return true;
    }
    QLOG_ERROR() << "Error updating image filters for comic ID:" << comicId;
    QLOG_ERROR().noquote() << query.lastError().databaseText();
    QLOG_ERROR().noquote() << query.lastError().text();
    return false;
}

// Takes states by library id and comic id, merges each into the stored record, and returns for
// each library the comics in which the server was ahead. A library that cannot be found, opened or
// prepared for gets no entry, and the others still run.
QMap<quint64, QList<quint64>> DBHelper::updateFromRemoteClient(const QMap<quint64, QList<RemoteComicState>> &comics,
                                                               bool clientSendsHasBeenOpened,
                                                               bool clientSendsImageFilters)
{
    QMap<quint64, QList<quint64>> aheadOfClient;
    const QList<LibraryLocation> libraries = loadLibraryList();

    for (auto it = comics.cbegin(); it != comics.cend(); ++it) {
        QString path;
        // The range is checked before the cast, since a larger key would wrap: 4294967297 would
        // become 1 and name another library.
        if (it.key() <= static_cast<quint64>(std::numeric_limits<int>::max())) {
            const int libraryId = static_cast<int>(it.key());
            const auto library = std::find_if(libraries.cbegin(), libraries.cend(),
                                              [libraryId](const LibraryLocation &l) { return l.id == libraryId; });
            if (library != libraries.cend())
                path = library->path;
        }
        LibraryConnection library(path);
        if (!library.isOpen()) {
            QLOG_ERROR() << "updateFromRemoteClient: could not open database for library" << path;
            continue;
        }
        QSqlDatabase &db = library.db();
        // Declared outside the block of the transactions, because its lists are read after the
        // last of them has been settled.
        AheadComics ahead;
        {
            ShortTransactions transactions(db);
            // Without its statements every line would read as a comic that is
            // not there, and the app would never learn that none was stored.
            const QString failure
                    = QStringLiteral("updateFromRemoteClient: none of the states was stored in library %1:").arg(path);
            // Both statements are declared after the transactions and so are destroyed before
            // them. They serve all lines of this library.
            QSqlQuery select(db);
            QSqlQuery query(db);
            if (!prepareLogged(select,
                               QStringLiteral("SELECT ci.id, ci.hash, ci.numPages, ci.read, ci.currentPage, "
                                              "ci.hasBeenOpened, ci.lastTimeOpened, ci.rating, ci.imageFiltersJson, "
                                              "ci.lastTimeImageFiltersSet FROM comic c INNER JOIN comic_info ci "
                                              "ON ci.id = c.comicInfoId WHERE c.id = :id"),
                               failure)
                || !prepareLogged(query,
                                  QStringLiteral("UPDATE comic_info SET read = :read, currentPage = :currentPage, "
                                                 "hasBeenOpened = :hasBeenOpened, lastTimeOpened = :lastTimeOpened, "
                                                 "rating = :rating, imageFiltersJson = :imageFiltersJson, "
                                                 "lastTimeImageFiltersSet = :lastTimeImageFiltersSet  WHERE id = :id "),
                                  failure))
                continue;
            const QList<RemoteComicState> &states = it.value();
            for (qsizetype i = 0; i < states.size(); ++i) {
                const RemoteComicState &state = states.at(i);
                // Each beginRow() is matched by one endRow(), on the skipping path as well, and
                // each outcome goes to settle().
                transactions.beginRow();
                std::optional<ComicInfo> stored = loadMergedFields(select, state.comicId);
                // Another file under the same id: the app's state is not about it.
                if (!stored || stored->hash != state.info.hash
                    || !pageFitsStored(state.info.currentPage, *stored, QStringLiteral("updateFromRemoteClient"))) {
                    // A skipped line changes nothing itself, but ending its row may close the
                    // transaction that holds earlier lines, so its outcome matters too.
                    ahead.settle(transactions.endRow(i + 1 < states.size()));
                    continue;
                }
                ComicInfo &info = *stored;
                const RemoteReadingState &sent = state.info;

                const quint64 storedOpened = timeValue(info.lastTimeOpened);
                const quint64 sentOpened = sent.lastTimeOpened;
                const quint64 storedFilters = timeValue(info.lastTimeImageFiltersSet);
                const quint64 sentFilters = timeValue(sent.lastTimeImageFiltersSet);

                // Must be worked out before the merge below overwrites the stored values. Stored
                // page 12 against a sent 5 is ahead; stored page 1 against 0 is ahead only if the
                // comic has been opened. A later opening time counts only when the app has none at
                // all, and ratings are not compared.
                const bool serverAhead = (info.currentPage > 1 && info.currentPage > sent.currentPage)
                        || (info.read && !sent.read) || (info.hasBeenOpened && info.currentPage > sent.currentPage)
                        || (storedOpened != 0 && sentOpened == 0)
                        || (clientSendsImageFilters && storedFilters > sentFilters);

                // The page only moves forward: stored 12 and sent 5 stay at 12.
                info.currentPage = std::max(info.currentPage, sent.currentPage);
                // Uses the merged page, so it has to follow the line above. Once either side has
                // the comic as read, it stays read.
                info.read = isLastPage(info.currentPage, info.numPages) || info.read || sent.read;
                // An opened comic never goes back to unopened. For an app that does not send the
                // flag, a page above 0 stands in for it.
                if (!info.hasBeenOpened)
                    info.hasBeenOpened = clientSendsHasBeenOpened ? sent.hasBeenOpened : sent.currentPage > 0;
                if (sentOpened != 0 && sentOpened > storedOpened)
                    info.lastTimeOpened = sent.lastTimeOpened;
                // A rating of 0 leaves the stored one alone; any higher one replaces it, as there
                // is no time to compare.
                if (sent.rating > 0)
                    info.rating = sent.rating;
                // On equal times the stored filters stay. The JSON and its time are replaced
                // together, so the time keeps describing the filters next to it.
                if (clientSendsImageFilters && sentFilters > storedFilters) {
                    info.imageFiltersJson = sent.imageFiltersJson;
                    info.lastTimeImageFiltersSet = sent.lastTimeImageFiltersSet;
                }

                query.bindValue(QStringLiteral(":read"), info.read ? 1 : 0);
                query.bindValue(QStringLiteral(":currentPage"), info.currentPage);
                query.bindValue(QStringLiteral(":hasBeenOpened"), info.hasBeenOpened ? 1 : 0);
                query.bindValue(QStringLiteral(":lastTimeOpened"), info.lastTimeOpened);
                query.bindValue(QStringLiteral(":id"), sqlId(info.id));
                query.bindValue(QStringLiteral(":rating"), info.rating);
                query.bindValue(QStringLiteral(":imageFiltersJson"), info.imageFiltersJson);
                query.bindValue(QStringLiteral(":lastTimeImageFiltersSet"), info.lastTimeImageFiltersSet);
                // A failure is logged and the loop goes on, so one line does not stop the rest.
                if (!query.exec())
                    logQueryError(
                            QStringLiteral("updateFromRemoteClient: unable to update comic %1:").arg(state.comicId),
                            query);

                if (serverAhead)
                    ahead.add(state.comicId);
                ahead.settle(transactions.endRow(i + 1 < states.size()));
            }
            // Settles what the last endRow() may have left open; without it those comics would
            // stay pending and be missing from the reply.
            ahead.settle(transactions.finish());
        }
        // What a failed commit held was not stored: the app keeps its own
        // state for those comics and sends it again with its next sync.
        if (ahead.anyLost())
            QLOG_ERROR() << "updateFromRemoteClient: part of the states was not stored in library" << path;
        // Comics of committed transactions are reported even if another transaction of the library
        // was lost.
        if (!ahead.ids().isEmpty())
            aheadOfClient.insert(it.key(), ahead.ids());
    }
    return aheadOfClient;
}

// Offers each state to every library, matching by hash instead of id, and returns the uuids of the
// libraries in which an update was committed.
QList<QUuid> DBHelper::updateFromRemoteClientWithHash(const QList<RemoteReadingState> &comics)
{
    QList<QUuid> changedLibraries;
    const QList<LibraryLocation> libraries = loadLibraryList();
    for (const LibraryLocation &location : libraries) {
        LibraryConnection library(location.path);
        if (!library.isOpen()) {
            QLOG_ERROR() << "updateFromRemoteClientWithHash: could not open database for library" << location.path;
            continue;
        }
        QSqlDatabase &db = library.db();
        bool changed = false;
        bool pendingChange = false;
        // Does for one flag what AheadComics::settle() does for a list: a change counts only with
        // its commit. If one transaction commits a change and the next is lost, changed stays
        // true.
        const auto settleChange = [&](ShortTransactions::Outcome outcome) {
            if (outcome == ShortTransactions::Outcome::Open)
                return;
            changed = changed || (pendingChange && outcome == ShortTransactions::Outcome::Committed);
            pendingChange = false;
        };
        {
            ShortTransactions transactions(db);
            for (qsizetype i = 0; i < comics.size(); ++i) {
                const RemoteReadingState &sent = comics.at(i);
                const bool moreFollow = i + 1 < comics.size();
                // An empty hash opens no row. If it comes last, the row before it was ended as if
                // more followed, and finish() below settles what is still open.
                if (sent.hash.isEmpty())
                    continue;
                transactions.beginRow();
                std::optional<ComicInfo> stored = loadComicInfoByHash(sent.hash, db);
                if (stored
                    && pageFitsStored(sent.currentPage, *stored, QStringLiteral("updateFromRemoteClientWithHash"))) {
                    // The sent page wins even when it is lower than the stored one. Page 0 leaves
                    // the page, read and opened fields alone, but a rating sent with it still
                    // counts.
                    if (sent.currentPage > 0) {
                        stored->currentPage = sent.currentPage;
                        if (isLastPage(sent.currentPage, stored->numPages))
                            stored->read = true;
                        stored->hasBeenOpened = true;
                    }
                    if (sent.rating > 0)
                        stored->rating = sent.rating;
                    // Runs for each matching state, even one that altered no field, so the opening
                    // time moves to now and the library counts as changed.
                    if (updateReadStatus(*stored, db))
                        pendingChange = true;
                }
                settleChange(transactions.endRow(moreFollow));
            }
            settleChange(transactions.finish());
        }
        // Tested after finish(), when the last transaction's outcome is in.
        if (changed)
            changedLibraries.append(location.uuid);
    }
    return changedLibraries;
}
