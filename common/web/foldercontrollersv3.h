#pragma once

#include "http/httprequesthandler.h"

// GET /v3/library/L/folder/F/content: the child folders by name, then the
// folder's comics and placeholders.
class FolderContentControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    FolderContentControllerV3(int libraryId, quint64 folderId);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    quint64 m_folderId;
};

// GET /v3/library/L/folder/F/info: the comic items of the folder's whole
// subtree, depth first with child folders in name order.
class FolderInfoControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    FolderInfoControllerV3(int libraryId, quint64 folderId);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    quint64 m_folderId;
};
