#pragma once

#include <QVariantMap>

class QObject;
class QQuickView;

// The grid view's calls into its QML scene, each QML function named once
// here. The scene's items are looked up by object name at every call, since
// the scene may be reloaded; while an item is missing (the scene is not
// loaded yet) a call does nothing and says so by its result. An item that is
// there without the function is a scene out of step with this class: the
// call logs the function's name. Not owned: the view. Main thread only.
class GridScene
{
public:
    explicit GridScene(QQuickView *view);

    // Whether the scroller "topScrollView" is there to ask.
    bool hasScroller() const;
    // "grid".calculateCellWidths(cellWidth).
    bool calculateCellWidths(int cellWidth) const;
    // "topScrollView".capturePosition(): the map with "viewRow", "offset",
    // "itemExtent" and "header"; empty when it cannot be asked.
    QVariantMap capturePosition() const;
    // "topScrollView".scrollToOrigin().
    bool scrollToOrigin() const;
    // "topScrollView".restorePosition(anchorRow, offset, itemExtent).
    bool restorePosition(int anchorRow, double offset, double itemExtent) const;

private:
    QObject *item(const char *objectName) const;

    QQuickView *m_view;
};
