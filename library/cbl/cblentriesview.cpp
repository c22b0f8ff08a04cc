/*
 * Draws the entry list's hover button and turns clicks on it into a signal. The button is no
 * widget: the delegate paints it in the hovered row, and the press handler tests the mouse against
 * the same rectangle function, so picture and click area stay together. Mouse moves set the
 * hovered index, which repaints the row left and the row entered. Top-level rows are entries, and
 * rows below them are detail rows, which take their height from the widget placed in them and are
 * left out of hovering and painting.
 */
#include "cbl/cblentriesview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Painting, sizing and click testing share this column index; it has to follow the model's column
// order.
constexpr int buttonColumn = 4;

// The model's depth tells the rows apart: an entry has no parent index, a detail row has its entry
// as parent.
bool isDetailRow(const QModelIndex &index)
{
    return index.isValid() && index.parent().isValid();
}

class CblEntriesDelegate : public QStyledItemDelegate
{
public:
    explicit CblEntriesDelegate(CblEntriesView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (isDetailRow(index))
            return;
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != buttonColumn || !m_view->isHoveredRow(index))
            return;
        // initFrom() also fills in the view's own state and rectangle, so both are set after it.
        QStyleOptionButton button;
        button.initFrom(m_view);
        button.text = CblEntriesView::findComicText();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.rect = CblEntriesView::findComicButtonRect(m_view, option.rect);
        m_view->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_view);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Width 0 keeps a panel from widening the columns. The widget sits in column 0, so each
        // column of the row looks there, and a row without a widget has height 0.
        if (isDetailRow(index)) {
            const QWidget *widget = m_view->indexWidget(index.siblingAtColumn(0));
            return QSize(0, widget ? widget->sizeHint().height() : 0);
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == buttonColumn) {
            // The cell of 1000 is just large enough not to cut the button, which gives its natural
            // size. The 2 pixels added to the height are those findComicButtonRect() takes off: a
            // button of 24 makes a row of at least 26, and 26 - 2 leaves 24.
            const QRect button = CblEntriesView::findComicButtonRect(m_view, QRect(0, 0, 1000, 1000));
            size.setWidth(button.width() + 8);
            size.setHeight(qMax(size.height(), button.height() + 2));
        }
        return size;
    }

private:
    CblEntriesView *m_view;
};

} // namespace

CblEntriesView::CblEntriesView()
{
    // Without tracking, moves arrive only while a button is held, and hovering would not work.
    setMouseTracking(true);
    // Entry rows and detail rows differ in height, so each has to be measured.
    setUniformRowHeights(false);
    setItemDelegate(new CblEntriesDelegate(this));
}

QString CblEntriesView::findComicText()
{
    return tr("Find comic ›");
}

QRect CblEntriesView::findComicButtonRect(const QWidget *widget, const QRect &cellRect)
{
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = findComicText();
    const QSize textSize = widget->fontMetrics().size(Qt::TextShowMnemonic, option.text);
    QSize size = widget->style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, widget);
    size.setHeight(qMin(size.height(), cellRect.height() - 2));
    QRect rect(QPoint(0, 0), size);
    // Centring settles the vertical place; the next line then changes the horizontal one alone. In
    // a cell whose right edge is 499 the button ends at 495.
    rect.moveCenter(cellRect.center());
    rect.moveRight(cellRect.right() - 4);
    return rect;
}

bool CblEntriesView::isHoveredRow(const QModelIndex &index) const
{
    // Columns are not compared, so each cell of the hovered row answers true. The stored index is
    // persistent: it follows its row when others are inserted and turns invalid when the row is
    // removed.
    return m_hoveredIndex.isValid() && index.isValid() && !isDetailRow(index) && index.row() == m_hoveredIndex.row()
            && index.parent() == m_hoveredIndex.parent();
}

void CblEntriesView::setHoveredIndex(const QModelIndex &index)
{
    const QModelIndex old = m_hoveredIndex;
    if (!index.isValid() && !old.isValid())
        return;
    // Moves within one row end here and cause no repaint.
    if (index.isValid() && old.isValid() && index.row() == old.row() && index.parent() == old.parent())
        return;
    m_hoveredIndex = index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
    repaintRow(old);
    repaintRow(m_hoveredIndex);
}

void CblEntriesView::repaintRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QRect rect = visualRect(index);
    // The whole viewport width is updated, because the branch arrow and the button lie outside the
    // rectangle of column 0.
    viewport()->update(QRect(0, rect.top(), viewport()->width(), rect.height()));
}

void CblEntriesView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredIndex(isDetailRow(index) ? QModelIndex() : index);
    QTreeView::mouseMoveEvent(event);
}

void CblEntriesView::leaveEvent(QEvent *event)
{
    setHoveredIndex(QModelIndex());
    QTreeView::leaveEvent(event);
}

void CblEntriesView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    // A hit returns before the base class sees the press, which would select the row. Other mouse
    // buttons, cells and detail rows take the normal way.
    if (event->button() == Qt::LeftButton && index.isValid() && !isDetailRow(index) && index.column() == buttonColumn
        && findComicButtonRect(this, visualRect(index)).contains(position)) {
        emit findComicRequested(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CblEntriesView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (isDetailRow(index)) {
        painter->fillRect(rect, palette().base());
        return;
    }
    // The arrow shows on open entries and on the hovered one, so a closed list stays plain.
    if (isExpanded(index) || isHoveredRow(index))
        QTreeView::drawBranches(painter, rect, index);
}
