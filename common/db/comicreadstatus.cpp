#include "db/comicreadstatus.h"

#include "db/comicinfo.h"

namespace Tessary {

TessaryComicReadStatus comicReadStatus(const ComicInfo &info)
{
    // A comic whose page count is unknown (null or 0) is not finished because
    // its current page is 0 too: taking it out of Reading stores page 0.
    const int pages = info.numPages.toInt();
    if (info.read || (pages > 0 && pages == info.currentPage))
        return Read;
    if (info.hasBeenOpened)
        return Opened;
    return Unread;
}

} // namespace Tessary
