#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints a folder row of the side bar: a bar at the tree's left edge for a
// folder not completed, and a dot at the icon of a folder added or updated
// within the recent range. Rows under the mouse look selected.
class TessaryFoldersViewItemDeletegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TessaryFoldersViewItemDeletegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // From the tree's theme, or the default yellow outside a folders tree.
    QColor notCompletedColor() const;
    QColor newItemColor() const;
};
