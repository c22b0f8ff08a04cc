#pragma once

#include <QStyledItemDelegate>

// Paints a row of the lists tree: separator rows stay blank and low, rows
// under the mouse look selected.
class TessaryReadingListsViewItemDeletegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TessaryReadingListsViewItemDeletegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
