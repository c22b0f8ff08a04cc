#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

// The entry list of the import dialog. The row under the mouse shows a
// "Find comic ›" button in its last column; a click on it asks for the
// find-comic page without changing the selection. Detail rows hold the
// widgets the dialog puts there and draw no branch.
class CblEntriesView : public QTreeView
{
    Q_OBJECT

public:
    CblEntriesView();

    // The button's rectangle in a cell, 4 pixels in from its right edge.
    static QRect findComicButtonRect(const QWidget *widget, const QRect &cellRect);
    static QString findComicText();

    bool isHoveredRow(const QModelIndex &index) const;
    QModelIndex hoveredIndex() const { return m_hoveredIndex; }

signals:
    void findComicRequested(const QModelIndex &index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    void setHoveredIndex(const QModelIndex &index);
    void repaintRow(const QModelIndex &index);

    QPersistentModelIndex m_hoveredIndex;
};
