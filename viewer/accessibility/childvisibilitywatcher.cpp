/*
 * Watches one widget and its child widgets through an event filter, and raises an accessible
 * reorder event on that widget when a direct, non-window child is shown or hidden.
 */
#include "accessibility/childvisibilitywatcher.h"

#include <QAccessible>
#include <QChildEvent>
#include <QWidget>

ChildVisibilityWatcher::ChildVisibilityWatcher(QWidget *watched)
    : QObject(watched)
    , m_watched(watched)
{
    watched->installEventFilter(this);
    // Children present already send no ChildAdded, so they are taken on here.
    for (QObject *child : watched->children())
        watchChild(child);
}

void ChildVisibilityWatcher::watchChild(QObject *child)
{
    if (child != this && child->isWidgetType())
        child->installEventFilter(this);
}

bool ChildVisibilityWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::ChildAdded)
            watchChild(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    // A child moved to another parent keeps this filter, so its parent is checked at each event.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->parent() == m_watched
        && !static_cast<QWidget *>(watched)->isWindow())
        announce();
    return false;
}

void ChildVisibilityWatcher::announce()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(m_watched, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
