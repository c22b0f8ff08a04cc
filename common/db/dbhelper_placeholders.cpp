/*
 * Creates placeholders, ties them to folders and reading lists, and removes those no longer used,
 * alongside moving lists between folders and deleting folder and comic rows. Inserting takes two
 * steps: the placeholder row comes first, then a link row that carries its new id. Functions that
 * answer a list of cover keys leave the cover files alone and only tell the caller which keys were
 * not taken or are no longer named. moveListToFolder opens its own transaction; the insert
 * functions open none, so a failure halfway leaves earlier rows in place unless the caller rolls
 * back.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/placeholderinserter.h"
#include "log/logger.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace DBHelperPrivate;

namespace {

// Inserts each placeholder and runs the prepared second statement for it with
// ":placeholder_id" bound to the new row; the container id is bound already.
bool insertPlaceholdersWith(const QList<Placeholder> &placeholders, QSqlQuery &second, const QString &secondFailure,
                            const QSqlDatabase &db)
{
    // One inserter serves the whole list. The first failure ends the loop, and the placeholders
    // inserted before it are not taken back here.
    PlaceholderInserter insert(db);
    for (const Placeholder &placeholder : placeholders) {
        const std::optional<quint64> placeholderId = insert.insert(placeholder);
        if (!placeholderId)
            return false;
        // Only this value changes between runs; the container id bound by the caller stays bound
        // from one exec() to the next.
        second.bindValue(QStringLiteral(":placeholder_id"), qlonglong(*placeholderId));
        if (!second.exec()) {
            logQueryError(secondFailure, second);
            return false;
        }
    }
    return true;
}

// Joins the ids as plain digits, such as "4,9", to go straight into an IN list. An empty list
// gives an empty text, so callers deal with that case first.
QString decimalList(const QList<PlaceholderId> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const PlaceholderId id : ids)
        texts.append(QString::number(id.value));
    return texts.join(QLatin1Char(','));
}

} // namespace

// With OR IGNORE, a pair that the table's uniqueness rule refuses is skipped and still answers
// true, so a placeholder can be placed in the same folder again. placeholdersForComicVineIssues
// relies on this for the placeholders it reuses.
bool DBHelper::placePlaceholderInFolder(qulonglong placeholderId, qulonglong folderId, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to place a placeholder in a folder:");
    QSqlQuery query(db);
    if (!prepareLogged(query,
                       QStringLiteral("INSERT OR IGNORE INTO folder_placeholder (folder_id, placeholder_id) "
                                      "VALUES (:folder_id, :placeholder_id)"),
                       failure))
        return false;
    query.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
    query.bindValue(QStringLiteral(":placeholder_id"), sqlId(placeholderId));
    return execLogged(query, failure);
}

// Uses a plain INSERT, as each link names a placeholder row created just before it and cannot be
// there already.
bool DBHelper::insertPlaceholderInFolder(const QList<Placeholder> &placeholders, qulonglong folderId,
                                         const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to place a placeholder in a folder:");
    QSqlQuery place(db);
    // If the statement does not prepare, an empty list still answers true, because there was
    // nothing to place.
    if (!prepareLogged(place,
                       QStringLiteral("INSERT INTO folder_placeholder (folder_id, placeholder_id) VALUES (:folder_id, "
                                      ":placeholder_id)"),
                       failure))
        return placeholders.isEmpty();
    place.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
    return insertPlaceholdersWith(placeholders, place, failure, db);
}

bool DBHelper::insertPlaceholderInReadingList(const QList<Placeholder> &placeholders, qulonglong readingListId,
                                              const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to append a placeholder to a reading list:");
    QSqlQuery append(db);
    // MAX without GROUP BY gives one row even for a list without entries, so the insert also works
    // there: COALESCE turns the NULL into -1 and the first entry gets 0. A list whose highest
    // ordering is 4 gets 5. The maximum is read anew on each run, so several placeholders keep the
    // order they were passed in.
    if (!prepareLogged(append,
                       QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, placeholder_id) "
                                      "SELECT :reading_list_id, COALESCE(MAX(ordering), -1) + 1, :placeholder_id FROM "
                                      "reading_list_entry WHERE reading_list_id = :reading_list_id"),
                       failure))
        return placeholders.isEmpty();
    append.bindValue(QStringLiteral(":reading_list_id"), sqlId(readingListId));
    return insertPlaceholdersWith(placeholders, append, failure, db);
}

// Takes the placeholders out of the folder and leaves it to removeUnusedPlaceholdersOf to deal
// with those that nothing uses afterwards. An empty list answers nullopt without touching the
// database.
RemovalResult DBHelper::removePlaceholdersFromFolder(const QList<PlaceholderId> &placeholderIds, FolderId folderId,
                                                     QSqlDatabase &db)
{
    if (placeholderIds.isEmpty())
        return std::nullopt;
    QSqlQuery candidates(db);
    candidates.setForwardOnly(true);
    // Prepared and bound here but not run. It has to be read before the links are deleted, since
    // afterwards the folder no longer names these placeholders. It selects only ids that really
    // are in the folder.
    if (!prepareLogged(candidates,
                       QStringLiteral("SELECT placeholder_id FROM folder_placeholder WHERE folder_id = :folder_id "
                                      "AND placeholder_id IN (%1)")
                               .arg(decimalList(placeholderIds)),
                       QStringLiteral("Unable to read the placeholders of the removed entries:")))
        return std::nullopt;
    candidates.bindValue(QStringLiteral(":folder_id"), sqlId(folderId.value));
    // Captures by reference, so it may only be called while this function is running. It answers
    // false at the first failed delete; an id that is not in the folder deletes nothing and counts
    // as done.
    const auto action = [&]() {
        const QString failure = QStringLiteral("Unable to remove placeholders from a folder:");
        QSqlQuery remove(db);
        if (!prepareLogged(remove,
                           QStringLiteral("DELETE FROM folder_placeholder WHERE folder_id = :folder_id AND "
                                          "placeholder_id = :placeholder_id"),
                           failure))
            return false;
        for (const PlaceholderId id : placeholderIds) {
            remove.bindValue(QStringLiteral(":folder_id"), sqlId(folderId.value));
            remove.bindValue(QStringLiteral(":placeholder_id"), sqlId(id.value));
            if (!execLogged(remove, failure))
                return false;
        }
        return true;
    };
    return removeUnusedPlaceholdersOf(candidates, action, db);
}

// Deletes the placeholders that meet unusedPlaceholderCondition and answers the cover keys that no
// remaining row names. Nullopt means that one of the two statements failed.
std::optional<QList<QString>> DBHelper::removeUnusedPlaceholders(const QSqlDatabase &db)
{
    // The keys are read first because they are gone once the rows are deleted. Rows without a
    // cover are left out here but are still deleted below.
    QList<QString> keys;
    {
        QSqlQuery find(db);
        find.setForwardOnly(true);
        if (!find.exec(QStringLiteral("SELECT p.coverKey FROM placeholder p WHERE p.coverKey IS NOT NULL AND ")
                       + unusedPlaceholderCondition())) {
            logQueryError(QStringLiteral("Unable to find unused placeholders:"), find);
            return std::nullopt;
        }
        while (find.next())
            keys.append(find.value(0).toString());
        // Ends the select before rows are deleted from the table it reads.
        find.finish();
    }
    QSqlQuery remove(db);
    if (!remove.exec(QStringLiteral("DELETE FROM placeholder WHERE id IN (SELECT p.id FROM placeholder p WHERE ")
                     + unusedPlaceholderCondition() + QLatin1Char(')'))) {
        logQueryError(QStringLiteral("Unable to delete unused placeholders:"), remove);
        return std::nullopt;
    }
    // Checked after the delete, so only surviving rows count. If an unused placeholder shared its
    // cover key with one still in use, the key is left out and its file is kept.
    return coverKeysNoLongerUsed(keys, db);
}

// Makes sure that each issue not yet present as a comic has a placeholder in the folder, reusing
// an existing one with the same Comic Vine id where there is one. Answers the cover keys that were
// passed in but not taken. Nullopt means a failure, after which earlier issues of the list may
// already have been written.
std::optional<QList<QString>> DBHelper::placeholdersForComicVineIssues(const QList<MissingIssue> &issues,
                                                                       qulonglong folderId, const QSqlDatabase &db)
{
    if (issues.isEmpty())
        return QList<QString>();
    QStringList bindNames;
    bindNames.reserve(issues.size());
    // A blank id refuses the whole call before anything is written. The other issues get one bind
    // name each, ":id0", ":id1" and so on, for the IN list below.
    for (qsizetype i = 0; i < issues.size(); ++i) {
        if (issues.at(i).comicVineID.trimmed().isEmpty())
            return std::nullopt;
        bindNames.append(QStringLiteral(":id%1").arg(i));
    }

    QSet<QString> inFolder;
    {
        QSqlQuery comics(db);
        comics.setForwardOnly(true);
        comics.prepare(QStringLiteral("SELECT ci.comicVineID FROM comic c INNER JOIN comic_info ci ON ci.id = "
                                      "c.comicInfoId WHERE c.parentId = :folder_id AND ci.comicVineID IS NOT NULL"));
        comics.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
        if (!comics.exec()) {
            logQueryError(QStringLiteral("Unable to find the Comic Vine ids of the comics of a folder:"), comics);
            return std::nullopt;
        }
        while (comics.next())
            inFolder.insert(comics.value(0).toString());
    }

    // What the loop needs to know of a placeholder: its row id and whether it has a cover, so that
    // an existing cover is not replaced.
    struct Reusable
    {
        quint64 id = 0;
        bool hasCover = false;
    };
    QHash<QString, Reusable> placeholders;
    {
        QSqlQuery existing(db);
        existing.setForwardOnly(true);
        existing.prepare(QStringLiteral("SELECT comicVineID, id, coverKey FROM placeholder WHERE comicVineID IN (")
                         + bindNames.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id"));
        for (qsizetype i = 0; i < issues.size(); ++i)
            existing.bindValue(bindNames.at(i), issues.at(i).comicVineID);
        if (!existing.exec()) {
            logQueryError(QStringLiteral("Unable to find the placeholders of the issues:"), existing);
            return std::nullopt;
        }
        // Several placeholders may carry the same Comic Vine id. The rows come in id order and
        // only the first is kept, so the oldest id is the one reused.
        while (existing.next()) {
            const QString comicVineId = existing.value(0).toString();
            if (!placeholders.contains(comicVineId))
                placeholders.insert(comicVineId, { existing.value(1).toULongLong(), !existing.value(2).isNull() });
        }
    }

    QList<QString> untakenKeys;
    for (const MissingIssue &issue : issues) {
        // The folder already holds the comic itself, so no placeholder is needed and its cover key
        // goes back to the caller.
        if (inFolder.contains(issue.comicVineID)) {
            if (issue.coverKey)
                untakenKeys.append(*issue.coverKey);
            continue;
        }
        auto found = placeholders.find(issue.comicVineID);
        if (found == placeholders.end()) {
            const std::optional<quint64> created = insertPlaceholder(Placeholder(), db);
            if (!created)
                return std::nullopt;
            // Remembered at once, so that a second entry with the same Comic Vine id finds this
            // row and does not create another.
            found = placeholders.insert(issue.comicVineID, { *created, false });
        }
        // Runs for reused placeholders too, so their metadata also changes in other places that
        // show the same row.
        if (!updatePlaceholderMetadata(found->id, issue.metadata, db))
            return std::nullopt;
        if (issue.coverKey) {
            // The first cover wins. If two entries share an id and bring covers A and B, a new
            // placeholder takes A, hasCover becomes true, and B is answered as not taken.
            if (found->hasCover) {
                untakenKeys.append(*issue.coverKey);
            } else {
                if (!updatePlaceholderCover(found->id, issue.coverKey, db))
                    return std::nullopt;
                found->hasCover = true;
            }
        }
        if (!placePlaceholderInFolder(found->id, folderId, db))
            return std::nullopt;
    }
    return untakenKeys;
}

// A table name cannot be bound as a value, so it is put into the text and must name a table with
// an id column. A failed query answers false, just like a missing row.
bool DBHelper::rowExists(const QString &tableName, qulonglong id, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE id = :id").arg(tableName));
    query.bindValue(QStringLiteral(":id"), sqlId(id));
    return query.exec() && query.next();
}

// Moves a reading list (kind 0) or a smart list (kind 1) to the end of a folder, or out of its
// folder when folderId is empty. The checks and the update share one transaction, so the row and
// the target folder cannot change between them.
bool DBHelper::moveListToFolder(int kind, qulonglong listId, std::optional<qulonglong> folderId, QSqlDatabase &db)
{
    QString listTable;
    QString folderTable;
    QString extraCondition;
    if (kind == 0) {
        listTable = QStringLiteral("reading_list");
        folderTable = QStringLiteral("reading_list_folder");
        // Child lists follow their parent list; only top-level lists go into folders.
        extraCondition = QStringLiteral(" AND parentId IS NULL");
    } else if (kind == 1) {
        listTable = QStringLiteral("smart_list");
        folderTable = QStringLiteral("smart_list_folder");
    } else {
        QLOG_ERROR() << "Unable to move a list to a folder: unknown list kind" << kind;
        return false;
    }

    if (!beginTransaction(db))
        return false;
    bool movable = false;
    {
        QSqlQuery exists(db);
        if (prepareLogged(exists, QStringLiteral("SELECT 1 FROM %1 WHERE id = :id%2").arg(listTable, extraCondition),
                          QStringLiteral("Unable to move a list to a folder:"))) {
            exists.bindValue(QStringLiteral(":id"), sqlId(listId));
            // The list must exist and, for kind 0, have no parent. The folder is looked up only if
            // one is given.
            movable = exists.exec() && exists.next() && (!folderId || rowExists(folderTable, *folderId, db));
            exists.finish();
        }
    }
    if (movable) {
        // The new ordering is one above the highest in the target, or 0 if it is empty: 0, 1, 2
        // gives 3. IS is used because "= NULL" matches no row, which would give 0 for each list
        // moved out of its folder. The list itself is not counted, so moving the last one to the
        // folder it is in keeps its place.
        QSqlQuery move(db);
        // The error of a statement that did not prepare is the one to tell.
        bool moved = move.prepare(QStringLiteral("UPDATE %1 SET folder_id = :folder_id, ordering = (SELECT "
                                                 "COALESCE(MAX(ordering) + 1, 0) FROM %1 WHERE folder_id IS :folder_id "
                                                 "AND id <> :id%2) WHERE id = :id")
                                          .arg(listTable, extraCondition));
        if (moved) {
            // No folder is bound as a NULL of integer type, which both the assignment and the IS
            // comparison need.
            move.bindValue(QStringLiteral(":folder_id"),
                           folderId ? QVariant::fromValue<qint64>(sqlId(*folderId))
                                    : QVariant(QMetaType::fromType<qint64>()));
            move.bindValue(QStringLiteral(":id"), sqlId(listId));
            moved = move.exec() && move.numRowsAffected() == 1;
        }
        if (moved) {
            // Releases the update statement before the commit.
            move.finish();
            return commitTransaction(db);
        }
        logQueryError(QStringLiteral("Unable to move a list to a folder:"), move);
    }
    // Reached when the list or folder was not found as well as when a statement failed. The
    // transaction is still open then and has to be ended before returning.
    if (!db.rollback())
        logDatabaseError(QStringLiteral("Unable to roll back a list move:"), db);
    return false;
}

// True means that the delete ran; an id without a folder also answers true.
bool DBHelper::removeFolder(qulonglong folderId, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to remove a folder:");
    QSqlQuery query(db);
    if (!prepareLogged(query, QStringLiteral("DELETE FROM folder WHERE id = :id"), failure))
        return false;
    query.bindValue(QStringLiteral(":id"), sqlId(folderId));
    return execLogged(query, failure);
}

// The statement names only the comic row, not the comic_info row it points to. As with
// removeFolder, an id that matches nothing still answers true.
bool DBHelper::removeComic(qulonglong comicId, const QSqlDatabase &db)
{
    const QString failure = QStringLiteral("Unable to remove a comic:");
    QSqlQuery query(db);
    if (!prepareLogged(query, QStringLiteral("DELETE FROM comic WHERE id = :id"), failure))
        return false;
    query.bindValue(QStringLiteral(":id"), sqlId(comicId));
    return execLogged(query, failure);
}
