#pragma once

#include "http/httprequesthandler.h"

// A folder's subfolders and comics in one list, mixed in the natural order of their names.
class FolderContentControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
