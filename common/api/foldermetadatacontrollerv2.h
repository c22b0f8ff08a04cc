#pragma once

#include "http/httprequesthandler.h"

// The folder object of one folder; 404 when there is none.
class FolderMetadataControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
