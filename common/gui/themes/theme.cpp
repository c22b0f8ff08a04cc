/*
 * Registers Theme under its name with Qt's run-time type system.
 */
#include "gui/themes/theme.h"

void registerThemeMetaType()
{
    qRegisterMetaType<Theme>("Theme");
}
