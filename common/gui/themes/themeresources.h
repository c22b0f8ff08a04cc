#pragma once

// Makes the compiled-in theme files (":/themes") and the themed images
// (":/images", ":/qml/info-*.svg") reachable. They live in a static library,
// whose resource initialiser the linker would otherwise drop; the theme
// repository and the builder call this themselves. Safe to call repeatedly.
void initThemeResources();
