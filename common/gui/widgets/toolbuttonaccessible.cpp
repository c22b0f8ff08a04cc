/*
 * Puts a wrapper in front of Qt's accessible interface of a tool button. Qt asks the installed
 * factory for an interface; the factory has WrappedAccessible query again, declines that inner
 * query so that Qt makes its own, and returns the wrapper around the result. Action calls reach
 * the wrapper through interface_cast and are forwarded, except a toggle on a button with a default
 * action.
 */
#include "gui/widgets/toolbuttonaccessible.h"

#include "gui/widgets/wrappedaccessible.h"

#include <QAccessible>
#include <QAction>
#include <QPointer>
#include <QToolButton>

namespace {

class ToolButtonAccessible
    : public WrappedAccessible
    , public QAccessibleActionInterface
{
public:
    ToolButtonAccessible(QToolButton *button, QAccessibleInterface *own)
        : WrappedAccessible(button, own)
        , m_button(button)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Offered only when Qt's interface has actions, which is why the methods below use
        // own()->actionInterface() unchecked. The cast is needed because the caller gets a void
        // pointer and must receive the address of the action base, not of the whole object.
        if (type == QAccessible::ActionInterface && own()->actionInterface())
            return static_cast<QAccessibleActionInterface *>(this);
        return WrappedAccessible::interface_cast(type);
    }

    QStringList actionNames() const override { return own()->actionInterface()->actionNames(); }
    QString localizedActionName(const QString &name) const override
    {
        return own()->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return own()->actionInterface()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return own()->actionInterface()->keyBindingsForAction(name);
    }
    void doAction(const QString &name) override
    {
        // A click triggers the default action, whose trigger checks the
        // button and runs the command.
        if (name == toggleAction() && m_button && m_button->defaultAction()) {
            // On a disabled button nothing happens, and the return below keeps Qt's own toggle
            // from changing the check state.
            if (m_button->isEnabled())
                m_button->click();
            return;
        }
        own()->actionInterface()->doAction(name);
    }

private:
    QPointer<QToolButton> m_button;
};

QAccessibleInterface *toolButtonAccessibleFactory(const QString &className, QObject *object)
{
    // Qt also asks with the names of base classes, so a subclass of QToolButton can arrive here
    // too.
    if (WrappedAccessible::makingOwnInterface() || className != QLatin1String("QToolButton"))
        return nullptr;
    auto *button = qobject_cast<QToolButton *>(object);
    if (!button)
        return nullptr;
    QAccessibleInterface *own = WrappedAccessible::ownInterface(button);
    return own ? new ToolButtonAccessible(button, own) : nullptr;
}

} // namespace

void installToolButtonAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&toolButtonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
