#include "gui/library_widgets/tessaryreadinglistsviewitemdeletegate.h"

#include "gui/library_widgets/navigationtreeroles.h"

namespace {
bool isSeparator(const QModelIndex &index)
{
    return index.data(NavigationTree::listItemTypeRole).toInt() == NavigationTree::listSeparatorType;
}
} // namespace

TessaryReadingListsViewItemDeletegate::TessaryReadingListsViewItemDeletegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void TessaryReadingListsViewItemDeletegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    if (isSeparator(index))
        return;
    QStyleOptionViewItem hovered(option);
    if (hovered.state & QStyle::State_MouseOver)
        hovered.state |= QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, hovered, index);
}

QSize TessaryReadingListsViewItemDeletegate::sizeHint(const QStyleOptionViewItem &option,
                                                      const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(isSeparator(index) ? NavigationTree::separatorHeight : NavigationTree::rowHeight);
    return size;
}
