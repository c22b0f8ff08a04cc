#include "server/requestmapper.h"

#include "api/librarychangereport.h"
#include "db/libraryconnectioncache.h"
#include "http/httpreplies.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/routepattern.h"
#include "http/staticfilecontroller.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsessionstore.h"
#include "library/librarylistcache.h"
#include "log/logger.h"
#include "server/requestorigin.h"
#include "server/requestroutes.h"

#include <QStringTokenizer>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace {

// v2 rows of a known library take every method but PATCH; these are the ones
// the API uses.
const QByteArray v2LibraryMethods = QByteArrayLiteral("GET, HEAD, POST");

// The compiled tables of one mapper. Route patterns are not to be shared
// between threads, so each connection-handler thread compiles its own once.
struct CompiledTables
{
    struct V2Table
    {
        RouteTable table;
        QList<RouteHandlerFactory> handlers; // by route id
        QList<bool> answeredWhereRead; // by route id
        // Only the rows answered where read: one look rejects every other
        // request before the whole table is matched, on the I/O thread.
        RouteTable whereRead;
    };

    V2Table v2Open;
    V2Table v2Library;
    RoutePattern libraryGuard { QStringLiteral("/v2/library/([0-9]+)/.+") };
    RoutePattern patchRoute;
    RouteHandlerFactory patchHandler;
    RouteTable v3;
    QList<RequestRoutes::V3Route> v3Routes;

    explicit CompiledTables(const RequestRoutes::RouteSet &routes)
        : patchRoute(QString::fromLatin1(routes.v2Patch.pattern))
        , patchHandler(routes.v2Patch.handler)
        , v3Routes(routes.v3)
    {
        fill(v2Open, routes.v2Open);
        fill(v2Library, routes.v2Library);
        for (int i = 0; i < v3Routes.size(); ++i) {
            const RequestRoutes::V3Route &route = v3Routes.at(i);
            if (route.handler)
                v3.add(i, QString::fromLatin1(route.pattern), route.method.toByteArray());
        }
    }

    static void fill(V2Table &target, const QList<RequestRoutes::V2Route> &routes)
    {
        for (const RequestRoutes::V2Route &route : routes) {
            if (!route.handler)
                continue;
            const int id = int(target.handlers.size());
            target.handlers.append(route.handler);
            target.answeredWhereRead.append(route.answeredWhereRead);
            target.table.add(id, QString::fromLatin1(route.pattern));
            if (route.alternative)
                target.table.add(id, QString::fromLatin1(route.alternative));
            if (route.answeredWhereRead) {
                target.whereRead.add(id, QString::fromLatin1(route.pattern));
                if (route.alternative)
                    target.whereRead.add(id, QString::fromLatin1(route.alternative));
            }
        }
    }
};

std::atomic<quint64> nextGeneration { 1 };

// Keyed by the mapper's generation, never by its address, which a later
// mapper may reuse.
const CompiledTables &compiledTables(quint64 generation, const RequestRoutes::RouteSet &routes)
{
    thread_local std::unordered_map<quint64, std::unique_ptr<CompiledTables>> cache;
    std::unique_ptr<CompiledTables> &tables = cache[generation];
    if (!tables)
        tables = std::make_unique<CompiledTables>(routes);
    return *tables;
}

void serveStaticFile(HttpRequest &request, HttpResponse &response)
{
    if (StaticFileController *files = TessaryHttpServer::staticFileController())
        files->service(request, response);
    else
        replyNotFound(response);
}

