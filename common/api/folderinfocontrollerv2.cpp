#include "api/folderinfocontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comiclistlines.h"
#include "db/dbhelper.h"
#include "http/httpresponse.h"

void FolderInfoControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    DBHelper::forEachComicsOfFolderTree(libraryId, path.uint64At(5), [&](const QList<ComicDB> &comics) {
        writeComicListLines(response, libraryId, comics);
    });
    response.write(QByteArray(), true);
}
