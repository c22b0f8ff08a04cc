/*
 * Creates, renames, moves and removes the folders that group reading lists and smart lists, and
 * holds further edits to labels, smart lists and stored orderings. The folder kind selects the
 * table, and the same statements then serve both kinds. A new or moved folder goes to the end of
 * its siblings. Changes of more than one step run in a transaction, and removing a folder uses the
 * same placeholder cleanup as removing a list.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "log/logger.h"

using namespace DBHelperPrivate;

namespace {

// No id becomes a NULL of integer type, not 0. The statements compare it with "parent_id IS
// :parent_id", which matches the top-level folders when the value is NULL.
QVariant optionalId(std::optional<quint64> id)
{
    return id ? QVariant::fromValue<qint64>(sqlId(*id)) : QVariant(QMetaType::fromType<qint64>());
}

// A failed rollback is only logged: the callers are already on their way to returning false.
void rollBack(QSqlDatabase &db)
{
    if (!db.rollback())
        logDatabaseError(QStringLiteral("Unable to roll back:"), db);
}

// Rewrites the orderings of the ids to their positions, in one transaction.
// Without the transaction nothing is written: running on inside the caller's
// would commit it.
// All or nothing: the first failed statement rolls the others back.
bool reassignOrderings(const QString &statement, const QString &idBindName, const QList<quint64> &ids, QSqlDatabase &db)
{
    if (!DBHelper::beginTransaction(db))
        return false;
    {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return rollBackAfterFailure(QStringLiteral("Unable to prepare the new orderings:"), query, db);
        // The position becomes the ordering, so ids 8, 3, 5 get 0, 1 and 2. Ids that match no row
        // are passed over without an error, rows not in the list keep their old ordering, and a
        // repeated id ends up with its last position.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            query.bindValue(QStringLiteral(":ordering"), static_cast<int>(i));
            query.bindValue(idBindName, sqlId(ids.at(i)));
            if (!query.exec())
                return rollBackAfterFailure(QStringLiteral("Unable to store the new orderings:"), query, db);
        }
    }
    return DBHelper::commitTransaction(db);
}

} // namespace

// Returns the id of the new row, or no value when the parent does not exist or the statement
// fails.
std::optional<ListFolderId> DBHelper::insertListFolder(ListFolderKind kind, std::optional<quint64> parentId,
                                                       const QString &name, const QSqlDatabase &db)
{
    const QString table = listFolderTableName(kind);
    if (parentId && !rowExists(table, *parentId, db))
        return std::nullopt;
    const QString failure = QStringLiteral("Unable to insert a list folder:");
    QSqlQuery query(db);
    // MAX over no siblings is NULL, and NULL + 1 is still NULL, so COALESCE starts an empty parent
    // at 0; siblings 0, 1 and 2 give 3. IS instead of "=" makes the top-level folders, whose
    // parent is NULL, count as siblings of each other.
    if (!prepareLogged(query,
                       QStringLiteral("INSERT INTO %1 (parent_id, name, ordering) VALUES (:parent_id, :name, (SELECT "
                                      "COALESCE(MAX(ordering) + 1, 0) FROM %1 WHERE parent_id IS :parent_id))")
                               .arg(table),
                       failure))
        return std::nullopt;
    query.bindValue(QStringLiteral(":parent_id"), optionalId(parentId));
    query.bindValue(QStringLiteral(":name"), name);
    if (!execLogged(query, failure))
        return std::nullopt;
    return ListFolderId { kind == ListFolderKind::SmartList ? ListFolderKind::SmartList : ListFolderKind::ReadingList,
                          query.lastInsertId().toULongLong() };
}

bool DBHelper::renameListFolder(const ListFolderId &folder, const QString &name, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to rename a list folder:");
    QSqlQuery query(db);
    if (!prepareLogged(
                query,
                QStringLiteral("UPDATE %1 SET name = :name WHERE id = :id").arg(listFolderTableName(folder.kind)),
                failure))
        return false;
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":id"), sqlId(folder.id));
    // A folder that does not exist updates no row, which counts as a failure and is logged like
    // one.
    if (query.exec() && query.numRowsAffected() == 1)
        return true;
    logQueryError(failure, query);
    return false;
}

// Moves a folder to the end of another parent, or to the top level when newParentId is empty. The
// existence checks, the loop check and the update share one transaction, so the tree cannot change
// between the check and the write.
bool DBHelper::moveListFolder(const ListFolderId &folder, std::optional<quint64> newParentId, QSqlDatabase &db)
{
    const QString table = listFolderTableName(folder.kind);
    if (!beginTransaction(db))
        return false;
    if (!rowExists(table, folder.id, db) || (newParentId && !rowExists(table, *newParentId, db))) {
        rollBack(db);
        return false;
    }
    // A folder must not end up below itself, or its branch would be cut off from the top level.
    // The subtree includes the folder itself: for folder 2 with child 5 it is {2, 5}, so moving 2
    // under 5 or under 2 is refused. The top level needs no check.
    if (newParentId) {
        // UNION rather than UNION ALL: parent links that loop in a damaged
        // database end the walk instead of repeating it forever.
        QSqlQuery cycle(db);
        cycle.prepare(
                QStringLiteral("WITH RECURSIVE subtree(id) AS (SELECT CAST(:id AS INTEGER) UNION SELECT f.id FROM "
                               "%1 f INNER JOIN subtree s ON f.parent_id = s.id) SELECT 1 FROM subtree WHERE id = "
                               "CAST(:parent_id AS INTEGER)")
                        .arg(table));
        cycle.bindValue(QStringLiteral(":id"), sqlId(folder.id));
        cycle.bindValue(QStringLiteral(":parent_id"), sqlId(*newParentId));
        // A check that could not run counts as a refusal, so a move never goes ahead unchecked.
        const bool refused = !cycle.exec() || cycle.next();
        cycle.finish();
        if (refused) {
            rollBack(db);
            return false;
        }
    }
    // "id <> :id" leaves the folder out of its own maximum. When the last of the siblings 0, 1, 2
    // is moved to the parent it already has, the maximum is 1 and it stays at 2 instead of jumping
    // to 3.
    QSqlQuery move(db);
    // The error of a statement that did not prepare is the one to tell.
    bool moved = move.prepare(QStringLiteral("UPDATE %1 SET parent_id = :parent_id, ordering = (SELECT "
                                             "COALESCE(MAX(ordering) + 1, 0) FROM %1 WHERE parent_id IS :parent_id "
                                             "AND id <> :id) WHERE id = :id")
                                      .arg(table));
    if (moved) {
        move.bindValue(QStringLiteral(":parent_id"), optionalId(newParentId));
        move.bindValue(QStringLiteral(":id"), sqlId(folder.id));
        moved = move.exec() && move.numRowsAffected() == 1;
    }
    if (!moved) {
        logQueryError(QStringLiteral("Unable to move a list folder:"), move);
        rollBack(db);
        return false;
    }
    // This query lives until the function returns, so it is ended by hand before the commit.
    move.finish();
    return commitTransaction(db);
}

// Removes a folder and the placeholders this leaves unused. The result follows the other removals:
// no value when nothing was removed, otherwise the cover keys that can go.
RemovalResult DBHelper::removeListFolder(const ListFolderId &folder, QSqlDatabase &db)
{
    const QString table = listFolderTableName(folder.kind);
    QSqlQuery candidates(db);
    candidates.setForwardOnly(true);
    bool prepared = false;
    // Smart list folders lead to no placeholders, yet removeUnusedPlaceholdersOf needs a query to
    // run. This one yields no row, so the cleanup ends at its empty set.
    if (folder.kind == ListFolderKind::SmartList) {
        prepared = candidates.prepare(QStringLiteral("SELECT NULL WHERE 0"));
    } else {
        // UNION so that parent links that loop in a damaged database end the walk.
        prepared = candidates.prepare(QStringLiteral(
                "WITH RECURSIVE folders(id) AS (SELECT CAST(:id AS INTEGER) UNION SELECT f.id FROM reading_list_folder "
                "f "
                "INNER JOIN folders s ON f.parent_id = s.id), lists(id) AS (SELECT r.id FROM reading_list r WHERE "
                "r.folder_id IN (SELECT id FROM folders) UNION SELECT r.id FROM reading_list r INNER JOIN lists l ON "
                "r.parentId = l.id) SELECT DISTINCT placeholder_id FROM reading_list_entry WHERE placeholder_id IS NOT "
                "NULL AND reading_list_id IN (SELECT id FROM lists)"));
        candidates.bindValue(QStringLiteral(":id"), sqlId(folder.id));
    }
    if (!prepared) {
        logQueryError(QStringLiteral("Unable to read the placeholders of the removed entries:"), candidates);
        return std::nullopt;
    }
    const auto action = [&]() {
        const QString failure = QStringLiteral("Unable to remove a list folder:");
        QSqlQuery remove(db);
        if (!prepareLogged(remove, QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(table), failure))
            return false;
        remove.bindValue(QStringLiteral(":id"), sqlId(folder.id));
        // A folder that is not there makes the action fail, and the transaction is rolled back.
        if (remove.exec() && remove.numRowsAffected() == 1)
            return true;
        logQueryError(failure, remove);
        return false;
    };
    return removeUnusedPlaceholdersOf(candidates, action, db);
}

// Name and query are always written together, so a caller that changes one has to pass the current
// value of the other.
bool DBHelper::updateSmartList(quint64 smartListId, const QString &name, const QString &query, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to update a smart list:");
    QSqlQuery update(db);
    if (!prepareLogged(update, QStringLiteral("UPDATE smart_list SET name = :name, query = :query WHERE id = :id"),
                       failure))
        return false;
    update.bindValue(QStringLiteral(":name"), name);
    update.bindValue(QStringLiteral(":query"), query);
    update.bindValue(QStringLiteral(":id"), sqlId(smartListId));
    if (update.exec() && update.numRowsAffected() == 1)
        return true;
    logQueryError(failure, update);
    return false;
}

bool DBHelper::renameLabel(quint64 labelId, const QString &name, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to rename a label:");
    QSqlQuery query(db);
    if (!prepareLogged(query, QStringLiteral("UPDATE label SET name = :name WHERE id = :id"), failure))
        return false;
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":id"), sqlId(labelId));
    if (!execLogged(query, failure))
        return false;
    return query.numRowsAffected() == 1;
}

// The ids should be the complete set of siblings in their new order, since positions are counted
// from 0 within this list alone.
bool DBHelper::reasignOrderToSublists(const QList<quint64> &readingListIds, QSqlDatabase &db)
{
    return reassignOrderings(QStringLiteral("UPDATE reading_list SET ordering = :ordering WHERE id = :id"),
                             QStringLiteral(":id"), readingListIds, db);
}

// Takes comic ids, not entry ids. The ordering is stored on the row that links the comic to
// default list 1, so its place in other default lists is untouched.
bool DBHelper::reasignOrderToFavorites(const QList<quint64> &comicIds, QSqlDatabase &db)
{
    return reassignOrderings(
            QStringLiteral("UPDATE comic_default_reading_list SET ordering = :ordering WHERE comic_id = "
                           ":comic_id AND default_reading_list_id = 1"),
            QStringLiteral(":comic_id"), comicIds, db);
}
