#include "web/foldercontrollersv3.h"

#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "http/httpreplies.h"
#include "web/v3librarydatabase.h"

namespace {

// Appends the items of folderId and of its subtree; false when a child-folder
// query failed. Folders already visited are skipped, so a damaged database
// whose folders form a cycle cannot make the walk endless.
bool collectSubtreeItems(quint64 folderId, const QSqlDatabase &db, QList<ComicItem> &items, QSet<quint64> &visited)
{
    if (visited.contains(folderId))
        return true;
    visited.insert(folderId);
    items.append(DBHelper::getFolderItems(folderId, db));
    const std::optional<QList<Folder>> children = DBHelper::getFoldersFromParentSorted(folderId, db);
    if (!children)
        return false;
    for (const Folder &child : *children) {
        if (!collectSubtreeItems(child.id, db, items, visited))
            return false;
    }
    return true;
}

} // namespace

FolderContentControllerV3::FolderContentControllerV3(int libraryId, quint64 folderId)
    : m_libraryId(libraryId)
    , m_folderId(folderId)
{
}

void FolderContentControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    if (!DBHelper::loadFolder(m_folderId, library.db())) {
        library.close();
        replyNotFound(response);
        return;
    }
    const std::optional<QList<Folder>> folders = DBHelper::getFoldersFromParentSorted(m_folderId, library.db());
    const QList<ComicItem> items = DBHelper::getFolderItems(m_folderId, library.db());
    library.close();
    if (!folders) {
        replyInternalError(response);
        return;
    }
    QJsonArray array;
    for (const Folder &folder : *folders)
        array.append(folderToJson(m_libraryId, library.uuid(), folder));
    for (const ComicItem &item : items)
        array.append(comicItemToJson(m_libraryId, library.uuid(), item));
    writeJsonArray(response, array);
}

FolderInfoControllerV3::FolderInfoControllerV3(int libraryId, quint64 folderId)
    : m_libraryId(libraryId)
    , m_folderId(folderId)
{
}

void FolderInfoControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    if (!DBHelper::loadFolder(m_folderId, library.db())) {
        library.close();
        replyNotFound(response);
        return;
    }
    QList<ComicItem> items;
    QSet<quint64> visited;
    const bool complete = collectSubtreeItems(m_folderId, library.db(), items, visited);
    library.close();
    if (!complete) {
        replyInternalError(response);
        return;
    }
    QJsonArray array;
    for (const ComicItem &item : items)
        array.append(comicItemToJson(m_libraryId, library.uuid(), item));
    writeJsonArray(response, array);
}
