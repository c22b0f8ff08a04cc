#include "web/foldercontrollersv3.h"

#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "http/httpreplies.h"
#include "web/jsonarraystream.h"
#include "web/v3librarydatabase.h"

namespace {

// The folders of the subtree in the order their items are listed (each
// folder, then its children's subtrees in folder order); false when a
// child-folder query failed. Folders already visited are skipped, so a
// damaged database whose folders form a cycle cannot make the walk endless.
bool collectSubtreeFolders(quint64 folderId, const QSqlDatabase &db, QList<quint64> &order, QSet<quint64> &visited)
{
    if (visited.contains(folderId))
        return true;
    visited.insert(folderId);
    order.append(folderId);
    const std::optional<QList<Folder>> children = DBHelper::getFoldersFromParentSorted(folderId, db);
    if (!children)
        return false;
    for (const Folder &child : *children) {
        if (!collectSubtreeFolders(child.id, db, order, visited))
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
    // The folders first (a few ids), so that a failing query still answers
    // 500 before any item is out; then the items, a folder at a time.
    QList<quint64> folders;
    QSet<quint64> visited;
    if (!collectSubtreeFolders(m_folderId, library.db(), folders, visited)) {
        library.close();
        replyInternalError(response);
        return;
    }
    JsonArrayStream stream(response);
    for (quint64 folderId : std::as_const(folders)) {
        for (const ComicItem &item : DBHelper::getFolderItems(folderId, library.db()))
            stream.append(comicItemToJson(m_libraryId, library.uuid(), item));
    }
    library.close();
    stream.finish();
}
