#pragma once

#include "gui/themes/theme.h"
#include "gui/themes/themeparams.h"

#include <QString>
#include <QStringList>

// Turns theme parameters into a finished Theme: copies the plain colours and
// flags, fills the style-sheet templates, recolours the program's SVG icons
// into the theme's icon folder (<local data>/themes/<theme id>, rewritten on
// every build) and loads them as icons, pixmaps, paths and URLs. Pixmaps are
// rendered at the application's device pixel ratio read during the build.
// Main thread only; never fails (a file that cannot be written leaves an
// empty path or a null image, and the warning in the log).
Theme buildTheme(const ThemeParams &params);

// Fills "%1", "%2", ... of a style-sheet template with the values, all at
// once (a value's own "%n" text is not filled again); markers beyond the
// list stay in the text.
QString fillStyleTemplate(const QString &styleTemplate, const QStringList &values);
