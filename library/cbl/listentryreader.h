#pragma once

#include "cbl/listentrystate.h"
#include "db/listitemid.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

// Reads what list entries are linked to, one entry at a time, with one
// statement per entry table, prepared on first use and kept for the many
// entries of a re-match. Lives no longer than the connection and runs on the
// thread that owns it.
class ListEntryReader
{
public:
    explicit ListEntryReader(const QSqlDatabase &db);

    // The entry's link and stored source; none when there is no such entry or
    // the statement fails (logged "Unable to read a list entry:").
    std::optional<ListEntryState> read(const ListItemId &item);

private:
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_readingListEntry;
    std::optional<QSqlQuery> m_labelEntry;
};
