/*
 * Tests an entry's status first, when one is set, then leaves the text test to the base class, so
 * an entry must pass both.
 */
#include "cbl/cblimportfiltermodel.h"

#include "cbl/cblimportmodel.h"

CblImportFilterModel::CblImportFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterKeyColumn(-1);
}

void CblImportFilterModel::setStatusFilter(std::optional<int> status)
{
    m_statusFilter = status;
    invalidateRowsFilter();
}

bool CblImportFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The import model gives detail rows no data, so a text filter would drop them.
    if (sourceParent.isValid())
        return true;
    if (m_statusFilter) {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        if (index.data(CblImportModel::statusRole).toInt() != *m_statusFilter)
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
