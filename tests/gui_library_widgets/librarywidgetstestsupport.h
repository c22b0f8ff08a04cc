#pragma once

#include "gui/themetestsupport.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QString>

namespace LibraryWidgetsTest {

// Makes one of the library manager's built-in themes current, as the
// program's theme manager would ("light", "dark", "classic", ...), and
// returns it.
inline Theme useBuiltinTheme(const QString &name)
{
    const Theme built = themeFromJson(ThemeTestSupport::builtinThemeJson(name));
    ThemeManager::instance().setTheme(built);
    return built;
}

// The program's names and a light theme: what every test here starts from.
inline void startThemedTest()
{
    ThemeTestSupport::useLibraryApplicationNames();
    useBuiltinTheme(QStringLiteral("light"));
}

} // namespace LibraryWidgetsTest
