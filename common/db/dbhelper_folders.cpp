#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "log/logger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

using namespace DBHelperPrivate;

namespace {

// Refreshes the folder and everything below it. A folder met a second time
// (parent links that loop in a damaged database) is returned as stored and
// not descended into again.
Folder refreshSubtree(quint64 folderId, const QSqlDatabase &db, QSet<quint64> &visited)
{
    Folder folder = DBHelper::loadFolder(folderId, db).value_or(Folder());
    folder.id = folderId;
    if (visited.contains(folderId))
        return folder;
    visited.insert(folderId);

    const QList<Folder> subfolders = DBHelper::getFoldersFromParent(folderId, db, true);
    const QList<ComicDB> comics = DBHelper::getComicsFromParentAsItems(folderId, db, true);
    QList<Folder> refreshed;
    refreshed.reserve(subfolders.size());
    for (const Folder &subfolder : subfolders)
        refreshed.append(refreshSubtree(subfolder.id, db, visited));

    QString firstChildHash;
    if (!comics.isEmpty()) {
        firstChildHash = comics.first().info.hash;
    } else {
        for (const Folder &subfolder : std::as_const(refreshed)) {
            if (!subfolder.firstChildHash.isEmpty()) {
                firstChildHash = subfolder.firstChildHash;
                break;
            }
        }
    }
    const int numChildren = static_cast<int>(comics.size() + subfolders.size());
    if (numChildren == folder.numChildren && firstChildHash == folder.firstChildHash)
        return folder;

    folder.numChildren = numChildren;
    folder.firstChildHash = firstChildHash;
    QSqlQuery update(db);
    update.prepare(
        QStringLiteral("UPDATE folder SET numChildren = :numChildren, firstChildHash = :firstChildHash WHERE id = :id "));
    update.bindValue(QStringLiteral(":numChildren"), numChildren);
    update.bindValue(QStringLiteral(":firstChildHash"), firstChildHash);
    update.bindValue(QStringLiteral(":id"), sqlId(folderId));
    execLogged(update, QStringLiteral("Unable to store the children information of a folder:"));
    return folder;
}

// The columns of the folder table as the database has them.
QSet<QString> folderTableColumns(const QSqlDatabase &db)
{
    QSet<QString> names;
    const QSqlRecord record = db.record(QStringLiteral("folder"));
    for (int i = 0; i < record.count(); ++i)
        names.insert(record.fieldName(i));
    return names;
}

} // namespace

bool DBHelper::update(const Folder &folder, const QSqlDatabase &db)
{
    static const QString statement =
        QStringLiteral("UPDATE folder SET ") + assignmentList(folderColumns()) + QStringLiteral(" WHERE id = :id");
    QSqlQuery query(db);
    query.prepare(statement);
    bindFolderValues(folder, query);
    query.bindValue(QStringLiteral(":id"), sqlId(folder.id));
    if (query.exec())
        return true;
    logQueryError(QStringLiteral("Unable to update a folder:"), query);
    return false;
}

Folder DBHelper::updateChildrenInfo(quint64 folderId, const QSqlDatabase &db)
{
    QSet<quint64> visited;
    return refreshSubtree(folderId, db, visited);
}

bool DBHelper::updateChildrenInfo(const QSqlDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    QList<quint64> topLevel;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT id FROM folder f WHERE f.parentId = 1 AND f.id <> 1"))) {
            logQueryError(QStringLiteral("Unable to read the top-level folders:"), query);
            return false;
        }
        while (query.next())
            topLevel.append(query.value(0).toULongLong());
    }
    QSet<quint64> visited;
    for (const quint64 folderId : std::as_const(topLevel))
        refreshSubtree(folderId, db, visited);
    QLOG_DEBUG().noquote() << QStringLiteral("updateChildrenInfo took %1ms").arg(timer.elapsed());
    return true;
}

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

