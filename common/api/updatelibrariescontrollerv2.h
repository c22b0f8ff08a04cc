#pragma once

#include "http/httprequesthandler.h"

class LibrariesUpdateCoordinator;

// Library update requests for the scheduled-update coordinator: the status
// (GET), cancelling (POST), and updating all libraries, one library or
// rescanning one library's ComicInfo.xml (POST). Answers JSON; 503 while the
// process runs no coordinator (null, or withdrawn from requests).
class UpdateLibrariesControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    // coordinator: not owned; it outlives the server that serves requests.
    explicit UpdateLibrariesControllerV2(LibrariesUpdateCoordinator *coordinator);

    void service(HttpRequest &request, HttpResponse &response) override;

private:
    LibrariesUpdateCoordinator *m_coordinator;
};
