#pragma once

#include "gui/themes/programtheme.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/thememanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace DialogsTest {

// The program's names over a data folder of the test program's own, so the
// shared settings file is $XDG_DATA_HOME/Tessary/TessaryCommon.ini.
inline void nameTheApplication()
{
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
#if defined(TESSARY_GUI_VIEWER)
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
#else
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
#endif
    initThemeResources();
}

inline Theme builtinTheme(const QString &name)
{
    initThemeResources();
    return themeFromJson(readJsonObjectFromFile(programBuiltinThemesFolder() + QStringLiteral("/builtin_") + name
                                                + QStringLiteral(".json")));
}

inline Theme useBuiltinTheme(const QString &name)
{
    const Theme theme = builtinTheme(name);
    ThemeManager::instance().setTheme(theme);
    return theme;
}

} // namespace DialogsTest
