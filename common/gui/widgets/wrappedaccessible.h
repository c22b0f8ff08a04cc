#pragma once

#include <QAccessibleInterface>
#include <QPointer>

// The accessible side Qt makes for a widget, wrapped so that one part of it
// can be said or done otherwise; everything else is Qt's own. A factory
// makes the wrapper from inside QAccessible::queryAccessibleInterface:
//
//   if (WrappedAccessible::makingOwnInterface() || className != ...)
//       return nullptr;
//   QAccessibleInterface *own = WrappedAccessible::ownInterface(widget);
//   return own ? new Wrapper(widget, own) : nullptr;
//
// Qt caches its own interface apart for the same object; the wrapper takes
// it away when it goes.
class WrappedAccessible : public QAccessibleInterface
{
public:
    WrappedAccessible(QObject *object, QAccessibleInterface *own);
    ~WrappedAccessible() override;

    // Qt's own interface of the object; while it is being made, every
    // wrapping factory steps aside.
    static QAccessibleInterface *ownInterface(QObject *object);
    static bool makingOwnInterface();

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

protected:
    QAccessibleInterface *own() const { return m_own; }

private:
    QPointer<QObject> m_object;
    QAccessibleInterface *m_own;
};
