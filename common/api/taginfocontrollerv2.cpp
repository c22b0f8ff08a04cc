/*
 * Writes the comics of one label as text lines, with the library id and label id from positions 3
 * and 5 of the path, then ends the reply.
 */
#include "api/taginfocontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comiclistlines.h"
#include "http/httpresponse.h"

void TagInfoControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    writeComicListLines(response, libraryId, DBHelper::getLabelComics(libraryId, path.uint64At(5)));
    response.write(QByteArray(), true);
}
