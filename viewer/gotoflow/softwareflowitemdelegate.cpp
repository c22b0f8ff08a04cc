/*
 * Paints an item from its decoration role alone; an item without an icon is left blank.
 */
#include "gotoflow/softwareflowitemdelegate.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

void SoftwareFlowItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (icon.isNull())
        return;
    const QPixmap pixmap = icon.pixmap(option.decorationSize, QIcon::Normal, QIcon::Off);
    // Measured in device-independent pixels: a pixmap 200 pixels wide at ratio 2 counts as 100, so
    // in a cell 160 wide it starts 30 from the left.
    const QSizeF size = pixmap.deviceIndependentSize();
    const QRectF target(option.rect.x() + (option.rect.width() - size.width()) / 2.0,
                        option.rect.y() + (option.rect.height() - size.height()) / 2.0, size.width(), size.height());
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
