#pragma once

#include "http/httprequesthandler.h"

// One comic list line per comic of a folder and, depth first, of every folder below it; a folder's own comics come
// before those of its subfolders.
class FolderInfoControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
