#pragma once

#include "db/comicitem.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// Whether records read earlier are still those of the library, by the rule of
// DBHelper::reloadComicRecord (the record is there, and a comic still points to
// the same comic information), without loading them again: a save over a
// thousand selected comics checks every one before it writes any. Each
// statement is prepared once, at its first use, and reused for the check's
// life, which must be no longer than the connection's.
class ComicRecordCheck
{
public:
    // What a save needs of a record that is still there.
    struct Presence
    {
        // A placeholder's stored cover key; always empty for the other kinds.
        std::optional<QString> placeholderCoverKey;
    };

    explicit ComicRecordCheck(const QSqlDatabase &db);

    // No value when the record is gone, its comic points to other
    // information, or the statement failed (logged).
    std::optional<Presence> check(const ComicRecord &record);

private:
    // The first row of the statement for the id, or no value.
    std::optional<QVariant> firstValue(std::optional<QSqlQuery> &query, const QString &statement, quint64 id);

    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_comic;
    std::optional<QSqlQuery> m_comicInfo;
    std::optional<QSqlQuery> m_placeholder;
};
