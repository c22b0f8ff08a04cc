#include "api/covercontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/coverfileserving.h"
#include "http/httpresponse.h"

void CoverControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "image/jpeg");
    const ApiPath path(request);
    const QString libraryName = DBHelper::getLibraryName(path.intAt(3));
    TessaryLibraries libraries;
    libraries.load();
    const QString libraryPath = libraryName.isEmpty() ? QString() : libraries.getPath(libraryName);
    const QString relativePath = path.text().section(QLatin1Char('/'), 5);
    if (!serveCoverFile(request, response, libraryPath, relativePath))
        replyNotFound(response);
}
