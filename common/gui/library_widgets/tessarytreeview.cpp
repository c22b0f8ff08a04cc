#include "gui/library_widgets/tessarytreeview.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace {
constexpr int expandDelayMs = 500;
constexpr int repaintIntervalMs = 50;
} // namespace

TessaryTreeView::TessaryTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setItemsExpandable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHeaderHidden(true);
    setIndentation(20);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    m_expandTimer.setObjectName(QStringLiteral("expandTimer"));
    m_repaintThrottle.setObjectName(QStringLiteral("repaintThrottle"));
    m_expandTimer.setSingleShot(true);
    connect(&m_expandTimer, &QTimer::timeout, this, &TessaryTreeView::expandCurrent);

    initTheme(this);
}

void TessaryTreeView::expandCurrent()
{
    const QModelIndex index = indexAt(m_hoverPoint);
    if (index.isValid())
        expand(index);
}

void TessaryTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (!m_pressed && !m_focusingIn)
        emit currentIndexChanged(current);
}

// A reset of the model leaves the tree without a current item, and the item
// view's focus-in then makes the first row current. That happens when the
// tree gets the focus back from a dialog that narrowed it (a smart list's
// preview of its query): reported, the row would be shown as if chosen, and
// recorded as the source to return to once the preview ends.
void TessaryTreeView::focusInEvent(QFocusEvent *event)
{
    const QScopedValueRollback focusing(m_focusingIn, true);
    QTreeView::focusInEvent(event);
}

void TessaryTreeView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid())
        clearSelection();
}

void TessaryTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    m_pressed = false;
}

// The menu the owner opens on a right press, and a drag started from the
// tree, take the button's release: without this the tree would stay pressed
// and stop reporting key moves until the next click on it. The press's own
// change of the current item has been made (and not reported) by then.
//
// The row under the pointer is painted as the selected one (the theme's hover
// look), so it must follow a pointer that moves. When a menu or dialog that
// covered the tree closes, Qt hands the tree a HoverEnter at wherever the
// pointer was left (often over a row, as the lists' New menu drops down over
// them), and that row would look chosen although nothing there is shown and
// the pointer never moved over it. So a HoverEnter never sets the hover row:
// a pointer that really comes in also sends a HoverMove at once, and a
// HoverMove that arrives where the last one was (nothing moved) is dropped.
bool TessaryTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        m_pressed = false;
        break;
    case QEvent::HoverEnter:
        return true;
    case QEvent::HoverMove: {
        const QPoint global = static_cast<QHoverEvent *>(event)->globalPosition().toPoint();
        if (global == m_lastHoverGlobal)
            return true;
        m_lastHoverGlobal = global;
        break;
    }
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void TessaryTreeView::startDrag(Qt::DropActions supportedActions)
{
    QTreeView::startDrag(supportedActions);
    m_pressed = false;
}

void TessaryTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    QTreeView::dragEnterEvent(event);
}

void TessaryTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeView::dragMoveEvent(event);
    const QPoint position = event->position().toPoint();
    if (indexAt(position).isValid()) {
        m_hoverPoint = position;
        m_expandTimer.start(expandDelayMs);
    }
    if (!m_repaintThrottle.isActive()) {
        m_repaintThrottle.setSingleShot(true);
        m_repaintThrottle.start(repaintIntervalMs);
        viewport()->repaint();
    }
}

void TessaryTreeView::applyTheme(const Theme &current)
{
    setStyleSheet(current.navigationTree.treeViewStyleSheet);
}
