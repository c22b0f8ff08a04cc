/*
 * Registers a factory with Qt that picks an accessible interface by the class name Qt asks about.
 */
#include "accessibility/vieweraccessibility.h"

#include "accessibility/shownchildrenaccessible.h"
#include "accessibility/toolbaraccessible.h"

#include <QAccessible>
#include <QLatin1String>
#include <QWidget>

namespace Tessary {

namespace {

QAccessibleInterface *viewerAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("Viewer"))
        return new ShownChildrenAccessible(widget, QAccessible::Client);
    if (className == QLatin1String("Tessary::MainWindowViewer"))
        return new ShownChildrenAccessible(widget, QAccessible::Window);
    if (className == QLatin1String("QToolBar"))
        return new ToolBarAccessible(widget);
    // Null passes the class on to other factories. Qt asks again with each base class name in
    // turn, so a subclass of QToolBar still gets the interface above unless one is found for its
    // own name first.
    return nullptr;
}

} // namespace

void installViewerAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(viewerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace Tessary
