/*
 * Builds a QAction from constant texts, an id and flag bits, taking its shortcut from the
 * shortcuts manager.
 */
#include "gui/shortcuts/actionrow.h"

#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QCoreApplication>

namespace ActionRows {

QAction *makeAction(const char *context, const char *id, const char *text, const char *toolTip, unsigned flags,
                    QObject *parent)
{
    auto *action = new QAction(parent);
    if (text)
        action->setText(QCoreApplication::translate(context, text));
    if (toolTip)
        action->setToolTip(QCoreApplication::translate(context, toolTip));
    // The id stays on the action as its data, so the action can be matched to its shortcut entry.
    if (id) {
        const QString key = QLatin1String(id);
        action->setData(key);
        action->setShortcut(ShortcutsManager::instance().shortcutFor(key));
    }
    action->setCheckable(flags & (Checkable | ViewMode));
    // Compares the whole mask, so every bit of ApplicationWide must be set.
    if ((flags & ApplicationWide) == ApplicationWide)
        action->setShortcutContext(Qt::ApplicationShortcut);
    else if (flags & WidgetKey)
        action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

} // namespace ActionRows
