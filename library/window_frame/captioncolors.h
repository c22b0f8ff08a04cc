#pragma once

#include <QColor>

// The colours of the window's caption, from the theme: the toolbar's
// background and icon colours, and the background of the comics area.
struct CaptionColors
{
    QColor background;
    QColor foreground;
    QColor contentBackground;
};
