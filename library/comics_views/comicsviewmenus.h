#pragma once

#include <QObject>
#include <QPoint>

// The slots through which the current comics view asks the window's menus
// for a context menu; the points are in the view's coordinates. Connected
// with function pointers, like the coordinator's. Main thread only.
class ComicsViewMenus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ComicsViewMenus() override = default;

public slots:
    // A request on the view's background.
    virtual void showComicsViewContextMenu(QPoint point) = 0;
    // A request on a comic.
    virtual void showComicsItemContextMenu(QPoint point) = 0;
};
