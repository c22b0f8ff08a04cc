/*
 * Answers a cover request by settling which library folder to read, the one given at construction
 * or else one looked up by the id in the request's path, and handing it with the rest of the path
 * to serveCoverFile(), whose false becomes a 404.
 */
#include "api/covercontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/coverfileserving.h"
#include "http/httpresponse.h"
#include "http/routepattern.h"

CoverControllerV2::CoverControllerV2(const QString &libraryPath, QObject *parent)
    : HttpRequestHandler(parent)
    , m_libraryPath(libraryPath)
{
}

namespace {

// What follows "/v2/library/<id>/cover/", the fifth slash.
QString coverPathAfterRoute(const QString &path)
{
    // Starting at -1 lets the first search begin at index 0. In "/v2/library/3/cover/ab.jpg" the
    // slashes are at 0, 3, 11, 13 and 19, which leaves "ab.jpg".
    qsizetype slash = -1;
    for (int i = 0; i < 5; ++i) {
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
        if (slash < 0)
            return {};
    }
    return path.mid(slash + 1);
}

} // namespace

void CoverControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "image/jpeg");
    const QString path = routingPath(request);
    QString libraryPath = m_libraryPath;
    if (libraryPath.isEmpty()) {
        const std::optional<LibraryEntry> library = libraryEntryById(ApiPath(request).intAt(3));
        // An unknown library leaves the path empty; serveCoverFile() refuses that, so it ends as a
        // 404 too.
        libraryPath = library ? library->path : QString();
    }
    if (!serveCoverFile(request, response, libraryPath, coverPathAfterRoute(path)))
        replyNotFound(response);
}
