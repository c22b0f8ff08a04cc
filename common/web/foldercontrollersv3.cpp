#include "web/foldercontrollersv3.h"

#include "api/comicsummaryjson.h"
#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "db/foldersubtreereader.h"
#include "http/httpreplies.h"
#include "http/httpresponse.h"
#include "http/jsonarraystream.h"
#include "web/v3librarydatabase.h"

#include <QJsonDocument>

#include <optional>

namespace {

// The folders of the subtree in the order their items are listed (each
// folder, then its children's subtrees in folder order); false when a
// child-folder query failed. Folders already visited are skipped, so a
// damaged database whose folders form a cycle cannot make the walk endless.
bool collectSubtreeFolders(quint64 folderId, FolderSubtreeReader &reader, QList<quint64> &order, QSet<quint64> &visited)
{
    if (visited.contains(folderId))
        return true;
    visited.insert(folderId);
    order.append(folderId);
    const std::optional<QList<quint64>> children = reader.subfolderIds(folderId);
    if (!children)
        return false;
    for (quint64 child : *children) {
        if (!collectSubtreeFolders(child, reader, order, visited))
            return false;
    }
    return true;
}

// An item of a folder listing in its compact JSON form, appended to out.
void appendItem(QByteArray &out, const ComicSummaryJson &comics, int libraryId, const QUuid &uuid, quint64 folderId,
                const FolderItemSummary &item)
{
    if (const ComicSummary *comic = std::get_if<ComicSummary>(&item)) {
        comics.append(out, *comic, true);
        return;
    }
    const ComicItem placeholder(ComicItemCase::PlaceholderInFolder { std::get<Placeholder>(item), folderId });
    out.append(QJsonDocument(comicItemToJson(libraryId, uuid, placeholder)).toJson(QJsonDocument::Compact));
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
    const QList<FolderItemSummary> items = DBHelper::getFolderItemSummaries(m_folderId, library.db());
    library.close();
    if (!folders) {
        replyInternalError(response);
        return;
    }
    // Written row by row from the narrow rows: the bytes of the array of
    // the objects folderToJson() and comicItemToJson() give.
    const ComicSummaryJson comics(m_libraryId, library.uuid());
    QByteArray body;
    body.reserve(qsizetype(items.size()) * 512 + 2);
    body.append('[');
    bool first = true;
    const auto separate = [&] {
        if (!first)
            body.append(',');
        first = false;
    };
    for (const Folder &folder : *folders) {
        separate();
        body.append(QJsonDocument(folderToJson(m_libraryId, library.uuid(), folder)).toJson(QJsonDocument::Compact));
    }
    for (const FolderItemSummary &item : items) {
        separate();
        appendItem(body, comics, m_libraryId, library.uuid(), m_folderId, item);
    }
    body.append(']');
    response.setHeader("Content-Type", "application/json");
    response.write(body, true);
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
    std::optional<FolderSubtreeReader> reader(std::in_place, library.db());
    if (!collectSubtreeFolders(m_folderId, *reader, folders, visited)) {
        reader.reset();
        library.close();
        replyInternalError(response);
        return;
    }
    const ComicSummaryJson comics(m_libraryId, library.uuid());
    JsonArrayStream stream(response);
    QByteArray element;
    for (quint64 folderId : std::as_const(folders)) {
        for (const FolderItemSummary &item : reader->items(folderId)) {
            element.resize(0);
            appendItem(element, comics, m_libraryId, library.uuid(), folderId, item);
            stream.appendCompact(element);
        }
    }
    // Its statements go before the connection they were prepared on.
    reader.reset();
    library.close();
    stream.finish();
}
