#pragma once

#include "db/listitemid.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

// Points list entries at comics, one entry at a time, with statements that
// are prepared on first use and kept: a re-match gives comics to thousands
// of entries in one transaction, and preparing anew per entry would cost
// more than running the statements. Lives no longer than the connection and
// runs on the thread that owns it; opens no transaction.
class EntryComicAssigner
{
public:
    explicit EntryComicAssigner(const QSqlDatabase &db);

    // Points the entry at the comic; a label entry that would repeat the
    // comic in its label is deleted instead. False when a statement failed
    // (logged) or there is no such entry.
    bool assign(const ListItemId &entry, qulonglong comicInfoId);

private:
    QSqlQuery &prepared(std::optional<QSqlQuery> &query, const QString &statement);

    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_removeRepeatedLabelEntry;
    std::optional<QSqlQuery> m_updateLabelEntry;
    std::optional<QSqlQuery> m_updateReadingListEntry;
};
