/*
 * Answers the read requests for lists of a library as JSON: the comics of one list, one level of
 * list folders with its lists, or a single list or folder. Each handler opens the library by its
 * id, reads the records it needs, closes the connection and only then writes the reply. The
 * records are plain values by then, and library.uuid() outlives close(), so building the JSON
 * needs no open database. A section that cannot be read completely gives 500, while a single
 * object without a result gives 404.
 */
#include "web/listcontrollersv3.h"

#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "http/httpreplies.h"
#include "util/naturalsort.h"
#include "web/v3librarydatabase.h"

#include <algorithm>

namespace {

// The sort is stable, so records whose names compare equal keep the order in which the database
// returned them. Natural order puts "Part 2" before "Part 10".
template<typename Record> void sortByName(QList<Record> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return naturalLessThan(a.name, b.name); });
}

} // namespace

ListContentControllerV3::ListContentControllerV3(int libraryId, quint64 listId, ListKind kind)
    : m_libraryId(libraryId)
    , m_listId(listId)
    , m_kind(kind)
{
}

void ListContentControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    std::optional<QList<ComicItem>> items;
    switch (m_kind) {
    case ReadingList:
        // The row is checked first so that an unknown id can be told from a list without comics:
        // the first leaves items without a value, the second gives an empty list.
        if (DBHelper::rowExists(QStringLiteral("reading_list"), m_listId, library.db()))
            items = DBHelper::getReadingListItemsContent(m_listId, library.db());
        break;
    case Label:
        if (DBHelper::rowExists(QStringLiteral("label"), m_listId, library.db()))
            items = DBHelper::getLabelItemsContent(m_listId, library.db());
        break;
    case SmartList:
        // There is no row check here; whether the smart list exists must show in the result
        // itself.
        items = DBHelper::getSmartListItems(m_listId, library.db());
        break;
    }
    library.close();
    // An unset result becomes 404, whereas a list with no comics goes on and is sent as "[]".
    if (!items) {
        replyNotFound(response);
        return;
    }
    QJsonArray array;
    for (const ComicItem &item : *items)
        array.append(comicItemToJson(m_libraryId, library.uuid(), item));
    writeJsonArray(response, array);
}

ListSectionControllerV3::ListSectionControllerV3(int libraryId, ListFolderKind kind, std::optional<quint64> folderId)
    : m_libraryId(libraryId)
    , m_kind(kind)
    , m_folderId(folderId)
{
}

void ListSectionControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    const bool readingLists = m_kind == ListFolderKind::ReadingList;
    // Without a folder id the request is for the top level, which has no row to check. The kind
    // picks the table, since the two kinds of folder are looked up in separate ones.
    if (m_folderId
        && !DBHelper::rowExists(readingLists ? QStringLiteral("reading_list_folder")
                                             : QStringLiteral("smart_list_folder"),
                                *m_folderId, library.db())) {
        library.close();
        replyNotFound(response);
        return;
    }

    const std::optional<QList<ListFolder>> allFolders = DBHelper::getListFolders(m_kind, library.db());
    QList<ReadingList> keptReadingLists;
    QList<SmartList> keptSmartLists;
    // Starts as an empty hash, not as no value: the smart list branch does not touch it, and the
    // check after close() would otherwise take it for a failed query.
    std::optional<QHash<quint64, QString>> firstCovers = QHash<quint64, QString>();
    bool listsLoaded = true;
    if (readingLists) {
        const std::optional<QList<ReadingList>> lists = DBHelper::getReadingListItems(library.db());
        listsLoaded = lists.has_value();
        if (lists) {
            QList<quint64> ids;
            for (const ReadingList &list : *lists) {
                // A child list shows inside its parent, not at any level of folders.
                if (!list.parentId && list.folderId == m_folderId) {
                    keptReadingLists.append(list);
                    ids.append(list.id);
                }
            }
            // One query fetches the covers for the kept lists only, so the ids are gathered first.
            firstCovers = DBHelper::getReadingListsFirstCovers(ids, library.db());
        }
    } else {
        const std::optional<QList<SmartList>> lists = DBHelper::getSmartLists(library.db());
        listsLoaded = lists.has_value();
        if (lists) {
            for (const SmartList &list : *lists) {
                // Two empty optionals compare equal, so at the top level this keeps the lists that
                // are in no folder.
                if (list.folderId == m_folderId)
                    keptSmartLists.append(list);
            }
        }
    }
    library.close();
    // A partial level is not sent: if folders, lists or covers could not be read, the whole
    // request fails.
    if (!allFolders || !listsLoaded || !firstCovers) {
        replyInternalError(response);
        return;
    }

    QList<ListFolder> folders;
    for (const ListFolder &folder : *allFolders) {
        if (folder.parentId == m_folderId)
            folders.append(folder);
    }
    // Each group is sorted on its own, so a folder "Z" still comes before a list "A" in the reply.
    sortByName(folders);
    sortByName(keptReadingLists);
    sortByName(keptSmartLists);

    QJsonArray array;
    for (const ListFolder &folder : std::as_const(folders))
        array.append(listFolderToJson(m_libraryId, library.uuid(), folder));
    // value() gives an empty string for a list that has no entry among the covers.
    for (const ReadingList &list : std::as_const(keptReadingLists))
        array.append(readingListSectionToJson(m_libraryId, library.uuid(), list, firstCovers->value(list.id)));
    for (const SmartList &list : std::as_const(keptSmartLists))
        array.append(smartListToJson(m_libraryId, library.uuid(), list));
    writeJsonArray(response, array);
}

ListItemControllerV3::ListItemControllerV3(int libraryId, Item item)
    : m_libraryId(libraryId)
    , m_item(item)
{
}

void ListItemControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    std::optional<QJsonObject> object;
    if (const auto *readingList = std::get_if<ReadingListItem>(&m_item)) {
        if (const std::optional<ReadingList> list = DBHelper::loadReadingListInfo(readingList->id, library.db())) {
            const std::optional<QHash<quint64, QString>> covers
                    = DBHelper::getReadingListsFirstCovers({ list->id }, library.db());
            // A failed cover query is tolerated here, unlike in the section: the list is still
            // sent, with an empty cover.
            object = readingListSectionToJson(m_libraryId, library.uuid(), *list,
                                              covers ? covers->value(list->id) : QString());
        }
    } else if (const auto *smartList = std::get_if<SmartListItem>(&m_item)) {
        if (const std::optional<SmartList> list = DBHelper::loadSmartList(smartList->id, library.db()))
            object = smartListToJson(m_libraryId, library.uuid(), *list);
    } else if (const auto *folderId = std::get_if<ListFolderId>(&m_item)) {
        if (const std::optional<ListFolder> folder = DBHelper::loadListFolder(*folderId, library.db()))
            object = listFolderToJson(m_libraryId, library.uuid(), *folder);
    }
    library.close();
    if (object)
        writeJsonObject(response, *object);
    else
        replyNotFound(response);
}
