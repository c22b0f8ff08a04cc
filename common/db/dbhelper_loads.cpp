/*
 * Reads folders, comics, comic information and placeholders from a library database into value
 * objects, and writes read, type, finished and completed marks back. The functions work on the
 * caller's connection and share nothing but statement texts built once. A typical load runs its
 * select, resolves column names to positions once and reads rows by position, so the select list
 * and the lookup must use the same alias and column list. getFoldersFromParent and the comic
 * listings answer a failed query with an empty list, getFoldersFromParentSorted and the optional
 * single-row loads with no value. No transaction is opened here, so grouping several writes is up
 * to the caller.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/comicbyidloader.h"
#include "db/databasefailurelog.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

using namespace DBHelperPrivate;

namespace {

const QString &folderSelectList()
{
    // Built on the first call and kept, so the returned reference stays valid. The alias "f" has
    // to match the FROM clause of the statements that use this list and the alias given to
    // resolveColumnPositions.
    static const QString list = selectColumns(QStringLiteral("f"), folderColumns());
    return list;
}

// The inner join leaves out a comic whose comicInfoId matches no comic_info row, so such a comic
// is not listed at all.
const QString &comicsOfFolderStatement()
{
    static const QString text
            = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(
                      " FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId");
    return text;
}

// The statement has no ORDER BY, so the row order is SQLite's own and the callers sort where they
// need to. The answer of runNoted is dropped on purpose of the contract above it: a failed query
// has no rows, and the folder reads as empty.
QList<ComicDB> loadComicsOfFolder(quint64 parentId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    runNoted(query, comicsOfFolderStatement(), { { QStringLiteral(":parentId"), sqlId(parentId) } }, db);
    return DBHelper::readComicsOfQuery(query);
}

// The statement must use both valueName and ":id". True means that it ran, not that a row changed:
// an id that matches nothing also answers true. In the log failureText stands directly before the
// id, which is why the texts end with the kind of row.
bool runFlagUpdate(const QString &statement, quint64 id, const QString &valueName, const QVariant &value,
                   const QSqlDatabase &db, const char *failureText)
{
    QSqlQuery query(db);
    // The error of a statement that did not prepare is the one to tell.
    if (query.prepare(statement)) {
        query.bindValue(valueName, value);
        query.bindValue(QStringLiteral(":id"), sqlId(id));
        if (query.exec())
            return true;
    }
    QLOG_ERROR().noquote() << failureText << id << ":" << query.lastError().text();
    return false;
}

// Writes the type to the folder, then to the comics directly in it, then walks its subfolders
// depth first. The whole walk shares visited, so a folder reached a second time is skipped and
// counts as a success. A failed step makes the answer false but does not stop the rest, and rows
// already written stay unless the caller rolls them back.
bool updateFolderTypeOfSubtree(quint64 folderId, const QSqlDatabase &db, Tessary::FileType type, QSet<quint64> &visited)
{
    // A damaged tree whose parent links loop would otherwise never end.
    if (visited.contains(folderId))
        return true;
    visited.insert(folderId);

    bool ok = true;
    const int typeValue = static_cast<int>(type);
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE folder SET type = :type WHERE id = :id"));
        query.bindValue(QStringLiteral(":type"), typeValue);
        query.bindValue(QStringLiteral(":id"), sqlId(folderId));
        ok = query.exec() && ok;
    }
    {
        QSqlQuery query(db);
        // The type of a comic is kept in comic_info, so the update goes through the join, and
        // another comic that points to the same comic_info row changes with it.
        query.prepare(
                QStringLiteral("UPDATE comic_info SET type = :type WHERE id IN (SELECT ci.id FROM comic c "
                               "INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId)"));
        query.bindValue(QStringLiteral(":type"), typeValue);
        query.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
        // exec() stands to the left of && so that the comics are updated even when the folder's
        // own update failed. With the operands swapped, a false ok would skip the call.
        ok = query.exec() && ok;
    }
    // The child ids are collected first and the query ends with its block, so a deep tree does not
    // hold one open select per level while the updates below it run.
    QList<quint64> children;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Folder 1 is never taken as a child, even when its own parentId matches the folder asked
        // for.
        query.prepare(QStringLiteral("SELECT id FROM folder WHERE parentId = :parentId AND id <> 1"));
        query.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
        if (query.exec()) {
            while (query.next())
                children.append(query.value(0).toULongLong());
        } else {
            ok = false;
        }
    }
    // The recursive call also stands first, so the remaining subfolders are still visited after
    // one of them failed.
    for (quint64 child : std::as_const(children))
        ok = updateFolderTypeOfSubtree(child, db, type, visited) && ok;
    return ok;
}

} // namespace

// Without sorted the folders come in the order SQLite gives, which no clause fixes. A failed query
// is noted by runNoted and gives an empty list, which the caller cannot tell from a folder without
// subfolders.
QList<Folder> DBHelper::getFoldersFromParent(quint64 parentId, const QSqlDatabase &db, bool sorted)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    runNoted(query,
             QStringLiteral("SELECT ") + folderSelectList()
                     + QStringLiteral(" FROM folder f WHERE f.parentId = :parentId and f.id <> 1"),
             { { QStringLiteral(":parentId"), sqlId(parentId) } }, db);

    QList<Folder> folders;
    // The positions come from the record of the executed query, before the first row is fetched,
    // and serve for all rows, so names are not looked up again per folder.
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
    while (query.next())
        folders.append(readFolder(query, positions));
    if (sorted) {
        // Stable, so folders whose names compare equal stay in row order.
        std::stable_sort(folders.begin(), folders.end(),
                         [](const Folder &a, const Folder &b) { return naturalCompare(a.name, b.name) < 0; });
    }
    return folders;
}

// Differs from getFoldersFromParent in that a failed query answers nullopt, so a caller can tell
// it from a folder that has no subfolders.
std::optional<QList<Folder>> DBHelper::getFoldersFromParentSorted(quint64 parentId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + folderSelectList()
                  + QStringLiteral(" FROM folder f WHERE f.parentId = :parentId AND f.id <> 1 ORDER BY f.name"));
    query.bindValue(QStringLiteral(":parentId"), sqlId(parentId));
    if (!query.exec())
        return std::nullopt;

    QList<Folder> folders;
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
    while (query.next())
        folders.append(readFolder(query, positions));
    // Text order would put "Vol 10" before "Vol 2"; the natural comparison puts 2 first. As the
    // sort is stable, names it holds equal keep the order that ORDER BY f.name gave them.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Folder &a, const Folder &b) { return naturalCompare(a.name, b.name) < 0; });
    return folders;
}

// Gives the folder's comics in issue order. Comics numbered 10 and 2 and one without a number come
// out as 2, 10 and then the numberless one, which is compared by its file name.
QList<ComicDB> DBHelper::getComicsFromParent(quint64 parentId, const QSqlDatabase &db)
{
    QList<ComicDB> comics = loadComicsOfFolder(parentId, db);
    sortByKey<ComicDB, IssueOrderKey>(
            comics, [](const ComicDB &comic) { return IssueOrderKey(comic.info.number, comic.name); },
            IssueOrderKey::lessThan);
    return comics;
}

QList<ComicDB> DBHelper::getComicsFromParentAsItems(quint64 parentId, const QSqlDatabase &db, bool sorted)
{
    QList<ComicDB> comics = loadComicsOfFolder(parentId, db);
    // This order looks at the file name alone, by the rules of the current locale, and ignores
    // issue numbers, so it can differ from that of getComicsFromParent for the same folder.
    if (sorted) {
        sortByKey<ComicDB, QString>(
                comics, [](const ComicDB &comic) { return comic.name; },
                [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    }
    return comics;
}

// Expects a query that has run with the folder select list and has not been stepped yet. It takes
// the first row and ignores further ones.
std::optional<Folder> DBHelper::readFirstFolder(QSqlQuery &query)
{
    if (!query.next())
        return std::nullopt;
    const QSqlRecord record = query.record();
    return readFolderFromRecord(record, resolveColumnPositions(record, QStringLiteral("f"), folderColumns()));
}

// No value means either that no folder has this id or that the query failed; only the failure is
// noted in the log.
std::optional<Folder> DBHelper::loadFolder(quint64 folderId, const QSqlDatabase &db)
{
    static const QString statement
            = QStringLiteral("SELECT ") + folderSelectList() + QStringLiteral(" FROM folder f WHERE f.id = :id");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!runNoted(query, statement, { { QStringLiteral(":id"), sqlId(folderId) } }, db))
        return std::nullopt;
    return readFirstFolder(query);
}

// The name is looked up among the direct children of parentId only. A failed query answers like a
// name that was not found, and if several rows match, the first one returned is used.
std::optional<Folder> DBHelper::loadFolderByName(const QString &name, quint64 parentId, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ") + folderSelectList()
            + QStringLiteral(" FROM folder f WHERE f.parentId = :parentId AND f.name = :folderName");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":parentId"), sqlId(parentId));
    query.bindValue(QStringLiteral(":folderName"), name);
    if (!query.exec())
        return std::nullopt;
    return readFirstFolder(query);
}

// The caller has to look at found: for a comic that could not be loaded the result is a default
// ComicDB carrying only the id asked for.
ComicDB DBHelper::loadComic(quint64 comicId, const QSqlDatabase &db, bool &found)
{
    std::optional<ComicDB> comic = ComicByIdLoader(db).load(comicId);
    found = comic.has_value();
    if (comic)
        return *std::move(comic);
    ComicDB missing;
    missing.id = comicId;
    return missing;
}

// Answers one comic per id, in the order of the ids, whatever order the rows arrive in. For the
// ids 7, 3, 7 with no comic 3, the result is comic 7, a default comic with id 3, and comic 7
// again.
QList<ComicDB> DBHelper::getComicsByIds(const QList<quint64> &comicIds, const QSqlDatabase &db)
{
    if (comicIds.isEmpty())
        return {};

    // Ids are numbers written by us, not text from outside.
    QStringList idTexts;
    idTexts.reserve(comicIds.size());
    for (quint64 id : comicIds)
        idTexts.append(QString::number(id));

    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + comicSelectList()
                  + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.id IN (")
                  + idTexts.join(QLatin1Char(',')) + QLatin1Char(')'));
    // The outcome is not checked further: after a failure there are no rows, so the ids come back
    // as default comics.
    execLogged(query, QStringLiteral("Unable to load comics by id:"));

    QHash<quint64, ComicDB> byId;
    byId.reserve(comicIds.size());
    for (ComicDB &comic : readComicsOfQuery(query))
        byId.insert(comic.id, std::move(comic));

    QList<ComicDB> comics;
    comics.reserve(comicIds.size());
    for (quint64 id : comicIds) {
        const auto it = byId.constFind(id);
        if (it != byId.constEnd()) {
            // Copied, not moved out of the hash, because the same id may occur again later in the
            // list.
            comics.append(it.value());
        } else {
            ComicDB missing;
            missing.id = id;
            comics.append(missing);
        }
    }
    return comics;
}

// Describes a file by its name and path, with the stored information if its hash is known.
// Otherwise the information is a default one with the hash filled in and page 1 as the cover.
// Nothing is written to the database, and the comic's own id is left at its default.
ComicDB DBHelper::loadComicByHash(const QString &fileName, const QString &path, const QString &hash,
                                  const QSqlDatabase &db)
{
    ComicDB comic;
    comic.name = fileName;
    comic.path = path;
    if (std::optional<ComicInfo> stored = loadComicInfoByHash(hash, db)) {
        comic.info = std::move(*stored);
    } else {
        comic.info.hash = hash;
        comic.info.coverPage = 1;
    }
    return comic;
}

namespace {

// Reads the first row of a select with a single bound value. The statement must select the
// comic_info columns under the alias "ci". A failed query and a missing row both answer nullopt,
// and neither is logged here.
std::optional<ComicInfo> loadOneComicInfo(const QString &statement, const QString &name, const QVariant &value,
                                          const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(name, value);
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QSqlRecord record = query.record();
    return DBHelper::readComicInfoFromRecord(record,
                                             resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns()));
}

} // namespace

std::optional<ComicInfo> DBHelper::loadComicInfoByHash(const QString &hash, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("ci"), comicInfoColumns())
            + QStringLiteral(" FROM comic_info ci WHERE ci.hash = :hash");
    return loadOneComicInfo(statement, QStringLiteral(":hash"), hash, db);
}

std::optional<ComicInfo> DBHelper::loadComicInfo(quint64 comicInfoId, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("ci"), comicInfoColumns())
            + QStringLiteral(" FROM comic_info ci WHERE ci.id = :id");
    return loadOneComicInfo(statement, QStringLiteral(":id"), comicInfoId, db);
}

// A placeholder that does not exist and a query that fails both answer nullopt.
std::optional<Placeholder> DBHelper::loadPlaceholder(quint64 placeholderId, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ")
            + selectColumns(QStringLiteral("p"), placeholderColumns())
            + QStringLiteral(" FROM placeholder p WHERE p.id = :id");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":id"), sqlId(placeholderId));
    if (!query.exec())
        return std::nullopt;
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("p"), placeholderColumns());
    if (!query.next())
        return std::nullopt;
    return readPlaceholder(query, positions);
}

namespace {

// The four values of a read or unread mark, exactly, on the comic_info rows
// the condition (with ":id") selects.
QSqlQuery runReadMark(const QString &condition, quint64 id, bool read, const QSqlDatabase &db, bool *ok)
{
    // The query is handed back so that the callers can read its error or its count of changed
    // rows. Marking as read touches only the read column and keeps the reading position; marking
    // as unread also sets the page back to 1 and clears the opened flag and time.
    QSqlQuery query(db);
    // A statement that did not prepare keeps its own error for the caller.
    *ok = query.prepare((read ? QStringLiteral("UPDATE comic_info SET read = 1 WHERE ")
                              : QStringLiteral("UPDATE comic_info SET read = 0, currentPage = 1, hasBeenOpened = 0, "
                                               "lastTimeOpened = NULL WHERE "))
                        + condition);
    if (*ok) {
        query.bindValue(QStringLiteral(":id"), sqlId(id));
        *ok = query.exec();
    }
    return query;
}

} // namespace

// Reaches the comic_info row through the comic, so comics that share the row are marked together.
// An id without a comic changes no row and still answers true, unlike in setComicInfoRead.
bool DBHelper::setComicRead(quint64 comicId, bool read, const QSqlDatabase &db)
{
    bool ok = false;
    const QSqlQuery query = runReadMark(QStringLiteral("id = (SELECT comicInfoId FROM comic WHERE id = :id)"), comicId,
                                        read, db, &ok);
    if (ok)
        return true;
    QLOG_ERROR().noquote() << "setComicRead failed for comic" << comicId << ":" << query.lastError().text();
    return false;
}

bool DBHelper::setComicInfoRead(quint64 comicInfoId, bool read, const QSqlDatabase &db)
{
    bool ok = false;
    const QSqlQuery query = runReadMark(QStringLiteral("id = :id"), comicInfoId, read, db, &ok);
    if (!ok) {
        QLOG_ERROR().noquote() << "setComicInfoRead failed for comic information" << comicInfoId << ":"
                               << query.lastError().text();
        return false;
    }
    // The update by id can match one row at most, so another count means that no such comic
    // information exists, which is reported as a failure here.
    if (query.numRowsAffected() != 1) {
        QLOG_WARN().noquote() << "setComicInfoRead: no comic information" << comicInfoId;
        return false;
    }
    return true;
}

// Changes this comic's comic_info row only; updateFolderTypeRecursively is the one that covers a
// whole folder tree.
bool DBHelper::setComicType(quint64 comicId, Tessary::FileType type, const QSqlDatabase &db)
{
    return runFlagUpdate(QStringLiteral("UPDATE comic_info SET type = :type WHERE id = "
                                        "(SELECT comicInfoId FROM comic WHERE id = :id)"),
                         comicId, QStringLiteral(":type"), static_cast<int>(type), db, "setComicType failed for comic");
}

// Sets the mark on this folder alone, stored as 1 or 0; its subfolders and comics are not touched.
bool DBHelper::setFolderFinished(quint64 folderId, bool finished, const QSqlDatabase &db)
{
    return runFlagUpdate(QStringLiteral("UPDATE folder SET finished = :finished WHERE id = :id"), folderId,
                         QStringLiteral(":finished"), finished ? 1 : 0, db, "setFolderFinished failed for folder");
}

bool DBHelper::setFolderCompleted(quint64 folderId, bool completed, const QSqlDatabase &db)
{
    return runFlagUpdate(QStringLiteral("UPDATE folder SET completed = :completed WHERE id = :id"), folderId,
                         QStringLiteral(":completed"), completed ? 1 : 0, db, "setFolderCompleted failed for folder");
}

// Starts each walk with an empty visited set. On false, part of the tree may already carry the new
// type.
bool DBHelper::updateFolderTypeRecursively(quint64 folderId, const QSqlDatabase &db, Tessary::FileType type)
{
    QSet<quint64> visited;
    return updateFolderTypeOfSubtree(folderId, db, type, visited);
}
