#pragma once

#include "gui/themes/themable.h"

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTableView>

// The table of the classic comics view, over the comic model: stars in the
// rating column that a click on a selected row changes, marks for deleted
// comics and placeholders, drags of the selected comics, re-ordering of list
// rows by drops, and an image file dropped on a row offered as its cover.
class TessaryTableView
    : public QTableView
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessaryTableView(QWidget *parent = nullptr);

    // What the table's delegates paint with.
    const ComicsViewTableTheme &tableTheme() const { return theme.comicsViewTable; }

signals:
    // A new rating (1 to 5) was clicked for the comic at that index.
    void comicRated(int rating, const QModelIndex &index);
    // A readable image file was dropped on a row; the index is the row's
    // first column.
    void customCoverDropped(const QString &imagePath, const QModelIndex &index);

public slots:
    void closeRatingEditor();

protected slots:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    // A valid index in the rating column of a selected row.
    bool opensRatingEditor(const QModelIndex &index) const;
    void openRatingEditor(const QModelIndex &index);
    void performDrag();
    // Back to no drag in progress, as the item view's own drop handling does.
    void endDrag();

    bool m_editing = false;
    QModelIndex m_editedIndex;
    QPointer<QWidget> m_ratingEditor; // owned by the view's editor machinery
    QPoint m_dragStartPosition;
};
