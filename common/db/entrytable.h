#pragma once

#include "db/listitemid.h"
#include "db/tableid.h"

#include <QLatin1String>
#include <QList>
#include <QMetaType>

#include <variant>

// One of the two tables that hold the entries of reading lists and labels.
// Only the two constants below exist; the names go into SQL as they stand.
struct EntryTable
{
    QLatin1String table; // entry table name
    QLatin1String parentColumn; // column naming the owning list
    int kind = ListItemId::readingListEntry; // ListItemId::kind of its rows
    bool allowsDuplicates = true; // a reading list may hold a comic twice, a label not
};

inline constexpr EntryTable readingListEntryTable { QLatin1String("reading_list_entry"),
                                                    QLatin1String("reading_list_id"), ListItemId::readingListEntry,
                                                    true };
inline constexpr EntryTable labelEntryTable { QLatin1String("label_entry"), QLatin1String("label_id"),
                                              ListItemId::labelEntry, false };

// A row that can be added to a list: a comic, an entry of any list (what it
// names is added), or a placeholder.
using ComicRowRef = std::variant<ComicId, ListItemId, PlaceholderId>;
// The name the comics-list models give the same identity of a row; one type,
// registered under both names.
using ComicRowId = ComicRowRef;

Q_DECLARE_METATYPE(ComicRowRef)
Q_DECLARE_METATYPE(QList<ComicRowRef>)
