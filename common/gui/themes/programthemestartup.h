#pragma once

#include <QString>

// The theme start-up both windowed programs run once their application
// object exists and before the first themed widget: the appearance
// configuration on the program's settings file (following the system with
// "builtin/light", "builtin/dark" and "builtin/classic"), the program's theme
// repository (its built-in themes, then the user themes of
// dataFolder + "/themes/user") handed to the theme manager, which resolves
// the first theme and follows later changes; the window icon named after the
// program when the icon theme has one. Both objects live until the process
// ends.
void startProgramThemes(const QString &settingsFilePath, const QString &dataFolder);
