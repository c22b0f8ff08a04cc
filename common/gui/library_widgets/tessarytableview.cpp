#include "gui/library_widgets/tessarytableview.h"

#include "gui/library_widgets/comicsviewroles.h"
#include "gui/library_widgets/stareditor.h"
#include "gui/library_widgets/tessarycomicstatedelegate.h"
#include "gui/library_widgets/tessaryratingdelegate.h"

#include "core/log/logger.h"
#include "db/coverimage.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

namespace {

QString droppedImagePath(const QMimeData *data)
{
    return data && data->hasUrls() ? imageFileOfDroppedUrls(data->urls()) : QString();
}

} // namespace

TessaryTableView::TessaryTableView(QWidget *parent)
    : QTableView(parent)
{
    setAlternatingRowColors(true);
    verticalHeader()->setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setShowGrid(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegateForColumn(ComicsTable::ratingColumn, new TessaryRatingDelegate(this));
    setItemDelegateForColumn(ComicsTable::stateColumn, new TessaryComicStateDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAccessibleName(tr("Comics"));

    initTheme(this);
}

void TessaryTableView::closeRatingEditor()
{
    m_editing = false;
    if (m_ratingEditor)
        closeEditor(m_ratingEditor, QAbstractItemDelegate::NoHint);
    m_ratingEditor = nullptr;
}

void TessaryTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    m_editing = false;
    m_ratingEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

// The rating goes to whoever stores it; nothing is written to the model here.
void TessaryTableView::commitData(QWidget *editor)
{
    const auto *starEditor = qobject_cast<StarEditor *>(editor);
    if (starEditor && starEditor->ratingChosen())
        emit comicRated(starEditor->starRating().starCount(), m_editedIndex);
}

bool TessaryTableView::opensRatingEditor(const QModelIndex &index) const
{
    return index.isValid() && index.column() == ComicsTable::ratingColumn && selectionModel()
            && selectionModel()->isSelected(index);
}

void TessaryTableView::openRatingEditor(const QModelIndex &index)
{
    m_editing = true;
    m_editedIndex = index;
    edit(index);
    m_ratingEditor = indexWidget(index);
}

void TessaryTableView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (opensRatingEditor(index)) {
        if (!m_editing) {
            openRatingEditor(index);
        } else if (index.row() != m_editedIndex.row()) {
            // The next move opens the new row's editor.
            closeRatingEditor();
            return;
        }
    } else {
        closeRatingEditor();
    }

    if (!(event->buttons() & Qt::LeftButton))
        return;
    if ((position - m_dragStartPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    performDrag();
}

void TessaryTableView::performDrag()
{
    if (!model() || !selectionModel())
        return;
    QLOG_DEBUG() << "performDrag";
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectionModel()->selectedRows(0)));
    drag->setPixmap(theme.comicsViewToolbar.openInTessaryIcon.pixmap(QSize(18, 18), QIcon::Normal, QIcon::Off));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TessaryTableView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (opensRatingEditor(index)) {
        if (!m_editing)
            openRatingEditor(index);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_dragStartPosition = position;
}

void TessaryTableView::leaveEvent(QEvent *event)
{
    closeRatingEditor();
    event->accept();
}

void TessaryTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedImagePath(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTableView::dragEnterEvent(event);
    if (model() && model()->canDropMimeData(event->mimeData(), event->proposedAction(), 0, 0, QModelIndex()))
        event->acceptProposedAction();
    QLOG_DEBUG() << "drag enter table";
}

void TessaryTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedImagePath(event->mimeData()).isEmpty() && indexAt(event->position().toPoint()).isValid()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTableView::dragMoveEvent(event);
    if (model() && model()->canDropMimeData(event->mimeData(), event->proposedAction(), 0, 0, QModelIndex()))
        event->acceptProposedAction();
    QLOG_DEBUG() << "dragMoveEvent table";
}

void TessaryTableView::dropEvent(QDropEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    const QString imagePath = droppedImagePath(event->mimeData());
    if (!imagePath.isEmpty() && index.isValid()) {
        emit customCoverDropped(imagePath, index.siblingAtColumn(0));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        endDrag();
        return;
    }

    if (!model() || !model()->canDropMimeData(event->mimeData(), event->proposedAction(), 0, 0, QModelIndex())) {
        event->ignore();
        endDrag();
        return;
    }

    int destinationRow = -1;
    if (index.isValid()) {
        destinationRow = index.row();
        if (position.y() >= visualRect(index).center().y())
            ++destinationRow;
    }
    if (model()->dropMimeData(event->mimeData(), Qt::MoveAction, destinationRow, 0, QModelIndex())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    QLOG_DEBUG() << "drop on table";
    endDrag();
}

// The item view's own drag handling put the view in its dragging state and
// draws a drop indicator while in it; that drop handling is replaced here, so
// the state is left here too, or the indicator would stay on screen.
void TessaryTableView::endDrag()
{
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void TessaryTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
}

void TessaryTableView::applyTheme(const Theme &current)
{
    setStyleSheet(current.comicsViewTable.tableViewStyleSheet);
}
