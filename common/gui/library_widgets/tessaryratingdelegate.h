#pragma once

#include <QStyledItemDelegate>

// Paints the rating column as five stars and gives it a StarEditor. Made by
// the comics table with the table as parent; takes the star colours from the
// table's theme.
class TessaryRatingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TessaryRatingDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

private slots:
    void sendCloseEditor();
    void sendCommitData();
};
