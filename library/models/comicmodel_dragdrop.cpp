/*
 * Packs dragged rows into mime data and applies a drop that reorders the list shown. A drop is
 * resolved to rows of this model, the final order is worked out from the old positions, and the
 * rows are moved one by one under Qt's move notifications. Only then is the order written to the
 * library. When the write fails, the model reloads, so that the screen goes back to what is
 * stored.
 */
#include "models/comicmodel.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "gui/widgets/comicmimedata.h"
#include "log/logger.h"
#include "models/comicitemaccessors.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

QStringList ComicModel::mimeTypes() const
{
    QLOG_DEBUG() << "mimeTypes";
    return { comicIdsMimeType };
}

QMimeData *ComicModel::mimeData(const QModelIndexList &indexes) const
{
    QList<quint64> comicIds;
    QList<ComicRowId> rowIds;
    // A view drags every selected cell, so one row comes once per column.
    for (const QModelIndex &mi : ownRows(indexes)) {
        const ComicItem &item = m_items.at(mi.row());
        // A row without a comic record is left out of comicIds but still goes into rowIds, so the
        // two payloads can differ in length.
        if (const ComicDB *comic = item.comicRecord())
            comicIds.append(comic->id);
        rowIds.append(comicRowIdOf(item));
    }
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Pinned, as the readers of the format are.
        stream.setVersion(QDataStream::Qt_6_4);
        stream << comicIds;
    }
    auto *data = new QMimeData();
    data->setData(comicIdsMimeType, bytes);
    comicRowsToMimeData(data, rowIds);
    return data;
}

bool ComicModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    return m_isReorderable && data && data->hasFormat(comicIdsMimeType);
}

bool ComicModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                              const QModelIndex &parent)
{
    QLOG_TRACE() << ">>>>>>>>>>>>>>dropMimeData ComicModel<<<<<<<<<<<<<<<<<" << parent << row << column;
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QList<ComicRowId> dragged = mimeDataToComicRows(data);
    if (dragged.isEmpty())
        return false;

    const int count = int(m_items.size());
    // Qt passes row -1 for a drop that is not between two rows; here that means the end of the
    // list.
    const int target = (row < 0 || row > count) ? count : row;

    QList<int> draggedRows;
    // A single dragged row that this model cannot find refuses the whole drop, before anything has
    // moved.
    for (const QModelIndex &mi : indexesForRowIds(dragged)) {
        if (!mi.isValid())
            return false;
        draggedRows.append(mi.row());
    }
    std::sort(draggedRows.begin(), draggedRows.end());
    draggedRows.erase(std::unique(draggedRows.begin(), draggedRows.end()), draggedRows.end());
    if (draggedRows.contains(target))
        return false;

    // Lists old row numbers in their new places: with five rows, dropping 1 and 3 at 4 gives 0, 2,
    // 1, 3, 4.
    QList<int> newOrder;
    newOrder.reserve(count);
    for (int old = 0; old < count; ++old) {
        if (old == target)
            newOrder += draggedRows;
        if (!draggedRows.contains(old))
            newOrder.append(old);
    }
    if (target == count)
        newOrder += draggedRows;
    QLOG_TRACE() << "new order" << newOrder;

    // Moved in ascending row order whatever the payload's order (grid and
    // table drags follow the selection), so the rows end as newOrder says.
    QList<ComicRowId> movedIds;
    for (const int old : std::as_const(draggedRows))
        movedIds.append(comicRowIdOf(m_items.at(old)));
    int t = target;
    bool moved = false;
    for (const ComicRowId &rowId : std::as_const(movedIds)) {
        const QModelIndex current = indexForRowId(rowId);
        if (!current.isValid())
            continue;
        const int j = current.row();
        // A row directly above the target is in place already. beginMoveRows refuses such a move,
        // and the refusal would be taken for a failure below.
        if (j == t || j + 1 == t)
            continue;
        if (!beginMoveRows(QModelIndex(), j, j, QModelIndex(), t)) {
            // Earlier moves stand on screen but were never stored.
            if (moved)
                reload();
            return false;
        }
        // Qt counts the target before the row is taken out, QList::move after it: moving row 1 to
        // target 4 is move(1, 3).
        m_items.move(j, j < t ? t - 1 : t);
        endMoveRows();
        moved = true;
        // A row that came from below pushes the target down by one, so the next dragged row lands
        // after it and not before.
        if (j > t)
            ++t;
    }

    QList<quint64> comicIds;
    QList<ListItemId> entries;
    // Favorites are stored by comic id, labels and reading lists by entry id, so both lists are
    // gathered in the new row order.
    for (const ComicItem &item : std::as_const(m_items)) {
        if (const auto *comic = std::get_if<ComicItemCase::Comic>(&item))
            comicIds.append(comic->comic.id);
        else if (const ListEntry *entry = listEntryOf(item))
            entries.append(entry->id);
    }
    bool stored = false;
    {
        // The block ends this connection before the reload below opens one of its own.
        OwnedConnection connection(m_databasePath);
        if (connection.isOpen()) {
            switch (m_mode) {
            case Favorites:
                stored = DBHelper::reasignOrderToFavorites(comicIds, connection.db());
                break;
            case Label:
                stored = DBHelper::reorderEntries(labelEntryTable, m_sourceId, entries, connection.db());
                break;
            case ReadingList:
                stored = DBHelper::reorderEntries(readingListEntryTable, m_sourceId, entries, connection.db());
                break;
            default:
                break;
            }
        }
    }
    if (!stored) {
        reload();
        return false;
    }
    emit resortedIndexes(newOrder);
    // With a dragged row above the target, target - 1 falls inside the moved block: 1 and 3
    // dropped at 4 select row 3.
    emit newSelectedIndex(index(draggedRows.first() < target ? target - 1 : target, 0));
    return true;
}
