#pragma once

#include "db/columnlists.h"
#include "db/comicdb.h"

#include <QSqlQuery>

#include <optional>

class QSqlDatabase;

// Whole comics by id, one at a time, on one connection: the statement is
// prepared once and its column positions are resolved at the first row, so a
// loop that loads many comics (a sync sends back every comic of which the
// server knows more) pays neither for every comic. Used on the connection's
// thread only, and not beyond the connection's life.
class ComicByIdLoader
{
public:
    explicit ComicByIdLoader(const QSqlDatabase &db);

    // Reads the database; none when no comic has the id or the statement fails.
    std::optional<ComicDB> load(quint64 comicId);

private:
    QSqlQuery m_query;
    bool m_prepared = false;
    ColumnPositions m_comicPositions;
    ColumnPositions m_infoPositions;
};
