#pragma once

#include "api/librarychangereport.h"
#include "http/httprequesthandler.h"

#include <QList>
#include <QUuid>

// A reading app's reading state of many comics in one request (lines of tab
// separated fields, by library UUID, by library id or by hash alone), merged
// into the libraries; the reply lists, as full comic objects, the comics of
// which the server knows more than the app. Uses no client session. Reports
// every library the request named or changed.
class SyncControllerV2
    : public HttpRequestHandler
    , public LibraryChangeReport
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;

    // Appends the UUID unless it is null or already there.
    void addChangedLibrary(const QUuid &libraryUuid);
    QList<QUuid> changedLibraries() const override { return m_changedLibraries; }

private:
    QList<QUuid> m_changedLibraries;
};
