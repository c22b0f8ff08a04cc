/*
 * The normal cell is painted first, then the row's kind picks a theme icon to lay over its centre.
 * Rows of any other kind keep the plain cell. The icons come from the parent view, so the delegate
 * has to be created with a TessaryTableView as parent to show them.
 */
#include "gui/library_widgets/tessarycomicstatedelegate.h"

#include "gui/library_widgets/comicsviewroles.h"
#include "gui/library_widgets/tessarytableview.h"

#include <QPainter>

TessaryComicStateDelegate::TessaryComicStateDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void TessaryComicStateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto *view = qobject_cast<const TessaryTableView *>(parent());
    if (!view)
        return;

    const QString kind = index.data(ComicsTable::kindRole).toString();
    QIcon icon;
    if (kind == QLatin1String("DeletedComicInList"))
        icon = view->tableTheme().deletedComicIcon;
    else if (kind == QLatin1String("PlaceholderInList"))
        icon = view->tableTheme().placeholderComicIcon;
    else
        return;

    // In a 20 x 20 cell at the origin center() is (9, 9), so the icon covers pixels 4 to 15 and
    // leaves 4 free on each side.
    const QRect iconRect(option.rect.center() - QPoint(5, 5), QSize(12, 12));
    const QIcon::Mode mode = (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
    icon.paint(painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
}

QSize TessaryComicStateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(20, QStyledItemDelegate::sizeHint(option, index).height());
}
