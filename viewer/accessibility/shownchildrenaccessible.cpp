/*
 * Builds the accessible child list afresh from the widget's children at each call, so count,
 * lookup and index share one filter and agree as long as no child is shown or hidden in between.
 */
#include "accessibility/shownchildrenaccessible.h"

#include <QWidget>

ShownChildrenAccessible::ShownChildrenAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

QWidgetList ShownChildrenAccessible::shownChildren(const QWidget *widget)
{
    QWidgetList shown;
    if (!widget)
        return shown;
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // Explicitly hidden, not merely off screen: a child of a window that
        // is minimised still counts.
        if (child && !child->isWindow() && !child->isHidden())
            shown.append(child);
    }
    return shown;
}

int ShownChildrenAccessible::childCount() const
{
    return int(shownChildren(widget()).size());
}

QAccessibleInterface *ShownChildrenAccessible::child(int index) const
{
    const QWidgetList children = shownChildren(widget());
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int ShownChildrenAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // An object that is not a widget casts to null, which the list never holds, so it gives -1
    // just as a hidden child does.
    return int(shownChildren(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
}
