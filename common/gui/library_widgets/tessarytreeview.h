#pragma once

#include "gui/themes/themable.h"

#include <QModelIndex>
#include <QPoint>
#include <QTimer>
#include <QTreeView>

// The base of the side bar's folder and list trees: opens the folder that
// something is dragged and held over, clears the selection on a click into
// empty space, and reports the changes of the current item that did not come
// from a click (keys, code), since clicks are reported by `clicked`. The
// first row Qt makes current on a focus-in, in a tree without a current item,
// is no one's choice and is not reported.
class TessaryTreeView
    : public QTreeView
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessaryTreeView(QWidget *parent = nullptr);

signals:
    void currentIndexChanged(const QModelIndex &current);

protected slots:
    // Expands the item at the last position a drag rested on, if any.
    void expandCurrent();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    // Children of the view, so that they can be found by name.
    QTimer m_expandTimer { this };
    QTimer m_repaintThrottle { this }; // only whether it runs is looked at
    QPoint m_hoverPoint;
    QPoint m_lastHoverGlobal { -1, -1 }; // where the pointer was at the last hover move passed on
    bool m_pressed = false; // a button went down on the view and is not released yet
    bool m_focusingIn = false; // inside the item view's own focus-in handling
};
