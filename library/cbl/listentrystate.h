#pragma once

#include "db/listitemid.h"

#include <QString>

#include <optional>

// What one reading-list or label entry is linked to now, as a re-match reads
// it. Exactly one of the two ids is set in a stored entry.
struct ListEntryState
{
    struct Source
    {
        QString source;
        QString sourceFormat;
        bool operator==(const Source &) const = default;
    };

    std::optional<quint64> comicInfoId;
    std::optional<quint64> placeholderId;
    bool comicExists = false; // some comic file row uses comicInfoId
    std::optional<Source> source; // reading-list entries of an imported list only

    bool operator==(const ListEntryState &) const = default;
};

// One settled entry of a list matched again: the comic chosen for it, or none
// for an entry that is to be missing.
struct EntryMatch
{
    ListItemId item;
    std::optional<quint64> comicInfoId;

    bool operator==(const EntryMatch &) const = default;
};
