#pragma once

#include <QList>
#include <QUuid>
#include <QtGlobal>

#include <optional>

// What a route handler changed, read by the request mapper after service()
// returns and turned into the server's change signals. A handler that changes
// libraries derives from it beside HttpRequestHandler.
class LibraryChangeReport
{
public:
    struct UpdatedComic
    {
        qulonglong libraryId = 0;
        qulonglong comicId = 0;
    };

    virtual ~LibraryChangeReport() = default;

    // UUIDs of libraries whose content the request changed, in the order the
    // mapper announces them; null UUIDs are skipped.
    virtual QList<QUuid> changedLibraries() const { return {}; }
    // The comic whose reading state the request changed.
    virtual std::optional<UpdatedComic> updatedComic() const { return std::nullopt; }
};
