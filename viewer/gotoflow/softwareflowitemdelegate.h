#pragma once

#include <QStyledItemDelegate>

// Draws a software go-to flow item as its thumbnail alone, centred, at its
// own size: no background, selection or text.
class SoftwareFlowItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
