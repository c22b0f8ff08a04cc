#pragma once

// The Theme record of the program this copy of common/gui is compiled for.
// common/gui is built once per windowed program (tessary_gui_library and
// tessary_gui_viewer, from the same sources): the shared theme manager,
// Themable and the shared widgets see that program's record through this
// header, chosen by the library's compile definition. Each record comes with
// themeFromJson, which builds it from a theme file's object (sourceJson and
// meta filled in).
#include <QString>

#if defined(TESSARY_GUI_VIEWER)
#include "gui/themes/viewertheme.h"
#elif defined(TESSARY_GUI_LIBRARY)
#include "gui/themes/themereader.h"
#else
#error "common/gui is compiled for one program: define TESSARY_GUI_LIBRARY or TESSARY_GUI_VIEWER"
#endif

// The program's built-in theme files (":/themes" for the library manager,
// ":/viewer_themes" for the viewer) and the program named in their
// "targetApp" ("TessaryLibrary" or "Tessary").
QString programBuiltinThemesFolder();
QString programThemeTargetApp();

// Registers the program's Theme under the name "Theme", so it can travel by
// value through slots invoked by the meta-object system. Safe to call more
// than once.
void registerThemeMetaType();
