#include "api/covercontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/coverfileserving.h"
#include "http/httpresponse.h"

void CoverControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "image/jpeg");
    const ApiPath path(request);
    const std::optional<LibraryEntry> library = libraryEntryById(path.intAt(3));
    const QString libraryPath = library ? library->path : QString();
    const QString relativePath = path.text().section(QLatin1Char('/'), 5);
    if (!serveCoverFile(request, response, libraryPath, relativePath))
        replyNotFound(response);
}
