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
    QByteArray lines;
    DBHelper::forEachComicListEntryOfFolderTree(libraryId, path.uint64At(5), [&](const QList<ComicListEntry> &comics) {
        // A folder's lines as one part: a part per line costs a pass through
        // the reply queue each.
        lines.resize(0);
        for (const ComicListEntry &comic : comics)
            appendComicListLine(lines, libraryId, comic);
        if (!lines.isEmpty())
            response.write(lines);
    });
    response.write(QByteArray(), true);
}
