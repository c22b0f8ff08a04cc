/*
 * Forwards every accessibility call to the interface Qt made for the same object, so a subclass
 * overrides only what it wants to change. ownInterface obtains that interface by running Qt's
 * query a second time with a flag raised; factories that check the flag decline, which keeps the
 * query from recursing into them.
 */
#include "gui/widgets/wrappedaccessible.h"

#include <QAccessible>

namespace {

// Shared by all wrapping factories and not synchronised, so interfaces have to be queried from one
// thread.
bool makingOwn = false;

} // namespace

WrappedAccessible::WrappedAccessible(QObject *object, QAccessibleInterface *own)
    : m_object(object)
    , m_own(own)
{
}

WrappedAccessible::~WrappedAccessible()
{
    // Qt's cache owns the wrapped interface, so it is removed by its id; a plain delete would
    // leave the cache with a dangling entry.
    if (const QAccessible::Id id = QAccessible::uniqueId(m_own))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *WrappedAccessible::ownInterface(QObject *object)
{
    makingOwn = true;
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(object);
    makingOwn = false;
    return own;
}

bool WrappedAccessible::makingOwnInterface()
{
    return makingOwn;
}

bool WrappedAccessible::isValid() const
{
    // Once the object is destroyed the QPointer is null and m_own is not touched. The forwarding
    // methods have no such check, so callers ask isValid() first.
    return m_object && m_own->isValid();
}

QObject *WrappedAccessible::object() const
{
    return m_object;
}

QWindow *WrappedAccessible::window() const
{
    return m_own->window();
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
WrappedAccessible::relations(QAccessible::Relation match) const
{
    return m_own->relations(match);
}

QAccessibleInterface *WrappedAccessible::focusChild() const
{
    return m_own->focusChild();
}

QAccessibleInterface *WrappedAccessible::childAt(int x, int y) const
{
    return m_own->childAt(x, y);
}

QAccessibleInterface *WrappedAccessible::parent() const
{
    return m_own->parent();
}

QAccessibleInterface *WrappedAccessible::child(int index) const
{
    return m_own->child(index);
}

int WrappedAccessible::childCount() const
{
    return m_own->childCount();
}

int WrappedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return m_own->indexOfChild(child);
}

QString WrappedAccessible::text(QAccessible::Text t) const
{
    return m_own->text(t);
}

void WrappedAccessible::setText(QAccessible::Text t, const QString &text)
{
    m_own->setText(t, text);
}

QRect WrappedAccessible::rect() const
{
    return m_own->rect();
}

QAccessible::Role WrappedAccessible::role() const
{
    return m_own->role();
}

QAccessible::State WrappedAccessible::state() const
{
    return m_own->state();
}

void *WrappedAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // What comes back belongs to Qt's interface, not to the wrapper; a subclass that replaces the
    // action interface has to override this as well.
    return m_own->interface_cast(type);
}
