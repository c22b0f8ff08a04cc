#pragma once

#include "gui/themes/programtheme.h"

#include <QColor>

// The headers' colours, taken from the theme by the library header.
struct HeaderColors
{
    QColor sidebarBackground;
    QColor sidebarTitle;
    QColor sidebarButtonHover;
    QColor sidebarButtonPressed;
    QColor contentBackground;
    QColor contentTitle;
    QColor contentIcon;
    QColor contentButtonHover;
    QColor contentButtonPressed;
    QColor viewSelectorBackground;
    QColor viewSelectorHover;
    QColor viewSelectorPressed;
    QColor viewSelectorChecked;
};

HeaderColors headerColorsFromTheme(const Theme &theme);
