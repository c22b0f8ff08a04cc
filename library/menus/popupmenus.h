#pragma once

#include <QList>
#include <QPointer>

class QMenu;
class QString;
class QWidget;

// The window's pop-up menus (shown with popup(), not run with exec()). An
// entry may open a dialog, a question or another nested event loop from the
// menu's own mouse or key handler, and such a loop delivers deferred
// deletions: a menu deleted when it hides would be freed under that handler.
// So a menu made here is never deleted by its own hiding; it is deleted when
// a later menu is made from the event loop it was made in, where none of its
// entries can still be running. The rest go with the parent. Main thread only.
class PopupMenus
{
public:
    explicit PopupMenus(QWidget *parent);

    // A new empty menu, a child of the parent.
    QMenu *create(const QString &accessibleName);

private:
    struct Made
    {
        QPointer<QMenu> menu;
        // The event loop level the menu was made at.
        int loopLevel = 0;
    };

    QWidget *m_parent;
    QList<Made> m_made;
};
