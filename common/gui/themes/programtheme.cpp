/*
 * Picks the built-in theme folder and program name by compile definition, with the library
 * manager's as the fallback, and registers Theme.
 */
#include "gui/themes/programtheme.h"

QString programBuiltinThemesFolder()
{
#if defined(TESSARY_GUI_VIEWER)
    return QStringLiteral(":/viewer_themes");
#else
    return QStringLiteral(":/themes");
#endif
}

void registerThemeMetaType()
{
    qRegisterMetaType<Theme>("Theme");
}

QString programThemeTargetApp()
{
#if defined(TESSARY_GUI_VIEWER)
    return QStringLiteral("Tessary");
#else
    return QStringLiteral("TessaryLibrary");
#endif
}
