#include "gui/library_widgets/tessaryreadinglistsview.h"

#include "gui/library_widgets/tessaryreadinglistsviewitemdeletegate.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMimeData>

namespace {
// A list row being moved inside the tree; the standard handling judges it.
const QString listRowFormat = QStringLiteral("application/tessarylibrary-list-row");
} // namespace

TessaryReadingListsView::TessaryReadingListsView(QWidget *parent)
    : TessaryTreeView(parent)
{
    setAccessibleName(tr("Reading Lists"));
    setItemDelegate(new TessaryReadingListsViewItemDeletegate(this));
    // Separator rows are lower than the others.
    setUniformRowHeights(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
}

void TessaryReadingListsView::dragEnterEvent(QDragEnterEvent *event)
{
    TessaryTreeView::dragEnterEvent(event);
    event->acceptProposedAction();
}

void TessaryReadingListsView::dragMoveEvent(QDragMoveEvent *event)
{
    TessaryTreeView::dragMoveEvent(event);
    if (event->mimeData()->hasFormat(listRowFormat) || !model())
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (model()->canDropMimeData(event->mimeData(), event->proposedAction(), index.row(), index.column(),
                                 index.parent()))
        event->acceptProposedAction();
}
