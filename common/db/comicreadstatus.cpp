#include "db/comicreadstatus.h"

#include "db/comicinfo.h"

namespace Tessary {

TessaryComicReadStatus comicReadStatus(const ComicInfo &info)
{
    bool hasPages = false;
    const int pages = info.numPages.toInt(&hasPages);
    if (info.read || (hasPages && pages == info.currentPage))
        return Read;
    if (info.hasBeenOpened)
        return Opened;
    return Unread;
}

} // namespace Tessary