// An id of digits beyond 64 bits names no item; read as a number it would
// become 0 (the root folder) and answer as if it did.
bool hasIdBeyond64Bits(const QString &path)
{
    // Tokenized in place: every request passes here, and a list of the
    // segments would be built only to be dropped.
    for (const QStringView segment : qTokenize(path, QLatin1Char('/'))) {
        if (segment.isEmpty() || !std::all_of(segment.begin(), segment.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        bool ok = false;
        static_cast<void>(segment.toULongLong(&ok));
        if (!ok)
            return true;
    }
    return false;
}

// The known library a v2 library path names.
std::optional<LibraryEntry> guardedLibrary(const CompiledTables &tables, const QString &path)
{
    QStringList captures;
    if (!tables.libraryGuard.search(path, &captures))
        return std::nullopt;
    bool ok = false;
    const int libraryId = captures.value(1).toInt(&ok);
    return ok ? LibraryListCache::byId(libraryId) : std::nullopt;
}

} // namespace

quint64 RouteValues::id(int group) const
{
    bool ok = false;
    const quint64 value = captures.value(group).toULongLong(&ok);
    return ok ? value : 0;
}

bool isKnownLibraryId(int libraryId)
{
    return LibraryListCache::byId(libraryId).has_value();
}

RequestMapper::RequestMapper(QObject *parent)
    : RequestMapper(RequestRoutes::standardRoutes(nullptr), parent)
{
}

RequestMapper::RequestMapper(LibrariesUpdateCoordinator *coordinator, QObject *parent)
    : RequestMapper(RequestRoutes::standardRoutes(coordinator), parent)
{
}

RequestMapper::RequestMapper(const RequestRoutes::RouteSet &routes, QObject *parent)
    : ReportingRequestHandler(parent)
    , m_routes(std::make_shared<const RequestRoutes::RouteSet>(routes))
    , m_generation(nextGeneration.fetch_add(1))
{
}

RequestMapper::~RequestMapper() = default;

void RequestMapper::requestThreadStarted()
{
    LibraryConnectionCache::beginOnThisThread();
}

void RequestMapper::requestThreadFinished()
{
    LibraryConnectionCache::endOnThisThread();
}

bool RequestMapper::answerWhereRead(HttpRequest &request, HttpResponse &response)
{
    // A subset of what serviceV2() does, in an order that decides before
    // anything changes: whatever is not a marked row of a known library is
    // left to service().
    const QByteArray path = request.getPath();
    if (!path.startsWith("/v2/library/") || request.getMethod() == "PATCH" || isForeignOriginChange(request))
        return false;
    const CompiledTables &tables = compiledTables(m_generation, *m_routes);
    const QString routed = routingPath(request);
    if (!tables.v2Library.whereRead.match(routed) || tables.v2Open.table.match(routed))
        return false;
    const RouteTable::Match match = tables.v2Library.table.match(routed);
    if (!match || !tables.v2Library.answeredWhereRead.at(match.routeId))
        return false;
    const std::optional<LibraryEntry> library = guardedLibrary(tables, routed);
    if (!library || hasIdBeyond64Bits(routed))
        return false;
    createSessionIfMissing(request);
    serveWith(tables.v2Library.handlers.at(match.routeId)(RouteValues { match.captures, library->id, library->path }),
              request, response);
    return true;
}

void RequestMapper::service(HttpRequest &request, HttpResponse &response)
{
    const QByteArray path = request.getPath();
    QLOG_TRACE().noquote() << QStringLiteral("RequestMapper: path=%1 X-Request-Id: %2")
                                      .arg(QString::fromUtf8(path),
                                           QString::fromUtf8(request.getHeader("x-request-id")));

    // Before any route: a refused request must not even create a session.
    // Debug only: any page could fill the log otherwise.
    if (isForeignOriginChange(request)) {
        QLOG_DEBUG().noquote() << QStringLiteral("Refused a %1 request to %2 from the web page %3")
                                          .arg(QString::fromLatin1(request.getMethod()), QString::fromUtf8(path),
                                               QString::fromUtf8(request.getHeader("origin")));
        replyForeignOrigin(response);
        return;
    }

    if (path.startsWith("/v2")) {
        serviceV2(routingPath(request), request, response);
    } else if (path.startsWith("/v3")) {
        serviceV3(routingPath(request), request, response);
    } else if (path == "/" || path.startsWith("/webui")) {
        serviceWebUi(request, response);
    } else {
        serveStaticFile(request, response);
    }
}

void RequestMapper::serviceV2(const QString &path, HttpRequest &request, HttpResponse &response)
{
    const CompiledTables &tables = compiledTables(m_generation, *m_routes);

    // Sync requests carry the state of every library a client knows and
    // need no session; every other API request gets one before routing.
    if (path != QLatin1String("/v2/sync"))
        createSessionIfMissing(request);

    if (const RouteTable::Match open = tables.v2Open.table.match(path)) {
        serveWith(tables.v2Open.handlers.at(open.routeId)(RouteValues { open.captures, -1, QString() }), request,
                  response);
        return;
    }

    const std::optional<LibraryEntry> library = guardedLibrary(tables, path);
    if (!library) {
        serveStaticFile(request, response);
        return;
    }
    const int libraryId = library->id;
    if (hasIdBeyond64Bits(path)) {
        replyNotFound(response);
        return;
    }

    if (request.getMethod() == "PATCH") {
        QStringList captures;
        if (tables.patchHandler && tables.patchRoute.exactMatch(path, &captures))
            serveWith(tables.patchHandler(RouteValues { captures, libraryId, library->path }), request, response);
        else
            replyMethodNotAllowed(response, v2LibraryMethods);
        return;
    }

    if (const RouteTable::Match match = tables.v2Library.table.match(path)) {
        serveWith(tables.v2Library.handlers.at(match.routeId)(RouteValues { match.captures, libraryId, library->path }),
                  request, response);
        return;
    }
    replyNotFound(response);
}

void RequestMapper::serviceV3(const QString &path, HttpRequest &request, HttpResponse &response)
{
    const CompiledTables &tables = compiledTables(m_generation, *m_routes);
    createSessionIfMissing(request);

    const RouteTable::Match match = tables.v3.match(path);
    if (!match || hasIdBeyond64Bits(path)) {
        replyNotFound(response);
        return;
    }
    const RequestRoutes::V3Route &route = tables.v3Routes.at(match.routeId);
    int libraryId = -1;
    if (route.namesLibrary) {
        bool ok = false;
        libraryId = match.captures.value(1).toInt(&ok);
        if (!ok || !isKnownLibraryId(libraryId)) {
            replyNotFound(response);
            return;
        }
    }
    if (!match.allowsMethod(request.getMethod())) {
        replyMethodNotAllowed(response, match.method);
        return;
    }
    serveWith(route.handler(RouteValues { match.captures, libraryId, QString() }), request, response);
}

void RequestMapper::serviceWebUi(HttpRequest &request, HttpResponse &response)
{
    if (m_routes->webUi)
        serveWith(m_routes->webUi(RouteValues {}), request, response);
    else
        replyNotFound(response);
}

void RequestMapper::serveWith(std::unique_ptr<HttpRequestHandler> handler, HttpRequest &request, HttpResponse &response)
{
    handler->service(request, response);
    if (const auto *report = dynamic_cast<const LibraryChangeReport *>(handler.get())) {
        const QList<QUuid> changed = report->changedLibraries();
        for (const QUuid &library : changed) {
            if (!library.isNull())
                emit libraryContentChanged(library);
        }
        if (const std::optional<LibraryChangeReport::UpdatedComic> comic = report->updatedComic())
            emit comicUpdated(comic->libraryId, comic->comicId);
    }
}
