#pragma once

#include "cbl/listentrystate.h"
#include "db/listitemid.h"
#include "db/missingcomiclinks.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The operations on single list entries that matching an existing list again
// uses. None opens a transaction: the caller wraps them in one, commits on
// success and rolls back on failure, then settles the cover files with
// finishPlaceholderLinkCovers.

// The entry's link and stored source; none when there is no such entry or
// the statement fails (logged "Unable to read a list entry:"). For many
// entries, ListEntryReader keeps the statements.
std::optional<ListEntryState> readListEntry(const ListItemId &item, QSqlDatabase &db);
// Links the entry to a new placeholder made from its stored book, or else
// from its comic's metadata (logged "Unable to make an entry missing:").
bool makeListEntryMissing(const ListItemId &item, const ListEntryState &state, QSqlDatabase &db);
// Applies every match in order; stops at the first that fails. Touches the
// disk: giving a placeholder's comic may copy its cover (recorded in files).
bool applyListEntryMatches(const QList<EntryMatch> &matches, const QString &libraryDataFolder, QSqlDatabase &db,
                           MissingComicLinkFiles &files);
