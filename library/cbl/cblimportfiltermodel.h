#pragma once

#include <QSortFilterProxyModel>

#include <optional>

// The entries of the import model filtered by status and by text, over all
// columns and ignoring case. Detail rows always pass with their entry.
class CblImportFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CblImportFilterModel(QObject *parent = nullptr);

    // A status number (0 to 3), or none for every entry; filters again at once
    // (Qt 6.4 keeps invalidateRowsFilter protected).
    void setStatusFilter(std::optional<int> status);
    std::optional<int> statusFilter() const { return m_statusFilter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::optional<int> m_statusFilter;
};
