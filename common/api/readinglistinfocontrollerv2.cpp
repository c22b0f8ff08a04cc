/*
 * Takes the library and list ids from the request path, writes the list's full content as text
 * lines and ends the reply with an empty last write.
 */
#include "api/readinglistinfocontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comiclistlines.h"
#include "http/httpresponse.h"

void ReadingListInfoControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    writeComicListLines(response, libraryId, DBHelper::getReadingListFullContent(libraryId, path.uint64At(5), nullptr));
    response.write(QByteArray(), true);
}
