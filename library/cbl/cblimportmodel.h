#pragma once

#include "cbl/cblimportentry.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>

// "Series #number (volume)" of a book, or its file name without a series.
QString cblBookLabel(const CblBook &book);

// The entries of a list being imported or matched again, one row each, with
// what the file says, what the entry will be linked to and its status. Every
// entry row has one child, the detail row, where the dialog puts the entry's
// detail panel. Holds the user's decisions until the list is written. The
// status is never stored: it follows from the entry whenever it is asked for.
// Main thread only.
class CblImportModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int statusRole = Qt::UserRole + 1;
    static constexpr int columnCountValue = 5;

    explicit CblImportModel(QObject *parent = nullptr);

    void setEntries(QList<CblImportEntry> entries);
    const QList<CblImportEntry> &entries() const { return m_entries; }
    // The colour of the Ambiguous and Missing statuses.
    void setWarningColor(const QColor &color);

    // Rows outside the entries are ignored by the three changes.
    void choose(int row, const CblCandidate &candidate);
    void useOriginalMatch(const QList<int> &rows);
    void importAsMissing(const QList<int> &rows);

    int status(int row) const;
    int countWithStatus(int status) const;
    // The entries whose chosen link is a library comic that has a file.
    int countWithComic() const { return m_withComic; }
    // The Ambiguous and Missing rows, ascending: the problems of the list.
    QList<int> unresolvedRows() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void recount();
    // Takes the entry out of the counts before a change and back after it.
    void uncount(const CblImportEntry &entry);
    void count(const CblImportEntry &entry);
    void rowChanged(int row);

    QList<CblImportEntry> m_entries;
    QColor m_warningColor;
    // Kept up to date with every change, so that a change of many rows
    // counts once per row, not over all entries each time.
    int m_counts[4] = { 0, 0, 0, 0 };
    int m_withComic = 0;
};
