/*
 * Reads folders, comics, labels and reading lists out of a library's database for callers that
 * know only the library id. Apart from the library name lookup, a public read opens its own
 * connection and gives back an empty result, or makes no callback, when that connection is not
 * open. Full comics are built from rows by readComicsOfQuery, which relies on the table aliases c
 * and ci in the statement. The reads over a folder tree share walkFolderTree, which settles the
 * shape of the tree first and then hands over one folder at a time.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/sqlitestatement.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

using namespace DBHelperPrivate;

// Expects a query that has been executed and not yet advanced, whose statement names the comic
// table c and the comic_info table ci. Column positions are looked up once from the record, so the
// loop does no lookup by name for each row. A query that failed to execute has no rows to step
// through and gives an empty list, which lets callers pass it on after logging the error.
QList<ComicDB> DBHelper::readComicsOfQuery(QSqlQuery &query)
{
    QList<ComicDB> comics;
    const QSqlRecord record = query.record();
    const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
    while (query.next())
        comics.append(readComic(query, comicPositions, infoPositions));
    return comics;
}

QList<Folder> DBHelper::getFolderSubfoldersFromLibrary(int libraryId, qulonglong folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    return getFoldersFromParent(folderId, library.db(), false);
}

QList<ComicDB> DBHelper::getFolderComicsFromLibrary(int libraryId, qulonglong folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    return getComicsFromParentAsItems(folderId, library.db(), false);
}

// Reads four columns for each comic instead of the full row, for callers that need just enough to
// put a folder's comics in order.
QList<ComicOrderEntry> DBHelper::getFolderComicOrderEntries(int libraryId, qulonglong folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    // The FROM and WHERE of the full read, so that SQLite walks the rows in
    // the same order: the order of comics that sort alike rests on it.
    SqliteStatement statement(library.db(),
                              QStringLiteral("SELECT c.id, c.fileName, ci.number, ci.hash FROM comic c INNER JOIN "
                                             "comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId"));
    QList<ComicOrderEntry> comics;
    if (!statement.bindValue(QStringLiteral(":parentId"), sqlId(folderId))) {
        QLOG_ERROR() << "Unable to read the comics of a folder:" << statement.errorText();
        return comics;
    }
    // A step that fails ends this loop just as the last row does, so the failure is asked for
    // afterwards. The rows read before it are still returned.
    while (statement.next())
        comics.append({ quint64(statement.integer(0)), statement.text(1), statement.value(2), statement.text(3) });
    if (statement.failed())
        QLOG_ERROR() << "Unable to read the comics of a folder:" << statement.errorText();
    return comics;
}

namespace {

// Visits the folder and every folder beneath it, depth first, each folder's
// subfolders in row order, every folder once even where a damaged database
// links folders in a loop.
void walkFolderTree(QSqlDatabase &db, quint64 folderId, const std::function<void(quint64)> &visit)
{
    // The folders of the subtree and their parents in one statement; UNION
    // ends a loop of parent links.
    QHash<quint64, QList<quint64>> children;
    {
        // The inner block ends this query before the first visit, so the visitor runs its own
        // statements with no read of the folder table still open.
        QSqlQuery tree(db);
        tree.setForwardOnly(true);
        // The starting id seeds the subtree even if no folder row has it, and each round adds the
        // folders whose parent is already in it. Leaving out id 1 keeps the root from being drawn
        // in as somebody's child. The outer select fetches the parent of each id, from which the
        // map below is built.
        tree.prepare(QStringLiteral("WITH RECURSIVE subtree(id) AS (SELECT :id UNION SELECT f.id FROM folder f "
                                    "INNER JOIN subtree s ON f.parentId = s.id WHERE f.id <> 1) "
                                    "SELECT f.id, f.parentId FROM folder f INNER JOIN subtree s ON f.id = s.id "
                                    "ORDER BY f.id"));
        tree.bindValue(QStringLiteral(":id"), sqlId(folderId));
        // If the statement fails, the map stays empty and the walk visits the starting folder
        // alone.
        if (tree.exec()) {
            while (tree.next()) {
                const quint64 id = tree.value(0).toULongLong();
                // The starting folder's own row comes back too. The root must not be filed as a
                // child; any other starting folder lands under its own parent, which is normally
                // outside the subtree and so never looked up.
                if (id != rootFolderId)
                    children[tree.value(1).toULongLong()].append(id);
            }
        }
    }

    // The statement ends on a loop of links, but the map can still hold one: if 2 and 3 are each
    // other's parent, it has 3 under 2 and 2 under 3. This set is what stops the walk from going
    // round.
    QSet<quint64> visited;
    QList<quint64> pending { folderId };
    while (!pending.isEmpty()) {
        const quint64 id = pending.takeLast();
        if (visited.contains(id))
            continue;
        visited.insert(id);
        visit(id);
        const QList<quint64> below = children.value(id);
        // The next folder is taken from the end of the list, so children go in backwards to come
        // out in row order. With 2 and 5 under 1, and 3 under 2, visiting 1 appends 5 then 2; 2 is
        // taken, appends 3, and the visits run 1, 2, 3, 5.
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            pending.append(*it);
    }
}

} // namespace

// Calls consume once for each visited folder, the starting folder first, on the caller's thread
// and with the connection open throughout. A folder without comics, or one whose statement fails,
// still gives a call with an empty list. If the library does not open there is no call at all.
void DBHelper::forEachComicsOfFolderTree(int libraryId, qulonglong folderId,
                                         const std::function<void(const QList<ComicDB> &)> &consume)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return;
    static const QString statement = QStringLiteral("SELECT ") + comicSelectList()
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = "
                             ":parentId");
    // Prepared once and run again for each folder with a new parent id, so a large tree does not
    // parse the same statement over and over.
    QSqlQuery comics(library.db());
    comics.setForwardOnly(true);
    comics.prepare(statement);
    walkFolderTree(library.db(), folderId, [&](quint64 id) {
        comics.bindValue(QStringLiteral(":parentId"), sqlId(id));
        QList<ComicDB> found;
        if (comics.exec())
            found = readComicsOfQuery(comics);
        // No read stays open while the caller writes to a slow client.
        comics.finish();
        consume(found);
    });
}

// The lighter counterpart of forEachComicsOfFolderTree: the same walk and the same one call for
// each folder, but with four columns for each comic, read by position. The order of the selected
// columns must therefore match the order of the appended fields.
void DBHelper::forEachComicListEntryOfFolderTree(int libraryId, qulonglong folderId,
                                                 const std::function<void(const QList<ComicListEntry> &)> &consume)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return;
    QSqlQuery comics(library.db());
    comics.setForwardOnly(true);
    comics.prepare(QStringLiteral("SELECT c.id, c.path, ci.read, ci.hash FROM comic c INNER JOIN comic_info ci ON "
                                  "(c.comicInfoId = ci.id) WHERE c.parentId = :parentId"));
    walkFolderTree(library.db(), folderId, [&](quint64 id) {
        comics.bindValue(QStringLiteral(":parentId"), sqlId(id));
        QList<ComicListEntry> found;
        if (comics.exec()) {
            while (comics.next()) {
                found.append({ comics.value(0).toULongLong(), comics.value(1).toString(), comics.value(2).toBool(),
                               comics.value(3).toString() });
            }
        }
        // Ends the read before the callback here as well, and keeps the prepared statement ready
        // for the next folder's id.
        comics.finish();
        consume(found);
    });
}

QList<ComicDB> DBHelper::getFolderComicsFromLibraryAsComics(int libraryId, qulonglong folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    return getComicsFromParent(folderId, library.db());
}

// Gives no value both when the library does not open and when loadComic leaves the flag unset. The
// comic object exists in either case, so the flag, not the object, decides.
std::optional<ComicDB> DBHelper::getComicInfo(int libraryId, qulonglong comicId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return std::nullopt;
    bool found = false;
    ComicDB comic = loadComic(comicId, library.db(), found);
    if (!found)
        return std::nullopt;
    return comic;
}

std::optional<Folder> DBHelper::getFolderInfo(int libraryId, qulonglong folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return std::nullopt;
    return loadFolder(folderId, library.db());
}

// Needs no database connection: the name comes from the library's entry as findLibrary returns it.
// An unknown id gives a null string.
QString DBHelper::getLibraryName(int libraryId)
{
    const std::optional<LibraryLocation> library = findLibrary(libraryId);
    return library ? library->name : QString();
}

QList<ComicDB> DBHelper::getLabelComics(int libraryId, qulonglong labelId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    QSqlQuery query(library.db());
    // Set before the statement is prepared and run, as Qt requires. The rows are read once from
    // front to back, so the driver need not keep earlier ones.
    query.setForwardOnly(true);
    query.prepare(entryComicsQuery(ListItemId::labelEntry));
    query.bindValue(QStringLiteral(":list_id"), sqlId(labelId));
    // A failure is logged and not returned: the read below then finds no rows, and the caller gets
    // the same empty list as for a label without comics.
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));
    return readComicsOfQuery(query);
}

QList<ComicDB> DBHelper::getFavorites(int libraryId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    prepareFavoritesQuery(query);
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));
    return readComicsOfQuery(query);
}

QList<ComicDB> DBHelper::getReading(int libraryId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    prepareReadingQuery(query);
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));
    return readComicsOfQuery(query);
}

// Returns only the lists without a parent, sorted by naturalCompare. The statement's own order
// matters just for names that compare equal, since each row is inserted at its sorted place as it
// is read.
QList<ReadingList> DBHelper::getReadingLists(int libraryId)
{
    static const QString statement = QStringLiteral("SELECT ")
            + selectColumns(QStringLiteral("rl"), readingListColumns())
            + QStringLiteral(" FROM reading_list rl WHERE rl.parentId IS NULL ORDER BY rl.name DESC");
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    query.prepare(statement);
    execLogged(query, QStringLiteral("Unable to load the comics of a list:"));

    QList<ReadingList> lists;
    const ColumnPositions positions
            = resolveColumnPositions(query.record(), QStringLiteral("rl"), readingListColumns());
    while (query.next()) {
        ReadingList list = readReadingList(query, positions);
        // In front of the first name that does not compare below it, so equal
        // names keep the reverse of the statement's order.
        const auto at = std::find_if(lists.cbegin(), lists.cend(), [&](const ReadingList &other) {
            // Zero counts as a match, which is what reverses equal names: if X is in the list and
            // Y compares equal to it, the search stops at X and Y goes in front.
            return naturalCompare(other.name, list.name) >= 0;
        });
        lists.insert(at - lists.cbegin(), std::move(list));
    }
    return lists;
}

// Collects the comics of the list and then those of its direct children in their ordering; deeper
// levels are not followed. A comic that several of these lists hold appears once for each entry.
// When entries is given, one entry is appended for each comic, so the two lists match index by
// index as long as the caller passes it in empty.
QList<ComicDB> DBHelper::getReadingListFullContent(int libraryId, qulonglong listId, QList<ListEntry> *entries)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};

    // The list itself comes first. If the statement for the children fails, the result is the
    // list's own comics.
    QList<qulonglong> listIds { listId };
    {
        QSqlQuery children(library.db());
        children.setForwardOnly(true);
        children.prepare(
                QStringLiteral("SELECT id FROM reading_list WHERE parentId = :parentId ORDER BY ordering ASC"));
        children.bindValue(QStringLiteral(":parentId"), sqlId(listId));
        if (children.exec()) {
            while (children.next())
                listIds.append(children.value(0).toULongLong());
        }
    }

    QList<ComicDB> comics;
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    query.prepare(entryComicsQuery(ListItemId::readingListEntry));
    for (qulonglong id : std::as_const(listIds)) {
        query.bindValue(QStringLiteral(":list_id"), sqlId(id));
        // A list whose statement fails is left out; the others still come.
        if (!query.exec())
            continue;
        if (!entries) {
            comics.append(readComicsOfQuery(query));
            continue;
        }
        // The comic and its entry come from the same row, so this loop reads both side by side;
        // readComicsOfQuery would use up the rows before the entries could be read.
        const QSqlRecord record = query.record();
        const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
        const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
        const ColumnPositions entryPositions
                = resolveColumnPositions(record, QStringLiteral("e"), entryColumns(ListItemId::readingListEntry));
        while (query.next()) {
            comics.append(readComic(query, comicPositions, infoPositions));
            entries->append(readEntry(query, entryPositions, ListItemId::readingListEntry));
        }
    }
    return comics;
}
