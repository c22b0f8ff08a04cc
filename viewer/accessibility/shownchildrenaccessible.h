#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

// The accessible side of a widget whose children come and go: it lists only
// the children a reader can see now (not hidden, not windows of their own),
// in their stacking order. Qt's own interface of a scroll area lists its
// viewport and scroll bars alone, so what floats over the page would never
// reach a screen reader; the interface of any other widget lists hidden
// children too, so a closed popup would stay in the tree.
class ShownChildrenAccessible : public QAccessibleWidget
{
public:
    ShownChildrenAccessible(QWidget *widget, QAccessible::Role role);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // The children listed now.
    static QWidgetList shownChildren(const QWidget *widget);
};