bool DBHelper::renameFolder(quint64 folderId, const QString &newName, const QString &oldPath, const QString &newPath,
                            const QSqlDatabase &db, QString *errorText)
{
    if (errorText)
        errorText->clear();
    QSqlQuery rename(db);
    rename.prepare(QStringLiteral("UPDATE folder SET name = :name, path = :newPath WHERE id = :id AND path = :oldPath"));
    rename.bindValue(QStringLiteral(":name"), newName);
    rename.bindValue(QStringLiteral(":newPath"), newPath);
    rename.bindValue(QStringLiteral(":id"), sqlId(folderId));
    rename.bindValue(QStringLiteral(":oldPath"), oldPath);
    const bool ran = rename.exec();
    if (ran && rename.numRowsAffected() == 1) {
        for (const QString &table : { QStringLiteral("folder"), QStringLiteral("comic") }) {
            QSqlQuery below(db);
            below.prepare(QStringLiteral("UPDATE %1 SET path = :newPath || substr(path, length(:oldPath) + 1) WHERE "
                                         "substr(path, 1, length(:oldPath) + 1) = :oldPath || '/'")
                                  .arg(table));
            below.bindValue(QStringLiteral(":newPath"), newPath);
            below.bindValue(QStringLiteral(":oldPath"), oldPath);
            if (!below.exec()) {
                if (errorText)
                    *errorText = below.lastError().text();
                return false;
            }
        }
        return true;
    }
    if (!ran && errorText)
        *errorText = rename.lastError().text();
    if (errorText && errorText->isEmpty())
        *errorText = QCoreApplication::translate("DBHelper", "The folder entry could not be found in the library database.");
    return false;
}

bool DBHelper::moveComicRow(quint64 comicId, quint64 newParentId, const QString &newFileName, const QString &newPath,
                            const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE comic SET parentId = :parentId, fileName = :fileName, path = :path WHERE id = :id"));
    query.bindValue(QStringLiteral(":parentId"), sqlId(newParentId));
    query.bindValue(QStringLiteral(":fileName"), newFileName);
    query.bindValue(QStringLiteral(":path"), newPath);
    query.bindValue(QStringLiteral(":id"), sqlId(comicId));
    return query.exec() && query.numRowsAffected() == 1;
}

quint64 DBHelper::ensureFolderPath(const QString &relativePath, const QSqlDatabase &db, QList<quint64> *createdIds)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    quint64 parentId = rootFolderId;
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

bool DBHelper::syncFolderAddedFromContents(const QList<quint64> &folderIds, const QSqlDatabase &db)
{
    bool allStored = true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE folder SET added = COALESCE((SELECT MIN(ci.added) FROM comic c INNER JOIN "
                                 "comic_info ci ON c.comicInfoId = ci.id WHERE c.parentId = folder.id), added) WHERE id "
                                 "= :id"));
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

bool DBHelper::removeEmptyFolderPaths(const QStringList &paths, const QSqlDatabase &db,
                                      QList<QVariantMap> *deletedRows)
{
    bool allDone = true;
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT * FROM folder WHERE path = :path AND id <> 1 AND NOT EXISTS (SELECT 1 FROM "
                                  "comic WHERE comic.parentId = folder.id) AND NOT EXISTS (SELECT 1 FROM folder AS "
                                  "child WHERE child.parentId = folder.id)"));
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM folder WHERE id = :id"));
    for (const QString &path : paths) {
        select.bindValue(QStringLiteral(":path"), path);
        if (!select.exec()) {
            QLOG_ERROR().noquote() << "removeEmptyFolderPaths: select failed for" << path << select.lastError().text();
            allDone = false;
            continue;
        }
        if (!select.next())
            continue;
        QVariantMap row;
        const QSqlRecord record = select.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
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
    query.prepare(QStringLiteral("DELETE FROM folder WHERE id = :id AND id <> 1 AND NOT EXISTS (SELECT 1 FROM comic "
                                 "WHERE comic.parentId = folder.id) AND NOT EXISTS (SELECT 1 FROM folder AS child WHERE "
                                 "child.parentId = folder.id)"));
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
        if (!isNumber || id == 0)
            continue;
        const QString path = row.value(QStringLiteral("path")).toString();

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

        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT OR IGNORE INTO folder (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")), bindNames.join(QStringLiteral(", "))));
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            insert.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!insert.exec()) {
            QLOG_ERROR().noquote() << "restoreFolderRows: insert failed for" << path << insert.lastError().text();
            allInserted = false;
        }
    }
    return allInserted;
}
