#pragma once

#include "api/librarychangereport.h"
#include "http/httprequesthandler.h"

#include <QUuid>

// PATCH of a comic's or a folder's flags and reading kind, as JSON; answers
// with the item's object or a JSON error. Reports the library it changed.
class ItemUpdateControllerV2
    : public HttpRequestHandler
    , public LibraryChangeReport
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;

    // The library of a successful update, null otherwise.
    QUuid libraryUuid() const { return m_libraryUuid; }
    QList<QUuid> changedLibraries() const override;

private:
    QUuid m_libraryUuid;
};
