#pragma once

#include "http/httprequesthandler.h"

class LibrariesUpdateCoordinator;

// GET /v3/libraries/maintenance: whether an update runs and the libraries
// with a maintenance-lock problem (a stale lock with its recovery token).
// POST /v3/library/L/maintenance/recover with {"recovery_token": ...}: asks
// the scheduled-update coordinator to take over that library's stale lock.
// Every call into the coordinator runs on its thread; the handler waits.
class LibraryMaintenanceControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    // The status request; libraryId is not used. coordinator: not owned, it
    // outlives the server; null (or withdrawn) answers 503.
    LibraryMaintenanceControllerV3(LibrariesUpdateCoordinator *coordinator, int libraryId, bool recover);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    LibrariesUpdateCoordinator *m_coordinator;
    int m_libraryId;
    bool m_recover;
};
