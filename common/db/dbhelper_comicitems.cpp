/*
 * Turns rows of the library database into ComicItem values for folders, labels, reading lists,
 * favorites, comics in progress and recent additions, and re-reads single ComicRecord values. The
 * SELECTs name their tables by alias; the row readers resolve column positions per alias once for
 * a result and then read its rows by position. Readers that take a QSqlQuery expect it executed
 * and advance it to its end, so one result can be read once. Folders are read through
 * SqliteStatement with QSqlQuery as fallback, while the lists use forward-only QSqlQuery. Callers
 * supply the database connection.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/sqlitestatement.h"
#include "log/logger.h"

#include <QDateTime>
#include <QSqlRecord>

#include <algorithm>
#include <variant>

using namespace DBHelperPrivate;

namespace {

// Hands each remaining row of a query selecting "c" and "ci" to visit as a
// Case Comic item, for it to keep or move.
template<typename Visit> void visitComicRows(QSqlQuery &query, Visit &&visit)
{
    // The record describes the result's columns, not a row, so it can be taken before the first
    // next() and the positions hold for the whole loop.
    const QSqlRecord record = query.record();
    const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
    while (query.next())
        visit(ComicItem(ComicItemCase::Comic { DBHelper::readComic(query, comicPositions, infoPositions) }));
}

} // namespace

QList<ComicItem> DBHelper::readComicItems(QSqlQuery &query)
{
    QList<ComicItem> items;
    // The lambda takes an rvalue, so each item is moved into the list rather than copied.
    visitComicRows(query, [&items](ComicItem &&item) { items.append(std::move(item)); });
    return items;
}

// Holds one item at a time instead of building a list. The reference passed to visit is to a
// temporary that dies when the call returns, so a visitor must copy whatever it wants to keep.
void DBHelper::forEachComicItem(QSqlQuery &query, const std::function<void(const ComicItem &)> &visit)
{
    visitComicRows(query, visit);
}

// Each row is one list entry joined to whatever it refers to. Which ids are NULL decides the case:
// a placeholder id gives PlaceholderInList, otherwise a comic id gives ComicInList, and with
// neither the entry becomes DeletedComicInList.
QList<ComicItem> DBHelper::readListEntryItems(QSqlQuery &query, int entryKind)
{
    QList<ComicItem> items;
    const QSqlRecord record = query.record();
    const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
    const ColumnPositions entryPositions = resolveColumnPositions(record, QStringLiteral("e"), entryColumns(entryKind));
    const ColumnPositions placeholderPositions
            = resolveColumnPositions(record, QStringLiteral("p"), placeholderColumns());
    // Both take position 0 of their column set as the id, so the id has to stay first in those
    // column lists. -1 stands for a column that is not in the result and is treated like NULL
    // below.
    const int placeholderIdAt = placeholderPositions.value(0, -1);
    const int comicIdAt = comicPositions.value(0, -1);

    while (query.next()) {
        // Read before the cases split because all three carry the entry; only one branch runs, so
        // it is moved once.
        ListEntry entry = readEntry(query, entryPositions, entryKind);
        if (placeholderIdAt >= 0 && !query.value(placeholderIdAt).isNull()) {
            // This test must come before the comic test: a row with placeholder id 7 and a NULL
            // comic id would otherwise be taken for a deleted comic.
            items.append(ComicItemCase::PlaceholderInList { readPlaceholder(query, placeholderPositions),
                                                            std::move(entry) });
        } else if (comicIdAt < 0 || query.value(comicIdAt).isNull()) {
            // Without a comic row only the info columns are read; the file columns have nothing to
            // give here.
            items.append(ComicItemCase::DeletedComicInList { readComicInfo(query, infoPositions), std::move(entry) });
        } else {
            items.append(
                    ComicItemCase::ComicInList { readComic(query, comicPositions, infoPositions), std::move(entry) });
        }
    }
    return items;
}

namespace {

// How many comics the folder holds, through the parent index: the list is
// reserved once, so every row is read into the place it keeps. 0 when it
// cannot be counted (the list then grows as it must).
qsizetype countFolderComics(quint64 folderId, const QSqlDatabase &db)
{
    SqliteStatement count(db, QStringLiteral("SELECT COUNT(*) FROM comic WHERE parentId = :parentId"));
    // COUNT(*) yields a row even for an empty folder, so a false next() here means a failure.
    if (!count.isPrepared() || !count.bindValue(QStringLiteral(":parentId"), sqlId(folderId)) || !count.next())
        return 0;
    return qsizetype(count.integer(0));
}

} // namespace

// Reads the placeholders first, then the comics, appends the placeholders to them and sorts the
// whole. The SELECT has no ORDER BY because that final sort sets the order for both kinds.
QList<ComicItem> DBHelper::getFolderItems(quint64 folderId, const QSqlDatabase &db)
{
    static const QString statement
            = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(
                      " FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId");
    const QString failure = QStringLiteral("Unable to load the comics of a folder:");
    QList<Placeholder> placeholders;
    // If the placeholders cannot be read they count as none, and the comics are still loaded.
    if (db.isOpen())
        placeholders = getFolderPlaceholders(folderId, db).value_or(QList<Placeholder>());
    QList<ComicItem> items;
    // Straight from SQLite: the driver's cache of every cell as a QVariant
    // was most of the time a large folder took to open. A connection the
    // statement cannot be prepared on takes the driver's way, which reports
    // why.
    {
        SqliteStatement rows(db, statement);
        if (rows.isPrepared() && rows.bindValue(QStringLiteral(":parentId"), sqlId(folderId))) {
            // Room for both kinds: 40 comics and 3 placeholders reserve 43 places, so appending
            // the placeholders later does not move the comics.
            items.reserve(countFolderComics(folderId, db) + placeholders.size());
            const QSqlRecord record = rows.record();
            const ColumnPositions comicPositions
                    = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
            const ColumnPositions infoPositions
                    = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
            while (rows.next()) {
                // The item is built inside the list and filled through this reference, which
                // avoids a move per row. The reference is used only until the next emplaceBack.
                ComicItem &item = items.emplaceBack(std::in_place_type<ComicItemCase::Comic>);
                fillComicRow(rows, comicPositions, infoPositions, std::get<ComicItemCase::Comic>(item).comic);
            }
            // The loop just stops when next() returns false, so an error has to be asked for
            // afterwards. Rows read before it stay in the result.
            if (rows.failed())
                QLOG_ERROR().noquote() << failure << rows.errorText();
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(statement);
            query.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
            execLogged(query, failure);
            // Replaces items, which is still empty on this path.
            items = readComicItems(query);
        }
    }
    for (const Placeholder &placeholder : std::as_const(placeholders))
        items.append(ComicItemCase::PlaceholderInFolder { placeholder, folderId });
    // Folder order, as compareComicItems gives it, through keys computed once.
    sortByKey<ComicItem, IssueOrderKey>(
            items, [](const ComicItem &item) { return IssueOrderKey(item.metadata().number, item.fileName()); },
            IssueOrderKey::lessThan);
    return items;
}

QList<ComicItem> DBHelper::getLabelItemsContent(quint64 labelId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(entryItemsQuery(ListItemId::labelEntry));
    query.bindValue(QStringLiteral(":list_id"), sqlId(labelId));
    execLogged(query, QStringLiteral("Unable to load the entries of a label:"));
    return readListEntryItems(query, ListItemId::labelEntry);
}

// Gathers the entries of the list itself, then those of its direct children in their stored order.
// Lists below the children are not followed, and nothing removes duplicates, so a comic entered in
// two of these lists appears twice.
QList<ComicItem> DBHelper::getReadingListItemsContent(quint64 readingListId, const QSqlDatabase &db,
                                                      bool *hasChildLists)
{
    QList<quint64> listIds { readingListId };
    {
        QSqlQuery children(db);
        children.setForwardOnly(true);
        children.prepare(
                QStringLiteral("SELECT id FROM reading_list WHERE parentId = :parentId ORDER BY ordering ASC"));
        children.bindValue(QStringLiteral(":parentId"), sqlId(readingListId));
        if (children.exec()) {
            while (children.next())
                listIds.append(children.value(0).toULongLong());
        }
    }
    // The list's own id is already counted, so two children give a size of 3 and true. A child
    // query that fails also reports false.
    if (hasChildLists)
        *hasChildLists = listIds.size() > 1;

    QList<ComicItem> items;
    // Prepared once and run again with a new id for each list. A list whose query fails is skipped
    // and the others still contribute.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(entryItemsQuery(ListItemId::readingListEntry));
    for (quint64 id : std::as_const(listIds)) {
        query.bindValue(QStringLiteral(":list_id"), sqlId(id));
        if (query.exec())
            items.append(readListEntryItems(query, ListItemId::readingListEntry));
    }
    return items;
}

// Only prepares and binds; executing is left to the caller, who sets forward-only mode beforehand.
// The order is the one stored in cdrl.ordering.
void DBHelperPrivate::prepareFavoritesQuery(QSqlQuery &query)
{
    static const QString statement = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) INNER JOIN "
                             "comic_default_reading_list cdrl ON (c.id == cdrl.comic_id) WHERE "
                             "cdrl.default_reading_list_id = :parentDefaultListId ORDER BY cdrl.ordering");
    query.prepare(statement);
    query.bindValue(QStringLiteral(":parentDefaultListId"), 1);
}

// Selects comics that were opened but are not marked read, latest opened first. There is nothing
// to bind.
void DBHelperPrivate::prepareReadingQuery(QSqlQuery &query)
{
    static const QString statement = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE "
                             "ci.hasBeenOpened = 1 AND ci.read = 0 ORDER BY ci.lastTimeOpened DESC");
    query.prepare(statement);
}

QList<ComicItem> DBHelper::getFavoritesItems(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    prepareFavoritesQuery(query);
    // After a failed execution next() returns false, so the caller gets an empty list.
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));
    return readComicItems(query);
}

QList<ComicItem> DBHelper::getReadingItems(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    prepareReadingQuery(query);
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));
    return readComicItems(query);
}

QList<ComicItem> DBHelper::getRecentComics(int days, const QSqlDatabase &db)
{
    QList<ComicItem> items;
    forEachRecentComic(days, db, [&items](const ComicItem &item) { items.append(item); });
    return items;
}

void DBHelper::forEachRecentComic(int days, const QSqlDatabase &db, const std::function<void(const ComicItem &)> &visit)
{
    static const QString statement
            = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(
                      " FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE ci.added > :limit "
                      "ORDER BY ci.added DESC");
    // Seconds since the epoch, the unit ci.added is compared in. With days at 7 the limit is this
    // time of day seven days ago; the comparison is strict, so a comic added in exactly that
    // second is left out, as is one with a NULL date.
    const qint64 limit = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":limit"), limit);
    execLogged(query, QStringLiteral("Unable to load the recent comics:"));
    forEachComicItem(query, visit);
}

// Returns the same case as it was given with fresh data, or nullopt when the row can no longer be
// loaded.
std::optional<ComicRecord> DBHelper::reloadComicRecord(const ComicRecord &record, const QSqlDatabase &db)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record)) {
        bool found = false;
        ComicDB fresh = loadComic(comic->comic.id, db, found);
        // A comic now tied to other info is not the same record: if id 12 had info 30 and now has
        // 31, the result is nullopt.
        if (!found || fresh.comicInfoId != comic->comic.comicInfoId)
            return std::nullopt;
        return ComicRecord(ComicRecordCase::Comic { std::move(fresh) });
    }
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record)) {
        std::optional<ComicInfo> fresh = loadComicInfo(deleted->info.id, db);
        if (!fresh)
            return std::nullopt;
        // Only the info is read again; lastKnown is carried over from the old record.
        return ComicRecord(ComicRecordCase::DeletedComic { std::move(*fresh), deleted->lastKnown });
    }
    // std::get throws for any other case, so a new ComicRecord case needs its own branch above
    // this line.
    const auto &placeholder = std::get<ComicRecordCase::Placeholder>(record);
    std::optional<Placeholder> fresh = loadPlaceholder(placeholder.placeholder.id, db);
    if (!fresh)
        return std::nullopt;
    return ComicRecord(ComicRecordCase::Placeholder { std::move(*fresh) });
}
