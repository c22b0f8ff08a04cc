#include "api/folderinfocontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comiclistlines.h"
#include "http/httpresponse.h"

#include <QSet>

namespace {

// visited guards against a damaged database whose folders form a loop.
void writeFolderTree(HttpResponse &response, int libraryId, quint64 folderId, QSet<quint64> &visited)
{
    if (visited.contains(folderId))
        return;
    visited.insert(folderId);
    writeComicListLines(response, libraryId, DBHelper::getFolderComicsFromLibrary(libraryId, folderId));
    for (const Folder &child : DBHelper::getFolderSubfoldersFromLibrary(libraryId, folderId))
        writeFolderTree(response, libraryId, child.id, visited);
}

} // namespace

void FolderInfoControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    QSet<quint64> visited;
    writeFolderTree(response, path.intAt(3), path.uint64At(5), visited);
    response.write(QByteArray(), true);
}
