/*
 * Holds the local comics as an ordered list of rows in which a row may be blank, so that the user
 * can line the comics up with something beside them. Moving swaps neighbouring rows, removing
 * replaces comics by blank rows at the end, and restoreAll puts the removed ones back into blank
 * rows. The row count therefore stays the same through all three.
 */
#include "localcomiclistmodel.h"

#include "jsonmodel.h"

void LocalComicListModel::load(const QList<ComicRecord> &comics)
{
    // No model signals are sent here or in addExtraRows, so both belong before a view is attached.
    m_rows.clear();
    m_removed.clear();
    for (const ComicRecord &comic : comics)
        m_rows.append(comic);
}

QModelIndex LocalComicListModel::index(int row, int column, const QModelIndex &parent) const
{
    return FlatTable::hasCell(*this, row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex LocalComicListModel::parent(const QModelIndex &) const
{
    return {};
}

Qt::ItemFlags LocalComicListModel::flags(const QModelIndex &index) const
{
    return FlatTable::flags(index);
}

int LocalComicListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LocalComicListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_rows.isEmpty() ? 0 : 1;
}

QVariant LocalComicListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows[index.row()];
    return row ? comicRecordFileName(*row) : QString();
}

QVariant LocalComicListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return tr("file name");
    return {};
}

void LocalComicListModel::moveSelectionUp(const QList<QModelIndex> &selectedIndexes)
{
    if (selectedIndexes.isEmpty())
        return;
    // Only the first and last index are read, so the selection must be one unbroken block in
    // ascending row order.
    const int first = selectedIndexes.first().row();
    const int last = selectedIndexes.last().row();
    if (first <= 0 || last < first || last >= m_rows.size())
        return;
    beginMoveRows(QModelIndex(), first, last, QModelIndex(), first - 1);
    // Each swap carries the row above one step down: moving C, D up in A, B, C, D gives A, C, B, D
    // and then A, C, D, B.
    for (int r = first; r <= last; ++r)
        m_rows.swapItemsAt(r, r - 1);
    endMoveRows();
}

void LocalComicListModel::moveSelectionDown(const QList<QModelIndex> &selectedIndexes)
{
    if (selectedIndexes.isEmpty())
        return;
    const int first = selectedIndexes.first().row();
    const int last = selectedIndexes.last().row();
    if (first < 0 || last < first || last + 1 >= m_rows.size())
        return;
    // Qt counts the destination in positions before the move and inserts in front of it, hence
    // last + 2: row 1 moving down one place passes 3.
    beginMoveRows(QModelIndex(), first, last, QModelIndex(), last + 2);
    // Runs from the bottom so that the row below the block travels up through it and the block
    // keeps its order.
    for (int r = last; r >= first; --r)
        m_rows.swapItemsAt(r, r + 1);
    endMoveRows();
}

void LocalComicListModel::addExtraRows(int numRows)
{
    m_extraRows = numRows;
    for (int i = 0; i < numRows; ++i)
        m_rows.append(std::nullopt);
}

void LocalComicListModel::removeComics(const QList<QModelIndex> &selectedIndexes)
{
    if (selectedIndexes.isEmpty())
        return;
    const int first = selectedIndexes.first().row();
    const int last = selectedIndexes.last().row();
    if (first < 0 || last < first || last >= m_rows.size())
        return;

    beginRemoveRows(QModelIndex(), first, last);
    int removed = 0;
    // Going backwards keeps the remaining row numbers valid, and prepending keeps the removed
    // comics in display order. Blank rows are not remembered.
    for (int r = last; r >= first; --r) {
        if (m_rows[r])
            m_removed.prepend(*m_rows[r]);
        m_rows.removeAt(r);
        ++removed;
    }
    endRemoveRows();

    const int end = int(m_rows.size());
    beginInsertRows(QModelIndex(), end, end + removed - 1);
    for (int i = 0; i < removed; ++i)
        m_rows.append(std::nullopt);
    endInsertRows();
}

void LocalComicListModel::restoreAll()
{
    qsizetype next = 0;
    // Each removed comic left a blank row behind, so there are enough blanks for all of them. They
    // fill the blanks from the top and may not return to their old places.
    for (int k = 0; k < m_rows.size() && next < m_removed.size(); ++k) {
        if (m_rows[k])
            continue;
        beginRemoveRows(QModelIndex(), k, k);
        m_rows.removeAt(k);
        endRemoveRows();
        beginInsertRows(QModelIndex(), k, k);
        m_rows.insert(k, m_removed[next++]);
        endInsertRows();
    }
    m_removed.clear();
}
