#pragma once

// Makes the program's compiled-in theme files (programBuiltinThemesFolder():
// ":/themes" in the library manager's copy of common/gui, ":/viewer_themes" in
// the viewer's, which its resource brings) and the themed images (":/images",
// ":/qml/info-*.svg") reachable. They live in a static library,
// whose resource initialiser the linker would otherwise drop; the theme
// repository and the builder call this themselves. Safe to call repeatedly.
void initThemeResources();
