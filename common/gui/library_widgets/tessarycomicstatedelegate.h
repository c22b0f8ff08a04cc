#pragma once

#include <QStyledItemDelegate>

// Paints the comics table's narrow state column: a mark for a comic that is
// gone from the library but still in the list, and for a placeholder.
class TessaryComicStateDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TessaryComicStateDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
