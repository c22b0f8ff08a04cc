/*
 * Switches the shared theme to a built-in one for dialog tests and returns it for comparing
 * colours.
 */
#pragma once

#include "gui/programtestsupport.h"

#include "gui/themes/thememanager.h"

namespace DialogsTest {

using ProgramTest::builtinTheme;
using ProgramTest::nameTheApplication;

inline Theme useBuiltinTheme(const QString &name)
{
    const Theme theme = builtinTheme(name);
    ThemeManager::instance().setTheme(theme);
    return theme;
}

} // namespace DialogsTest
