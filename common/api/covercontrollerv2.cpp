#include "api/covercontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/coverfileserving.h"
#include "http/httpresponse.h"

CoverControllerV2::CoverControllerV2(const QString &libraryPath, QObject *parent)
    : HttpRequestHandler(parent)
    , m_libraryPath(libraryPath)
{
}

void CoverControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "image/jpeg");
    const ApiPath path(request);
    QString libraryPath = m_libraryPath;
    if (libraryPath.isEmpty()) {
        const std::optional<LibraryEntry> library = libraryEntryById(path.intAt(3));
        libraryPath = library ? library->path : QString();
    }
    const QString relativePath = path.text().section(QLatin1Char('/'), 5);
    if (!serveCoverFile(request, response, libraryPath, relativePath))
        replyNotFound(response);
}
