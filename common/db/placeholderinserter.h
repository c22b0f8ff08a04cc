#pragma once

#include "db/placeholder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

// Inserts placeholder rows on one connection through one statement, prepared
// when the inserter is made: a list of thousands of missing comics spent a
// large part of its import preparing the same insert again for each.
class PlaceholderInserter
{
public:
    explicit PlaceholderInserter(const QSqlDatabase &db);

    // The new row's id; none, logged "Unable to insert a placeholder:", when
    // the insert fails.
    std::optional<quint64> insert(const Placeholder &placeholder);

private:
    QSqlQuery m_query;
    bool m_prepared = false;
};
