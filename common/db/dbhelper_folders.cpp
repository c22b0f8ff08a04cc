/*
 * Keeps the folder tree of a library consistent: it refreshes the child count and first cover hash
 * stored with each folder, and renames, creates, removes and restores folder rows. A refresh walks
 * the tree from the bottom up, because a folder without comics borrows the hash of a subfolder.
 * One set of prepared statements and one set of visited ids are shared by the whole walk.
 * Functions that change several rows open no transaction themselves, so a caller that needs all or
 * nothing has to hold one.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

using namespace DBHelperPrivate;

namespace {

// What the children information of a folder is computed from and compared
// with: a refresh reads these few columns, not whole records, because after
// an update that changed nothing every folder of the library is visited.
struct FolderChildrenSummary
{
    quint64 id = 0;
    // Needed only to sort a folder among its siblings.
    QString name;
    // This count and the hash below start as the stored values and are overwritten with the
    // computed ones, which the parent folder then reads.
    int numChildren = 0;
    QString firstChildHash;
};

// The two statements of a refresh, prepared once for the whole walk.
class ChildrenStatements
{
public:
    explicit ChildrenStatements(const QSqlDatabase &db)
        : m_folders(db)
        , m_comics(db)
        , m_update(db)
    {
        m_folders.setForwardOnly(true);
        // Leaving out id 1 keeps the root row from being listed as a child, even if its parentId
        // points to itself.
        m_folders.prepare(QStringLiteral("SELECT id, name, numChildren, firstChildHash FROM folder "
                                         "WHERE parentId = :parentId AND id <> 1"));
        m_comics.setForwardOnly(true);
        m_comics.prepare(
                QStringLiteral("SELECT c.fileName, ci.hash FROM comic c "
                               "INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId"));
        m_update.prepare(QStringLiteral(
                "UPDATE folder SET numChildren = :numChildren, firstChildHash = :firstChildHash WHERE id = :id "));
    }

    // Subfolders in the order the folder shows them (natural, stable).
    QList<FolderChildrenSummary> subfolders(quint64 folderId)
    {
        QList<FolderChildrenSummary> folders;
        m_folders.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
        if (!execLogged(m_folders, QStringLiteral("Unable to read the subfolders of a folder:")))
            return folders;
        // The rows are all copied before returning, because the walk runs this same statement
        // again for each subfolder. A result still open at that point would be lost.
        while (m_folders.next()) {
            folders.append({ m_folders.value(0).toULongLong(), m_folders.value(1).toString(),
                             m_folders.value(2).toInt(), m_folders.value(3).toString() });
        }
        m_folders.finish();
        // The order decides which subfolder lends its hash to a parent without comics. With a
        // stable sort, names that compare equal stay in row order.
        std::stable_sort(folders.begin(), folders.end(),
                         [](const FolderChildrenSummary &a, const FolderChildrenSummary &b) {
                             return naturalCompare(a.name, b.name) < 0;
                         });
        return folders;
    }

    // The number of comics of the folder and the hash of the one it shows
    // first (the first in row order among names that compare equal).
    std::pair<int, QString> comics(quint64 folderId)
    {
        int count = 0;
        QString firstName;
        QString firstHash;
        m_comics.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
        if (!execLogged(m_comics, QStringLiteral("Unable to read the comics of a folder:")))
            return { 0, QString() };
        while (m_comics.next()) {
            QString name = m_comics.value(0).toString();
            // The first row is taken without a comparison, since firstName is still empty. After
            // that only a strictly smaller name wins, so the earlier of two equal names stays.
            // Rows b, a, c give a count of 3 and the hash of a.
            if (count == 0 || QString::localeAwareCompare(name, firstName) < 0) {
                firstName = std::move(name);
                firstHash = m_comics.value(1).toString();
            }
            ++count;
        }
        m_comics.finish();
        return { count, firstHash };
    }

    // A failed write is logged and not reported to the caller, so the walk goes on with the other
    // folders.
    void store(quint64 folderId, int numChildren, const QString &firstChildHash)
    {
        m_update.bindValue(QStringLiteral(":numChildren"), numChildren);
        m_update.bindValue(QStringLiteral(":firstChildHash"), firstChildHash);
        m_update.bindValue(QStringLiteral(":id"), sqlId(folderId));
        execLogged(m_update, QStringLiteral("Unable to store the children information of a folder:"));
    }

private:
    // All three statements are reused at every depth of the recursion, so each result has to be
    // read and finished before the next folder is visited.
    QSqlQuery m_folders;
    QSqlQuery m_comics;
    QSqlQuery m_update;
};

// Refreshes the folder and everything below it; only folders whose children
// information changed are written. A folder met a second time (parent links
// that loop in a damaged database) keeps what is stored and is not descended
// into again.
void refreshSubtree(FolderChildrenSummary &folder, ChildrenStatements &statements, QSet<quint64> &visited)
{
    if (visited.contains(folder.id))
        return;
    // Marked before the recursion starts, so a loop that leads back to this folder stops at the
    // check above.
    visited.insert(folder.id);

    // The subfolders are refreshed in place through references, so once the loop is done this list
    // holds their new hashes and not the ones read from the database.
    QList<FolderChildrenSummary> subfolders = statements.subfolders(folder.id);
    const auto [comicCount, firstComicHash] = statements.comics(folder.id);
    for (FolderChildrenSummary &subfolder : subfolders)
        refreshSubtree(subfolder, statements, visited);

    QString firstChildHash = firstComicHash;
    // Decided by the number of comics, not by the hash: a folder that has comics keeps the hash of
    // its first one. A folder with no comics and subfolder hashes of "", "h7" and "h9" takes "h7".
    if (comicCount == 0) {
        for (const FolderChildrenSummary &subfolder : std::as_const(subfolders)) {
            if (!subfolder.firstChildHash.isEmpty()) {
                firstChildHash = subfolder.firstChildHash;
                break;
            }
        }
    }
    // Only direct children count: 2 comics and 3 subfolders give 5, whatever lies deeper.
    const int numChildren = static_cast<int>(comicCount + subfolders.size());
    // A NULL column reads as 0 or as a null string, and a null string equals an empty one in Qt,
    // so a folder that was never filled and has no children is not written.
    if (numChildren == folder.numChildren && firstChildHash == folder.firstChildHash)
        return;
    // The summary is updated along with the row, because the caller reads the results from it.
    folder.numChildren = numChildren;
    folder.firstChildHash = firstChildHash;
    statements.store(folder.id, numChildren, firstChildHash);
}

// The columns of the folder table as the database has them.
QSet<QString> folderTableColumns(const QSqlDatabase &db)
{
    // If the table cannot be described, the record is empty and so is the set, and a check against
    // it then refuses every column name.
    QSet<QString> names;
    const QSqlRecord record = db.record(QStringLiteral("folder"));
    for (int i = 0; i < record.count(); ++i)
        names.insert(record.fieldName(i));
    return names;
}

} // namespace

bool DBHelper::update(const Folder &folder, const QSqlDatabase &db)
{
    // Built once and reused by later calls. bindFolderValues has to bind a value for each column
    // that assignmentList puts here; the id is not part of that and is bound separately.
    static const QString statement = QStringLiteral("UPDATE folder SET ") + assignmentList(folderColumns())
            + QStringLiteral(" WHERE id = :id");
    QSqlQuery query(db);
    if (!prepareLogged(query, statement, QStringLiteral("Unable to update a folder:")))
        return false;
    bindFolderValues(folder, query);
    query.bindValue(QStringLiteral(":id"), sqlId(folder.id));
    // Success means that the statement ran. An id that matches no row also returns true.
    if (query.exec())
        return true;
    logQueryError(QStringLiteral("Unable to update a folder:"), query);
    return false;
}

Folder DBHelper::updateChildrenInfo(quint64 folderId, const QSqlDatabase &db)
{
    // A folder that cannot be loaded is replaced by a default one carrying the requested id, so
    // the returned folder has that id in either case.
    Folder folder = loadFolder(folderId, db).value_or(Folder());
    folder.id = folderId;
    FolderChildrenSummary summary { folderId, folder.name, folder.numChildren, folder.firstChildHash };
    ChildrenStatements statements(db);
    QSet<quint64> visited;
    refreshSubtree(summary, statements, visited);
    // The walk works on the summary, so its results have to be copied back into the folder that is
    // returned.
    folder.numChildren = summary.numChildren;
    folder.firstChildHash = summary.firstChildHash;
    return folder;
}

// Refreshes everything below the root, but not the stored values of the root row itself. Returns
// false only if the top-level folders cannot be read.
bool DBHelper::updateChildrenInfo(const QSqlDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    QList<FolderChildrenSummary> topLevel;
    {
        // The block destroys this query before the walk starts writing to the same table.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT id, name, numChildren, firstChildHash FROM folder f "
                                       "WHERE f.parentId = 1 AND f.id <> 1"))) {
            logQueryError(QStringLiteral("Unable to read the top-level folders:"), query);
            return false;
        }
        while (query.next()) {
            topLevel.append({ query.value(0).toULongLong(), query.value(1).toString(), query.value(2).toInt(),
                              query.value(3).toString() });
        }
    }
    ChildrenStatements statements(db);
    // Shared by all top-level folders, so a folder reachable from two of them is still processed
    // once.
    QSet<quint64> visited;
    for (FolderChildrenSummary &folder : topLevel)
        refreshSubtree(folder, statements, visited);
    QLOG_DEBUG().noquote() << QStringLiteral("updateChildrenInfo took %1ms").arg(timer.elapsed());
    return true;
}

// Climbs to the highest ancestor below the root and refreshes its whole subtree, which includes
// the given folder. For a folder 5 inside 4 inside 3, where 3 lies directly under the root, the
// climb ends at 3 and the refresh covers 3, 4 and 5. For a folder directly under the root nothing
// is done.
void DBHelper::updateParentsChildrenInfo(const Folder &folder, const QSqlDatabase &db)
{
    if (folder.parentId == rootFolderId)
        return;
    // Ends at the top-level ancestor, at the last folder that could be loaded,
    // or where parent links come back to a folder already passed.
    quint64 endId = folder.id;
    QSet<quint64> visited { folder.id };
    std::optional<Folder> current = loadFolder(folder.parentId, db);
    while (current) {
        endId = current->id;
        visited.insert(current->id);
        if (current->parentId == rootFolderId || visited.contains(current->parentId))
            break;
        current = loadFolder(current->parentId, db);
    }
    updateChildrenInfo(endId, db);
}

// Renames one folder row and rewrites the path of everything below it, in up to three updates. If
// a later one fails, the earlier ones stay in effect until the caller rolls back. On failure
// errorText, if given, receives a message; it is cleared at the start.
bool DBHelper::renameFolder(quint64 folderId, const QString &newName, const QString &oldPath, const QString &newPath,
                            const QSqlDatabase &db, QString *errorText)
{
    if (errorText)
        errorText->clear();
    QSqlQuery rename(db);
    // The error of a statement that did not prepare is the one to tell.
    bool ran = rename.prepare(
            QStringLiteral("UPDATE folder SET name = :name, path = :newPath WHERE id = :id AND path = :oldPath"));
    if (ran) {
        rename.bindValue(QStringLiteral(":name"), newName);
        rename.bindValue(QStringLiteral(":newPath"), newPath);
        rename.bindValue(QStringLiteral(":id"), sqlId(folderId));
        rename.bindValue(QStringLiteral(":oldPath"), oldPath);
        ran = rename.exec();
    }
    // The statement also compares the old path, so no affected row means that the folder is gone
    // or no longer where the caller believes it is. Nothing below it is touched then.
    if (ran && rename.numRowsAffected() == 1) {
        for (const QString &table : { QStringLiteral("folder"), QStringLiteral("comic") }) {
            QSqlQuery below(db);
            // Replaces the leading part of the path. From "/a/b" to "/a/c", the row "/a/b/x.cbz"
            // keeps "/x.cbz" from position 5 on and becomes "/a/c/x.cbz". Comparing one character
            // more, the slash, leaves a sibling such as "/a/bc" alone. Unlike LIKE, substr gives
            // no special meaning to % or _ in a folder name.
            bool moved = below.prepare(QStringLiteral("UPDATE %1 SET path = :newPath || substr(path, "
                                                      "length(:oldPath) + 1) WHERE substr(path, 1, "
                                                      "length(:oldPath) + 1) = :oldPath || '/'")
                                               .arg(table));
            if (moved) {
                below.bindValue(QStringLiteral(":newPath"), newPath);
                below.bindValue(QStringLiteral(":oldPath"), oldPath);
                moved = below.exec();
            }
            if (!moved) {
                if (errorText)
                    *errorText = below.lastError().text();
                return false;
            }
        }
        return true;
    }
    if (!ran && errorText)
        *errorText = rename.lastError().text();
    // Reached with an empty text when the update ran but matched no row, as there is no database
    // error to show in that case.
    if (errorText && errorText->isEmpty())
        *errorText = QCoreApplication::translate("DBHelper",
                                                 "The folder entry could not be found in the library database.");
    return false;
}

bool DBHelper::moveComicRow(quint64 comicId, quint64 newParentId, const QString &newFileName, const QString &newPath,
                            const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.prepare(
            QStringLiteral("UPDATE comic SET parentId = :parentId, fileName = :fileName, path = :path WHERE id = :id"));
    query.bindValue(QStringLiteral(":parentId"), sqlId(newParentId));
    query.bindValue(QStringLiteral(":fileName"), newFileName);
    query.bindValue(QStringLiteral(":path"), newPath);
    query.bindValue(QStringLiteral(":id"), sqlId(comicId));
    // Requires exactly one changed row, so an unknown comic id is reported as a failure too.
    return query.exec() && query.numRowsAffected() == 1;
}

// Returns the id of the last folder on the path, creating the ones that are missing, or 0 if one
// cannot be created. With "/a" present, "/a/b/c" adds "/a/b" and then "/a/b/c", and createdIds
// receives their ids parent first. After a failure it still holds those created before it.
quint64 DBHelper::ensureFolderPath(const QString &relativePath, const QSqlDatabase &db, QList<quint64> *createdIds)
{
    // Empty parts are skipped, so leading, trailing and doubled slashes make no difference, and an
    // empty path yields the root id.
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    quint64 parentId = rootFolderId;
    // A new folder takes the type of its nearest existing ancestor, starting with that of the
    // root.
    Tessary::FileType kind = loadFolder(rootFolderId, db).value_or(Folder()).type;
    QString runningPath;
    for (const QString &part : parts) {
        runningPath += QLatin1Char('/') + part;
        if (const std::optional<Folder> existing = loadFolderByName(part, parentId, db)) {
            parentId = existing->id;
            kind = existing->type;
            continue;
        }
        Folder folder;
        folder.parentId = parentId;
        folder.name = part;
        folder.path = runningPath;
        folder.type = kind;
        folder.finished = false;
        folder.completed = true;
        const quint64 created = insert(folder, db);
        // Going on would hang the rest of the path from no folder at all.
        if (created == 0)
            return 0;
        parentId = created;
        if (createdIds)
            createdIds->append(created);
    }
    return parentId;
}

// Sets each folder's added time to the earliest one among the comics directly inside it: times 200
// and 100 give 100. Comics in subfolders do not count. Without a value to take, MIN yields NULL
// and COALESCE keeps the time already stored.
bool DBHelper::syncFolderAddedFromContents(const QList<quint64> &folderIds, const QSqlDatabase &db)
{
    bool allStored = true;
    QSqlQuery query(db);
    // If the statement cannot be prepared, the call succeeds only when there was nothing to do.
    if (!prepareLogged(query,
                       QStringLiteral("UPDATE folder SET added = COALESCE((SELECT MIN(ci.added) FROM comic c INNER "
                                      "JOIN comic_info ci ON c.comicInfoId = ci.id WHERE c.parentId = folder.id), "
                                      "added) WHERE id = :id"),
                       QStringLiteral("syncFolderAddedFromContents: update failed:")))
        return folderIds.isEmpty();
    for (const quint64 folderId : folderIds) {
        query.bindValue(QStringLiteral(":id"), sqlId(folderId));
        if (!query.exec()) {
            QLOG_ERROR().noquote() << "syncFolderAddedFromContents: update failed for folder" << folderId
                                   << query.lastError().text();
            allStored = false;
        }
    }
    return allStored;
}

// Paths are handled in the given order, and a folder that still has a subfolder is not empty. To
// remove a whole chain, "/a/b" has to come before "/a". A path that is missing or not empty is
// skipped without counting as a failure.
bool DBHelper::removeEmptyFolderPaths(const QStringList &paths, const QSqlDatabase &db, QList<QVariantMap> *deletedRows)
{
    bool allDone = true;
    QSqlQuery select(db);
    QSqlQuery remove(db);
    if (!prepareLogged(select,
                       QStringLiteral("SELECT * FROM folder WHERE path = :path AND id <> 1 AND NOT EXISTS (SELECT 1 "
                                      "FROM comic WHERE comic.parentId = folder.id) AND NOT EXISTS (SELECT 1 FROM "
                                      "folder AS child WHERE child.parentId = folder.id)"),
                       QStringLiteral("removeEmptyFolderPaths: select failed:"))
        || !prepareLogged(remove, QStringLiteral("DELETE FROM folder WHERE id = :id"),
                          QStringLiteral("removeEmptyFolderPaths: delete failed:")))
        return paths.isEmpty();
    for (const QString &path : paths) {
        select.bindValue(QStringLiteral(":path"), path);
        if (!select.exec()) {
            QLOG_ERROR().noquote() << "removeEmptyFolderPaths: select failed for" << path << select.lastError().text();
            allDone = false;
            continue;
        }
        if (!select.next())
            continue;
        // The complete row is saved before the delete, as it could not be read afterwards. It
        // joins deletedRows only once the delete has succeeded, in a form that restoreFolderRows
        // accepts.
        QVariantMap row;
        const QSqlRecord record = select.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        // Ends the read on the folder table before a row is deleted from it.
        select.finish();

        remove.bindValue(QStringLiteral(":id"), row.value(QStringLiteral("id")));
        if (!remove.exec()) {
            QLOG_ERROR().noquote() << "removeEmptyFolderPaths: delete failed for" << path << remove.lastError().text();
            allDone = false;
            continue;
        }
        if (deletedRows)
            deletedRows->append(row);
    }
    return allDone;
}

bool DBHelper::removeEmptyFolderRows(const QList<quint64> &folderIds, const QSqlDatabase &db)
{
    bool allDone = true;
    QSqlQuery query(db);
    // The test for emptiness is part of the DELETE itself, so nothing can be added between check
    // and removal. A folder that is not empty stays and the result is still true. Here too,
    // children have to be listed before their parents.
    if (!prepareLogged(query,
                       QStringLiteral("DELETE FROM folder WHERE id = :id AND id <> 1 AND NOT EXISTS (SELECT 1 FROM "
                                      "comic WHERE comic.parentId = folder.id) AND NOT EXISTS (SELECT 1 FROM folder "
                                      "AS child WHERE child.parentId = folder.id)"),
                       QStringLiteral("removeEmptyFolderRows: delete failed:")))
        return folderIds.isEmpty();
    for (const quint64 folderId : folderIds) {
        query.bindValue(QStringLiteral(":id"), sqlId(folderId));
        if (!query.exec()) {
            QLOG_ERROR().noquote() << "removeEmptyFolderRows: delete failed for folder" << folderId
                                   << query.lastError().text();
            allDone = false;
        }
    }
    return allDone;
}

bool DBHelper::restoreFolderRows(const QList<QVariantMap> &rows, const QSqlDatabase &db)
{
    QList<QVariantMap> sorted = rows;
    // The number of slashes is the depth, so "/a" with one is inserted before "/a/b" with two, and
    // a parent row exists before its children refer to it.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("path")).toString().count(QLatin1Char('/'))
                < b.value(QStringLiteral("path")).toString().count(QLatin1Char('/'));
    });

    // The rows come from the organizer's run record on disk: only the folder
    // table's own column names may reach the statement text.
    const QSet<QString> knownColumns = folderTableColumns(db);
    bool allInserted = true;
    for (const QVariantMap &row : std::as_const(sorted)) {
        bool isNumber = false;
        const quint64 id = row.value(QStringLiteral("id")).toULongLong(&isNumber);
        // A row without a usable id is passed over and does not change the result.
        if (!isNumber || id == 0)
            continue;
        const QString path = row.value(QStringLiteral("path")).toString();

        // Both lists are filled in the same pass, so the column and the placeholder at each
        // position belong together. The saved id is among them, so parent links that use it work
        // again.
        QStringList columns;
        QStringList bindNames;
        bool columnsKnown = true;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (!knownColumns.contains(it.key())) {
                columnsKnown = false;
                break;
            }
            columns.append(it.key());
            bindNames.append(QLatin1Char(':') + it.key());
        }
        if (!columnsKnown) {
            QLOG_ERROR().noquote() << "restoreFolderRows: insert failed for" << path
                                   << "the saved row names a column the folder table does not have";
            allInserted = false;
            continue;
        }

        // Prepared anew for each row, because saved rows may differ in their columns. With OR
        // IGNORE, a row that is already present stays as it is and counts as restored.
        QSqlQuery insert(db);
        bool inserted = insert.prepare(
                QStringLiteral("INSERT OR IGNORE INTO folder (%1) VALUES (%2)")
                        .arg(columns.join(QStringLiteral(", ")), bindNames.join(QStringLiteral(", "))));
        if (inserted) {
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                insert.bindValue(QLatin1Char(':') + it.key(), it.value());
            inserted = insert.exec();
        }
        if (!inserted) {
            QLOG_ERROR().noquote() << "restoreFolderRows: insert failed for" << path << insert.lastError().text();
            allInserted = false;
        }
    }
    return allInserted;
}
