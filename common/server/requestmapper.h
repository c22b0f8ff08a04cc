#pragma once

#include "http/reportingrequesthandler.h"

#include <QByteArray>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

// Values a route handler is made with: the whole match and the groups of its
// pattern, the library id the route names (-1 when it names none) and, for a
// v2 library route, that library's folder as the mapper found it in the list.
struct RouteValues
{
    QStringList captures;
    int libraryId = -1;
    QString libraryPath;

    // Capture group as an unsigned 64-bit id, 0 when absent or not a number.
    quint64 id(int group) const;
    QString text(int group) const { return captures.value(group); }
};

// Makes the handler of one request; empty for a route without a controller.
using RouteHandlerFactory = std::function<std::unique_ptr<HttpRequestHandler>(const RouteValues &values)>;

namespace RequestRoutes {
struct RouteSet;
}
class LibrariesUpdateCoordinator;

// Whether the list of libraries (LibraryListCache: read again when the
// settings file changed) has a library with this id.
bool isKnownLibraryId(int libraryId);

// The one request handler the HTTP listener knows. Paths under "/v2" and
// "/v3" go through the API route tables (requestroutes.cpp), "/" and
// "/webui..." to the web interface, anything else to the static files of the
// document root. API requests first get the client's session (by its
// "x-request-id"); library routes of an unknown library id are refused.
//
// Shared by every connection-handler thread: service() runs on several
// threads at once and the mapper keeps no mutable state. Its reports of
// changes are emitted on the handler thread; the server forwards them queued.
class RequestMapper : public ReportingRequestHandler
{
    Q_OBJECT

public:
    // The standard route tables, without an update coordinator: the library
    // update and maintenance routes answer 503.
    explicit RequestMapper(QObject *parent = nullptr);
    // The standard route tables; the update and maintenance routes go to
    // coordinator (not owned; it outlives every request this mapper serves).
    explicit RequestMapper(LibrariesUpdateCoordinator *coordinator, QObject *parent = nullptr);
    RequestMapper(const RequestRoutes::RouteSet &routes, QObject *parent = nullptr);
    ~RequestMapper() override;

    void service(HttpRequest &request, HttpResponse &response) override;
    // The v2 rows marked answeredWhereRead (covers) of a known library.
    bool answerWhereRead(HttpRequest &request, HttpResponse &response) override;
    // Each request thread keeps its connections to the libraries
    // (LibraryConnectionCache) from its first request to its end.
    void requestThreadStarted() override;
    void requestThreadFinished() override;

private:
    void serviceV2(const QString &path, HttpRequest &request, HttpResponse &response);
    void serviceV3(const QString &path, HttpRequest &request, HttpResponse &response);
    void serviceWebUi(HttpRequest &request, HttpResponse &response);
    // Serves with a handler made for this one request, then announces what
    // it reports having changed.
    void serveWith(std::unique_ptr<HttpRequestHandler> handler, HttpRequest &request, HttpResponse &response);

    std::shared_ptr<const RequestRoutes::RouteSet> m_routes;
    // Tells this mapper's compiled tables apart in each thread's cache.
    quint64 m_generation;
};
