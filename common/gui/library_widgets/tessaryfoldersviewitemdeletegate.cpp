/*
 * A folder row is painted in three layers: the bar for an unfinished folder, the standard item,
 * then the dot for a recent one. The model's roles decide which marks appear, and the parent
 * tree's theme gives their colours. Both marks save and restore the painter, because the view
 * shares it between rows.
 */
#include "gui/library_widgets/tessaryfoldersviewitemdeletegate.h"

#include "gui/library_widgets/navigationtreeroles.h"
#include "gui/library_widgets/tessaryfoldersview.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>

namespace {
const QColor defaultColor(237, 197, 24);

// Either date is enough, and the limit itself is excluded: with a range of 86400, a folder added
// 3600 seconds ago is recent, one added exactly 86400 seconds ago is not. A missing date reads as
// 0, which makes the folder as old as the epoch.
bool isRecent(const QModelIndex &index)
{
    if (!index.data(NavigationTree::folderShowRecentRole).toBool())
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 range = index.data(NavigationTree::folderRecentRangeRole).toLongLong();
    const qint64 added = index.data(NavigationTree::folderAddedRole).toLongLong();
    const qint64 updated = index.data(NavigationTree::folderUpdatedRole).toLongLong();
    return now - added < range || now - updated < range;
}
} // namespace

TessaryFoldersViewItemDeletegate::TessaryFoldersViewItemDeletegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QColor TessaryFoldersViewItemDeletegate::notCompletedColor() const
{
    if (const auto *tree = qobject_cast<const TessaryFoldersView *>(parent()))
        return tree->navigationTheme().folderNotCompletedColor;
    return defaultColor;
}

QColor TessaryFoldersViewItemDeletegate::newItemColor() const
{
    if (const auto *tree = qobject_cast<const TessaryFoldersView *>(parent()))
        return tree->navigationTheme().newItemColor;
    return defaultColor;
}

void TessaryFoldersViewItemDeletegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The option is const and shared with the view, so the hover look is set on a copy.
    QStyleOptionViewItem hovered(option);
    if (hovered.state & QStyle::State_MouseOver)
        hovered.state |= QStyle::State_Selected;

    if (!index.data(NavigationTree::folderCompletedRole).toBool()) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(notCompletedColor());
        // Starts at x = 0 instead of option.rect.x(), which is indented for nested folders, so the
        // bars of all levels line up.
        painter->drawRect(0, option.rect.y(), 2, option.rect.height());
        painter->restore();
    }

    QStyledItemDelegate::paint(painter, hovered, index);

    if (isRecent(index)) {
        QStyleOptionViewItem item(option);
        // Fills in the row's icon and text; without them the style could not work out where the
        // decoration lies.
        initStyleOption(&item, index);
        const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        const QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, item.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(newItemColor());
        // With a 16-pixel icon at x = 20, right() is 35 and the dot spans 30 to 36, one pixel past
        // the icon's corner.
        painter->drawEllipse(QRect(decoration.right() - 5, decoration.top(), 7, 7));
        painter->restore();
    }
}

QSize TessaryFoldersViewItemDeletegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(NavigationTree::rowHeight);
    return size;
}
