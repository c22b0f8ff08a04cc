#pragma once

#include "db/comicitem.h"

#include <QAbstractItemModel>
#include <QList>

#include <optional>

// The comics being lined up against a volume's issues, in the order the user
// gives them. Removing comics leaves blank rows at the end, so the list keeps
// the length of the issue list beside it; restoring fills the first blank
// rows again.
class LocalComicListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    void load(const QList<ComicRecord> &comics);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Blank rows included, as empty optionals.
    const QList<std::optional<ComicRecord>> &rows() const { return m_rows; }
    int extraRows() const { return m_extraRows; }

    // The selection is one block, listed top to bottom, as the view gives it.
    void removeComics(const QList<QModelIndex> &selectedIndexes);
    void restoreAll();

public slots:
    void moveSelectionUp(const QList<QModelIndex> &selectedIndexes);
    void moveSelectionDown(const QList<QModelIndex> &selectedIndexes);
    void addExtraRows(int numRows);

private:
    QList<std::optional<ComicRecord>> m_rows;
    QList<ComicRecord> m_removed; // newest removals first
    int m_extraRows = 0;
};
