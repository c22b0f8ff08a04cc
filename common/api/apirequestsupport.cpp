/*
 * Splits a request's path into elements and looks up libraries by id in the cached list.
 */
#include "api/apirequestsupport.h"

#include "http/httprequest.h"
#include "http/routepattern.h"
#include "library/librarylistcache.h"

// The elements are split from m_text, so m_text must stay declared before m_elements.
ApiPath::ApiPath(const HttpRequest &request)
    : m_text(routingPath(request))
    , m_elements(m_text.split(QLatin1Char('/'), Qt::KeepEmptyParts))
{
}

std::optional<LibraryEntry> libraryEntryById(int libraryId)
{
    for (const LibraryEntry &entry : LibraryListCache::libraries()) {
        if (entry.id == libraryId)
            return entry;
    }
    return std::nullopt;
}

QUuid libraryUuidById(int libraryId)
{
    const std::optional<LibraryEntry> entry = libraryEntryById(libraryId);
    return entry ? entry->uuid : QUuid();
}
