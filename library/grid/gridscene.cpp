/*
 * Forwards calls from C++ to functions of items in a loaded QML scene. A call first finds its item
 * by object name and gives up quietly with false or an empty map if it is not there; otherwise it
 * invokes the function by name and reportMissing logs a failure. No item pointer is kept between
 * calls, so a reload leaves nothing stale.
 */
#include "grid/gridscene.h"

#include "log/logger.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QVariant>

namespace {

// An item without the function: the scene and this class disagree.
bool reportMissing(bool invoked, const char *objectName, const char *function)
{
    // invokeMethod is also false when the name exists but the arguments do not fit.
    if (!invoked)
        QLOG_ERROR() << "Grid scene: the item" << objectName << "has no function" << function;
    return invoked;
}

} // namespace

GridScene::GridScene(QQuickView *view)
    : m_view(view)
{
}

QObject *GridScene::item(const char *objectName) const
{
    QQuickItem *root = m_view->rootObject();
    // findChild searches the root's descendants, not the root itself.
    return root ? root->findChild<QObject *>(QString::fromLatin1(objectName)) : nullptr;
}

bool GridScene::hasScroller() const
{
    return item("topScrollView") != nullptr;
}

bool GridScene::calculateCellWidths(int cellWidth) const
{
    QObject *grid = item("grid");
    if (!grid)
        return false;
    // QML functions with untyped parameters take QVariant, so a plain int argument would not
    // match.
    return reportMissing(QMetaObject::invokeMethod(grid, "calculateCellWidths", Q_ARG(QVariant, QVariant(cellWidth))),
                         "grid", "calculateCellWidths");
}

QVariantMap GridScene::capturePosition() const
{
    QObject *scroller = item("topScrollView");
    if (!scroller)
        return {};
    QVariant result;
    reportMissing(QMetaObject::invokeMethod(scroller, "capturePosition", Q_RETURN_ARG(QVariant, result)),
                  "topScrollView", "capturePosition");
    // After a failed call the result is still invalid and toMap makes it an empty map, as for a
    // missing scroller.
    return result.toMap();
}

bool GridScene::scrollToOrigin() const
{
    QObject *scroller = item("topScrollView");
    if (!scroller)
        return false;
    return reportMissing(QMetaObject::invokeMethod(scroller, "scrollToOrigin"), "topScrollView", "scrollToOrigin");
}

bool GridScene::restorePosition(int anchorRow, double offset, double itemExtent) const
{
    QObject *scroller = item("topScrollView");
    if (!scroller)
        return false;
    return reportMissing(QMetaObject::invokeMethod(scroller, "restorePosition", Q_ARG(QVariant, anchorRow),
                                                   Q_ARG(QVariant, offset), Q_ARG(QVariant, itemExtent)),
                         "topScrollView", "restorePosition");
}
