#pragma once

#include "http/httprequesthandler.h"

// Library update requests for the scheduled-update coordinator: the status
// (GET), cancelling (POST), and updating all libraries, one library or
// rescanning one library's ComicInfo.xml (POST). Answers JSON; 503 while the
// process runs no coordinator.
class UpdateLibrariesControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
