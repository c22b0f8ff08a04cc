#pragma once

#include "db/databaselifecycletypes.h"

#include <QList>
#include <QString>

// The last resort of the database salvage, for a database whose table pages
// cannot all be read (VACUUM INTO stops at the first of them): a new database
// with the same schema, filled table by table and row by row with every row
// that can still be read. Rows behind an unreadable page are reached again
// by seeking past it, and by the row ids its indexes still list. Rows whose
// parent row was lost are left out as well, so that the new database holds
// no dangling references. Reads the damaged file only.
namespace RowSalvage {

using LostRows = SalvageLostRows;

struct Outcome
{
    bool copied = false;
    QString error;
    // The tables that lost rows, in schema order.
    QList<LostRows> lost;
};

// rebuiltFile must not exist yet.
Outcome copyReadableRows(const QString &damagedFile, const QString &rebuiltFile);

// "comic_info 40 rows, comic at least 3 rows".
QString describe(const QList<LostRows> &lost);

} // namespace RowSalvage
