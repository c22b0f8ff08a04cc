/*
 * Derives the headers' colours from a theme. Backgrounds and titles are taken as they are, while
 * the button and selector tints are the matching icon colour made nearly transparent, so they
 * follow the theme without entries of their own.
 */
#include "headers/headercolors.h"

namespace {

QColor withAlpha(QColor color, int alpha)
{
    // The colour came by value, so the theme's own is not changed.
    color.setAlpha(alpha);
    return color;
}

} // namespace

HeaderColors headerColorsFromTheme(const Theme &theme)
{
    const QColor sidebarIcon = theme.mainToolbar.sidebarIconColor;
    const QColor contentIcon = theme.mainToolbar.iconColor;
    HeaderColors colors;
    colors.sidebarBackground = theme.sidebar.backgroundColor;
    colors.sidebarTitle = theme.sidebar.titleTextColor;
    // Alpha runs from 0 to 255: 26 is about 10 percent and 16 about 6, so a pressed button is
    // fainter than a hovered one.
    colors.sidebarButtonHover = withAlpha(sidebarIcon, 26);
    colors.sidebarButtonPressed = withAlpha(sidebarIcon, 16);
    colors.contentBackground = theme.mainToolbar.backgroundColor;
    colors.contentTitle = theme.mainToolbar.folderNameColor;
    colors.contentIcon = contentIcon;
    colors.contentButtonHover = withAlpha(contentIcon, 26);
    colors.contentButtonPressed = withAlpha(contentIcon, 16);
    colors.viewSelectorBackground = withAlpha(contentIcon, 20);
    colors.viewSelectorHover = withAlpha(contentIcon, 26);
    colors.viewSelectorPressed = withAlpha(contentIcon, 16);
    colors.viewSelectorChecked = withAlpha(contentIcon, 48);
    return colors;
}
