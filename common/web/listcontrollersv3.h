#pragma once

#include "db/listrecords.h"
#include "http/httprequesthandler.h"

#include <optional>

// GET .../reading_list/R/content, .../tag/T/content, .../smart_list/S/content:
// the comic items of one list (a reading list with its child lists' entries).
class ListContentControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    enum ListKind { ReadingList = 0, Label = 1, SmartList = 2 };

    ListContentControllerV3(int libraryId, quint64 listId, ListKind kind);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    quint64 m_listId;
    ListKind m_kind;
};

// GET .../reading_lists, .../smart_lists and the content of a list folder:
// the list folders of that level, then its lists, each group in natural
// order of names.
class ListSectionControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    ListSectionControllerV3(int libraryId, ListFolderKind kind, std::optional<quint64> folderId);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    ListFolderKind m_kind;
    std::optional<quint64> m_folderId;
};

// GET .../reading_list/R, .../smart_list/S, .../reading_list_folder/F,
// .../smart_list_folder/F: one list or list folder.
class ListItemControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    struct ReadingListItem
    {
        quint64 id;
    };
    struct SmartListItem
    {
        quint64 id;
    };
    using Item = std::variant<ReadingListItem, SmartListItem, ListFolderId>;

    ListItemControllerV3(int libraryId, Item item);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    Item m_item;
};
