/*
 * Connects first, then copies the manager's current theme and applies it; destroying the context
 * object cuts the connection.
 */
#include "gui/themes/themable.h"

#include "gui/themes/thememanager.h"

void Themable::initTheme(QObject *context)
{
    ThemeManager &manager = ThemeManager::instance();
    QObject::connect(&manager, &ThemeManager::themeChanged, context, [this] {
        theme = ThemeManager::instance().currentTheme();
        applyTheme(theme);
    });
    theme = manager.currentTheme();
    applyTheme(theme);
}
