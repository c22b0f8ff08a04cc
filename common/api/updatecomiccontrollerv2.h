#pragma once

#include "api/librarychangereport.h"
#include "http/httprequesthandler.h"

// A reading app's progress in one comic: the current page, optionally the
// comic it goes on to and its image filters. Progress for a comic the library
// does not have stores nothing and is not reported as applied, though the
// reply stays "OK" (reading apps rely on it).
class UpdateComicControllerV2
    : public HttpRequestHandler
    , public LibraryChangeReport
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;

    bool updateApplied() const { return m_applied; }
    std::optional<UpdatedComic> updatedComic() const override;

private:
    qulonglong m_libraryId = 0;
    qulonglong m_comicId = 0;
    bool m_applied = false;
};
