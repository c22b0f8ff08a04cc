#include "gui/widgets/toolbuttonaccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QPointer>
#include <QToolButton>

namespace {

// Set while Qt's own interface of a button is being made for the wrapper.
bool makingOwnInterface = false;

class ToolButtonAccessible
    : public QAccessibleInterface
    , public QAccessibleActionInterface
{
public:
    ToolButtonAccessible(QToolButton *button, QAccessibleInterface *own)
        : m_button(button)
        , m_own(own)
    {
    }
    ~ToolButtonAccessible() override
    {
        // Qt's interface was cached apart for the same button: it goes with
        // this one.
        if (const QAccessible::Id id = QAccessible::uniqueId(m_own))
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return m_button && m_own->isValid(); }
    QObject *object() const override { return m_button; }
    QWindow *window() const override { return m_own->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_own->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_own->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_own->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_own->parent(); }
    QAccessibleInterface *child(int index) const override { return m_own->child(index); }
    int childCount() const override { return m_own->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_own->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_own->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_own->setText(t, text); }
    QRect rect() const override { return m_own->rect(); }
    QAccessible::Role role() const override { return m_own->role(); }
    QAccessible::State state() const override { return m_own->state(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && m_own->actionInterface())
            return static_cast<QAccessibleActionInterface *>(this);
        return m_own->interface_cast(type);
    }

    QStringList actionNames() const override { return m_own->actionInterface()->actionNames(); }
    QString localizedActionName(const QString &name) const override
    {
        return m_own->actionInterface()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return m_own->actionInterface()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return m_own->actionInterface()->keyBindingsForAction(name);
    }
    void doAction(const QString &name) override
    {
        // A click triggers the default action, whose trigger checks the
        // button and runs the command.
        if (name == toggleAction() && m_button && m_button->defaultAction()) {
            if (m_button->isEnabled())
                m_button->click();
            return;
        }
        m_own->actionInterface()->doAction(name);
    }

private:
    QPointer<QToolButton> m_button;
    QAccessibleInterface *m_own;
};

QAccessibleInterface *toolButtonAccessibleFactory(const QString &className, QObject *object)
{
    if (makingOwnInterface || className != QLatin1String("QToolButton"))
        return nullptr;
    auto *button = qobject_cast<QToolButton *>(object);
    if (!button)
        return nullptr;
    makingOwnInterface = true;
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(button);
    makingOwnInterface = false;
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
