#include "menus/popupmenus.h"

#include <QMenu>
#include <QThread>

PopupMenus::PopupMenus(QWidget *parent)
    : m_parent(parent)
{
}

QMenu *PopupMenus::create(const QString &accessibleName)
{
    // A loop deeper than the one a menu was made in may have been started by
    // one of its entries, which then still runs.
    const int level = QThread::currentThread()->loopLevel();
    for (qsizetype i = m_made.size() - 1; i >= 0; --i) {
        const Made &made = m_made.at(i);
        if (made.menu && (made.loopLevel < level || made.menu->isVisible()))
            continue;
        delete made.menu.data();
        m_made.removeAt(i);
    }
    auto *menu = new QMenu(m_parent);
    menu->setAccessibleName(accessibleName);
    m_made.append({ menu, level });
    return menu;
}
