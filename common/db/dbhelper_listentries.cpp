/*
 * Builds the statements that read the entries of reading lists and labels, and appends, reorders
 * and removes those entries. An EntryTable supplies the table and parent column, so one SQL
 * template serves both kinds of list. Every removal goes through removeUnusedPlaceholdersOf, which
 * collects the placeholders concerned, runs the removal and deletes the placeholders nothing names
 * any more, all in one transaction. It hands back cover keys, which removePlaceholderCovers turns
 * into file deletions; that step belongs after the commit, because files cannot be rolled back.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QFile>
#include <QSet>
#include <QStringList>

using namespace DBHelperPrivate;

namespace {

QString tableName(const EntryTable &table)
{
    return QString(table.table);
}

// Replaces each occurrence of the two markers, %1 with the table and %2 with the parent column. A
// %3 stays in the text, which lets removeEntries fill in its id list afterwards.
QString fillTable(QString text, const EntryTable &table)
{
    return text.replace(QLatin1String("%1"), table.table).replace(QLatin1String("%2"), table.parentColumn);
}

// The aliases c, ci and e are a contract with the FROM clauses of the two query builders below: a
// join that renames one of them breaks the select list.
QString entrySelectLists(const EntryTable &table)
{
    return selectColumns(QStringLiteral("c"), comicFileColumns()) + QStringLiteral(", ")
            + selectColumns(QStringLiteral("ci"), comicInfoColumns()) + QStringLiteral(", ")
            + selectColumns(QStringLiteral("e"), DBHelper::entryColumns(table.kind));
}

// Gives the inside of an IN list, so ids 3 and 7 become "3,7". The text holds nothing but
// formatted numbers, which is why it can go into the statement without binding. An empty list
// gives an empty string, so callers must rule that out first.
QString idList(const QList<ListItemId> &items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const ListItemId &item : items)
        ids.append(QString::number(item.id));
    return ids.join(QLatin1Char(','));
}

// What a removal tells when the placeholders its entries name cannot be read:
// the removals prepare that statement before their transaction opens.
const QString &placeholdersOfRemovedFailure()
{
    static const QString text = QStringLiteral("Unable to read the placeholders of the removed entries:");
    return text;
}

} // namespace

// Several comic rows can share one comic_info, and the MIN(id) subquery picks a single one so that
// the entry is not repeated: with comics 4 and 9 on the same info, the entry shows comic 4. The
// inner joins drop entries that hold a placeholder and entries whose info has no comic row. Equal
// orderings fall back to the entry id, which keeps the order stable between loads.
QString DBHelper::entryComicsQueryText(const EntryTable &table)
{
    return QStringLiteral("SELECT ") + entrySelectLists(table)
            + fillTable(QStringLiteral(" FROM %1 e INNER JOIN comic c ON (c.id = (SELECT MIN(id) FROM comic WHERE "
                                       "comicInfoId = e.comic_info_id)) INNER JOIN comic_info ci ON (c.comicInfoId = "
                                       "ci.id) WHERE e.%2 = :list_id ORDER BY e.ordering, e.id"),
                        table);
}

// Unlike the comics query, the left joins keep every entry of the list. An entry that names a
// placeholder comes with NULL comic columns, and one that names a comic comes with NULL
// placeholder columns, so a reader has to check which side is filled.
QString DBHelper::entryItemsQueryText(const EntryTable &table)
{
    return QStringLiteral("SELECT ") + entrySelectLists(table) + QStringLiteral(", ")
            + selectColumns(QStringLiteral("p"), placeholderColumns())
            + fillTable(QStringLiteral(" FROM %1 e LEFT JOIN comic_info ci ON (ci.id = e.comic_info_id) LEFT JOIN "
                                       "comic c ON (c.id = (SELECT MIN(id) FROM comic WHERE comicInfoId = "
                                       "e.comic_info_id)) LEFT JOIN placeholder p ON (p.id = e.placeholder_id) "
                                       "WHERE e.%2 = :list_id ORDER BY e.ordering, e.id"),
                        table);
}

// Both texts are built once and live until the program ends, so the returned reference stays
// valid. Any kind other than labelEntry gets the reading list statement.
const QString &DBHelper::entryComicsQuery(int entryKind)
{
    static const QString readingList = entryComicsQueryText(readingListEntryTable);
    static const QString label = entryComicsQueryText(labelEntryTable);
    return entryKind == ListItemId::labelEntry ? label : readingList;
}

const QString &DBHelper::entryItemsQuery(int entryKind)
{
    static const QString readingList = entryItemsQueryText(readingListEntryTable);
    static const QString label = entryItemsQueryText(labelEntryTable);
    return entryKind == ListItemId::labelEntry ? label : readingList;
}

// The source select must yield the columns comic_info_id and placeholder_id. The new row goes
// after the highest ordering of its parent: orderings 0, 1 and 4 give 5, and an empty list gives
// -1 + 1 = 0. A source that finds no row inserts nothing and raises no error.
QString DBHelper::insertEntriesFrom(const EntryTable &table, const QString &sourceSelect)
{
    QString statement
            = fillTable(
                      QStringLiteral("INSERT INTO %1 (%2, ordering, comic_info_id, placeholder_id) SELECT :parent_id, "
                                     "(SELECT COALESCE(MAX(ordering), -1) + 1 FROM %1 WHERE %2 = :parent_id), "
                                     "s.comic_info_id, s.placeholder_id FROM ("),
                      table)
            + sourceSelect + QStringLiteral(") s");
    // One of the two ids is normally NULL, and "NULL = NULL" is not true in SQL. IS treats two
    // NULLs as equal, so an existing entry is recognised; with "=" the test would let the
    // duplicate in.
    if (!table.allowsDuplicates) {
        statement
                += fillTable(QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = :parent_id AND "
                                            "comic_info_id IS s.comic_info_id AND placeholder_id IS s.placeholder_id)"),
                             table);
    }
    return statement;
}

// Appends the rows in the order given, all or none. Each row is its own INSERT, so the next one
// already sees it: the orderings keep counting up, and in a table without duplicates a comic
// passed twice is stored once. A row id that no longer exists adds nothing and does not fail the
// call.
bool DBHelper::addEntries(const EntryTable &table, qulonglong parentId, const QList<ComicRowRef> &rows,
                          QSqlDatabase &db)
{
    if (!beginTransaction(db))
        return false;

    // The %1 here is filled with the table the entry is copied from, not the one it goes to.
    // insertEntriesFrom joins this text on after filling its own markers, so the two tables cannot
    // be mixed up.
    const QString entrySource = QStringLiteral("SELECT comic_info_id, placeholder_id FROM %1 WHERE id = :row_id");
    bool ok = true;
    {
        QSqlQuery fromComic(db);
        QSqlQuery fromReadingListEntry(db);
        QSqlQuery fromLabelEntry(db);
        QSqlQuery fromPlaceholder(db);
        // A row reference can name a comic, an entry of either kind of list or a placeholder, and
        // each needs a different source select. All four are prepared up front so that the loop
        // only binds and executes.
        ok = fromComic.prepare(insertEntriesFrom(table,
                                                 QStringLiteral("SELECT comicInfoId AS comic_info_id, NULL AS "
                                                                "placeholder_id FROM comic WHERE id = :row_id")))
                && fromReadingListEntry.prepare(insertEntriesFrom(table, entrySource.arg(readingListEntryTable.table)))
                && fromLabelEntry.prepare(insertEntriesFrom(table, entrySource.arg(labelEntryTable.table)))
                && fromPlaceholder.prepare(insertEntriesFrom(table,
                                                             QStringLiteral("SELECT NULL AS comic_info_id, id AS "
                                                                            "placeholder_id FROM placeholder "
                                                                            "WHERE id = :row_id")));
        QSqlQuery *failed = nullptr;
        // The && chain stops at the first statement that does not prepare, and the later ones then
        // carry no error. The first query with a valid error is therefore the one that failed; if
        // the first three have none, it was the last.
        if (!ok)
            failed = fromComic.lastError().isValid()             ? &fromComic
                    : fromReadingListEntry.lastError().isValid() ? &fromReadingListEntry
                    : fromLabelEntry.lastError().isValid()       ? &fromLabelEntry
                                                                 : &fromPlaceholder;

        for (const ComicRowRef &row : rows) {
            if (!ok)
                break;
            QSqlQuery *query = nullptr;
            quint64 rowId = 0;
            if (const auto *comic = std::get_if<ComicId>(&row)) {
                query = &fromComic;
                rowId = comic->value;
            } else if (const auto *entry = std::get_if<ListItemId>(&row)) {
                // An entry id is unique only within its own table, so the kind has to choose the
                // statement: entry 12 of a label and entry 12 of a reading list are different
                // rows.
                query = entry->kind == ListItemId::labelEntry ? &fromLabelEntry : &fromReadingListEntry;
                rowId = entry->id;
            } else {
                query = &fromPlaceholder;
                rowId = std::get<PlaceholderId>(row).value;
            }
            query->bindValue(QStringLiteral(":parent_id"), sqlId(parentId));
            query->bindValue(QStringLiteral(":row_id"), sqlId(rowId));
            if (!query->exec()) {
                ok = false;
                failed = query;
            }
        }
        // Logged inside the block because failed points at one of the queries declared in it. They
        // are gone by the time the transaction is rolled back or committed below.
        if (!ok)
            logQueryError(QStringLiteral("Unable to append rows to %1:").arg(tableName(table)), *failed);
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return commitTransaction(db);
}

// Stores a complete new order for one list. Three checks together prove that items is an exact
// permutation: no entry occurs twice, the number of items equals the number of stored entries, and
// each update hits one row of this parent. With entries 4, 7 and 9 stored, passing 9, 4, 7 writes
// orderings 0, 1 and 2, while passing 9, 4 is refused by the count.
bool DBHelper::reorderEntries(const EntryTable &table, qulonglong parentId, const QList<ListItemId> &items,
                              QSqlDatabase &db)
{
    QSet<ListItemId> seen;
    seen.reserve(items.size());
    // Checked before the transaction opens, so a wrong kind or a repeated entry is turned away
    // without touching the database.
    for (const ListItemId &item : items) {
        if (item.kind != table.kind || seen.contains(item))
            return false;
        seen.insert(item);
    }

    if (!beginTransaction(db))
        return false;

    bool ok = true;
    {
        QSqlQuery count(db);
        ok = prepareLogged(count, fillTable(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :parent_id"), table),
                           QStringLiteral("Unable to count the entries of %1:").arg(tableName(table)));
        if (ok) {
            count.bindValue(QStringLiteral(":parent_id"), sqlId(parentId));
            // The count is read inside the transaction that does the updates, so both work on the
            // same state of the list. An empty items passes for an empty list and commits without
            // an update.
            ok = count.exec() && count.next() && count.value(0).toLongLong() == items.size();
        }
    }
    if (ok) {
        QSqlQuery update(db);
        ok = prepareLogged(
                update,
                fillTable(QStringLiteral("UPDATE %1 SET ordering = :ordering WHERE id = :id AND %2 = :parent_id"),
                          table),
                QStringLiteral("Unable to reorder entries of %1:").arg(tableName(table)));
        for (qsizetype i = 0; ok && i < items.size(); ++i) {
            update.bindValue(QStringLiteral(":ordering"), static_cast<int>(i));
            update.bindValue(QStringLiteral(":id"), sqlId(items.at(i).id));
            update.bindValue(QStringLiteral(":parent_id"), sqlId(parentId));
            // An id of another list changes no row: the permutation is not exact.
            if (!update.exec() || update.numRowsAffected() != 1) {
                logQueryError(QStringLiteral("Unable to reorder entries of %1:").arg(tableName(table)), update);
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return commitTransaction(db);
}

// Removes entries of one list and the placeholders this leaves unused. No value means that nothing
// was removed; a value, even an empty list, means that the removal was committed and names the
// covers that can go.
RemovalResult removeEntries(const EntryTable &table, quint64 parentId, const QList<ListItemId> &items, QSqlDatabase &db)
{
    // Nothing to remove is nothing changed (and "IN ()" is no statement).
    if (items.isEmpty())
        return std::nullopt;
    // Ids of the two entry tables overlap, so an item of the other kind could delete an unrelated
    // row with the same number. One such item refuses the whole call.
    for (const ListItemId &item : items) {
        if (item.kind != table.kind)
            return std::nullopt;
    }

    QSqlQuery candidates(db);
    if (!prepareLogged(candidates,
                       fillTable(QStringLiteral("SELECT DISTINCT placeholder_id FROM %1 WHERE placeholder_id IS NOT "
                                                "NULL AND %2 = :parent_id AND id IN (%3)"),
                                 table)
                               .replace(QLatin1String("%3"), idList(items)),
                       placeholdersOfRemovedFailure()))
        return std::nullopt;
    candidates.bindValue(QStringLiteral(":parent_id"), sqlId(parentId));

    // Runs inside the transaction that removeUnusedPlaceholdersOf opens, so it only reports
    // success or failure and leaves commit and rollback to that method. Capturing by reference
    // works because the call happens before this function returns.
    const auto action = [&]() {
        const QString failure = QStringLiteral("Unable to remove entries from %1:").arg(tableName(table));
        QSqlQuery remove(db);
        if (!prepareLogged(remove,
                           fillTable(QStringLiteral("DELETE FROM %1 WHERE id = :id AND %2 = :parent_id"), table),
                           failure))
            return false;
        // The parent condition confines the deletion to this list. An id that has already gone, or
        // that belongs to another list, deletes no row and is not treated as an error.
        for (const ListItemId &item : items) {
            remove.bindValue(QStringLiteral(":id"), sqlId(item.id));
            remove.bindValue(QStringLiteral(":parent_id"), sqlId(parentId));
            if (!execLogged(remove, failure))
                return false;
        }
        return true;
    };
    return DBHelper::removeUnusedPlaceholdersOf(candidates, action, db);
}

// The recursive query walks down from the list through parentId, so for list 3 with sublist 5 and
// its sublist 8 it collects the placeholders of all three. Collecting too many does no harm, since
// a candidate that is still named somewhere is kept.
RemovalResult DBHelper::removeListFromDB(qulonglong readingListId, QSqlDatabase &db)
{
    QSqlQuery candidates(db);
    if (!prepareLogged(candidates,
                       QStringLiteral("WITH RECURSIVE lists(id) AS (SELECT :id UNION ALL SELECT r.id FROM reading_list "
                                      "r INNER JOIN lists l ON r.parentId = l.id) SELECT DISTINCT placeholder_id FROM "
                                      "reading_list_entry WHERE placeholder_id IS NOT NULL AND reading_list_id IN "
                                      "(SELECT id FROM lists)"),
                       placeholdersOfRemovedFailure()))
        return std::nullopt;
    candidates.bindValue(QStringLiteral(":id"), sqlId(readingListId));

    const auto action = [&]() {
        const QString failure = QStringLiteral("Unable to remove a reading list:");
        QSqlQuery remove(db);
        if (!prepareLogged(remove, QStringLiteral("DELETE FROM reading_list WHERE id = :id"), failure))
            return false;
        remove.bindValue(QStringLiteral(":id"), sqlId(readingListId));
        return execLogged(remove, failure);
    };
    return removeUnusedPlaceholdersOf(candidates, action, db);
}

// Labels need no walk down a tree, so the candidates come straight from the entries of this one
// label.
RemovalResult DBHelper::removeLabelFromDB(qulonglong labelId, QSqlDatabase &db)
{
    QSqlQuery candidates(db);
    if (!prepareLogged(candidates,
                       QStringLiteral("SELECT DISTINCT placeholder_id FROM label_entry WHERE placeholder_id IS NOT "
                                      "NULL AND label_id = :id"),
                       placeholdersOfRemovedFailure()))
        return std::nullopt;
    candidates.bindValue(QStringLiteral(":id"), sqlId(labelId));

    const auto action = [&]() {
        const QString failure = QStringLiteral("Unable to remove a label:");
        QSqlQuery remove(db);
        if (!prepareLogged(remove, QStringLiteral("DELETE FROM label WHERE id = :id"), failure))
            return false;
        remove.bindValue(QStringLiteral(":id"), sqlId(labelId));
        return execLogged(remove, failure);
    };
    return removeUnusedPlaceholdersOf(candidates, action, db);
}

// The candidates query must arrive prepared and bound, with the placeholder id as its first
// column. The action must not begin or end a transaction and has to log its own failure, because a
// false from it is only rolled back here.
RemovalResult DBHelper::removeUnusedPlaceholdersOf(QSqlQuery &candidates, const std::function<bool()> &action,
                                                   QSqlDatabase &db)
{
    if (!beginTransaction(db))
        return std::nullopt;

    // Read before the action: afterwards the rows naming them are gone.
    if (!candidates.exec()) {
        logQueryError(placeholdersOfRemovedFailure(), candidates);
        db.rollback();
        return std::nullopt;
    }
    QSet<qulonglong> placeholderIds;
    while (candidates.next())
        placeholderIds.insert(candidates.value(0).toULongLong());
    // Closes the read before rows are deleted from the tables it was reading. The ids are already
    // copied into the set.
    candidates.finish();

    if (!action()) {
        db.rollback();
        return std::nullopt;
    }
    std::optional<QList<QString>> coverKeys = removePlaceholderIfUnused(placeholderIds, db);
    if (!coverKeys) {
        db.rollback();
        return std::nullopt;
    }
    // The keys are given out only after the commit succeeds. Otherwise a caller could delete cover
    // files whose placeholders are still in the database.
    if (!commitTransaction(db))
        return std::nullopt;
    return coverKeys;
}

// For use in a statement where the placeholder table has the alias p. The three subqueries are the
// full list of tables that count as a use: a new table naming placeholders must be added here, or
// its placeholders will be deleted as unused.
QString DBHelper::unusedPlaceholderCondition()
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE placeholder_id = p.id) AND NOT EXISTS (SELECT 1 FROM %2 "
                          "WHERE placeholder_id = p.id) AND NOT EXISTS (SELECT 1 FROM folder_placeholder WHERE "
                          "placeholder_id = p.id)")
            .arg(readingListEntryTable.table, labelEntryTable.table);
}

// Opens no transaction itself. Some rows may already be deleted when it returns no value, so the
// caller has to roll back. For ids 4 and 6 where a label still names 4, only 6 is deleted and only
// its key can be returned.
std::optional<QList<QString>> DBHelper::removePlaceholderIfUnused(const QSet<qulonglong> &placeholderIds,
                                                                  QSqlDatabase &db)
{
    QList<QString> coverKeys;
    if (placeholderIds.isEmpty())
        return coverKeys;

    const QString findFailure = QStringLiteral("Unable to find unused placeholders:");
    const QString deleteFailure = QStringLiteral("Unable to delete an unused placeholder:");
    QSqlQuery select(db);
    QSqlQuery remove(db);
    if (!prepareLogged(select,
                       QStringLiteral("SELECT p.coverKey FROM placeholder p WHERE p.id = :id AND ")
                               + unusedPlaceholderCondition(),
                       findFailure)
        || !prepareLogged(remove, QStringLiteral("DELETE FROM placeholder WHERE id = :id"), deleteFailure))
        return std::nullopt;

    for (qulonglong id : placeholderIds) {
        select.bindValue(QStringLiteral(":id"), sqlId(id));
        if (!select.exec()) {
            logQueryError(findFailure, select);
            return std::nullopt;
        }
        // No row means that the placeholder is still in use or does not exist; either way there is
        // nothing to delete.
        if (!select.next())
            continue;
        // Copied before finish(), which ends access to the current row.
        const QVariant coverKey = select.value(0);
        select.finish();
        remove.bindValue(QStringLiteral(":id"), sqlId(id));
        if (!execLogged(remove, deleteFailure))
            return std::nullopt;
        if (!coverKey.isNull())
            coverKeys.append(coverKey.toString());
    }
    // Runs after the deletions, so the check on the keys sees the placeholders that remain.
    return coverKeysNoLongerUsed(coverKeys, db);
}

// Expects the keys a removal returned. The test looks at the text alone, so a key such as "a..b"
// is skipped too, although it holds no path separator. A skipped key is logged and the remaining
// ones are still handled.
void DBHelper::removePlaceholderCovers(const QString &libraryDataFolder, const QList<QString> &coverKeys)
{
    for (const QString &key : coverKeys) {
        // Keys come from the database, which imports fill: never let one name
        // a file outside the placeholder covers.
        if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\'))
            || key.contains(QLatin1String(".."))) {
            QLOG_WARN() << "Not removing the cover of a placeholder with the key" << key;
            continue;
        }
        QFile::remove(placeholderCoverPath(libraryDataFolder, key));
    }
}
