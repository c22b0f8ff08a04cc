/*
 * Plain records that carry a theme from its JSON file to the code that builds it. The reader
 * default-constructs one ThemeParams, overwrites the members for which the file holds a usable
 * value, and passes the whole record on to buildTheme. The initialisers below are therefore the
 * fallback for a missing key and for a value of the wrong type alike. Nothing here checks, links
 * or derives values: each member stands alone, and a colour left out of the file is still invalid
 * when the builder gets it.
 */
#pragma once

#include "gui/themes/shareddialogtheme.h"
#include "gui/themes/thememeta.h"

#include <QColor>
#include <QMap>
#include <QSize>
#include <QString>

// What themeFromJson reads out of a library theme file and buildTheme turns
// into a Theme: one value per key of the file, grouped by section and named
// after the key. Colours start invalid; the integers and flags start with the
// values the built-in themes carry, so a theme that leaves them out still
// looks like the defaults.

struct ComicFlowParams
{
    // The reader stores a colour only when it parses, so after reading isValid() is false exactly
    // when the file gave no usable value for that key.
    QColor backgroundColor;
    QColor textColor;
    QColor readMainColor;
    QColor readTickColor;
    QColor readingColor;
};

// Mixes two kinds of members: the colours come from the file's metadataScraperDialog section,
// while the icon paths and sizes at the end are constants that the reader never touches.
struct MetadataScraperDialogParams
{
    QColor contentTextColor;
    QColor contentBackgroundColor;
    QColor contentAltBackgroundColor;
    QColor dialogBackgroundColor;
    QColor tableBackgroundColor;
    QColor tableAltBackgroundColor;
    QColor tableBorderColor; // read, not used
    QColor tableSelectedColor;
    QColor tableHeaderBackgroundColor;
    QColor tableHeaderGradientColor;
    QColor tableHeaderBorderColor;
    QColor tableHeaderTextColor;
    QColor tableScrollHandleColor;
    QColor tableScrollBackgroundColor;
    // These two keys have no "Color" suffix in the file either; renaming the member alone would
    // break the match between member and key.
    QColor tableSectionBorderLight;
    QColor tableSectionBorderDark;
    QColor labelTextColor;
    QColor labelBackgroundColor;
    QColor hyperlinkColor;
    QColor buttonBackgroundColor;
    QColor buttonTextColor;
    QColor buttonBorderColor;
    QColor radioUncheckedColor;
    QColor radioCheckedBackgroundColor;
    QColor radioCheckedIndicatorColor;
    QColor checkBoxTickColor;
    QColor toolButtonAccentColor;
    QColor downArrowColor;
    QColor upArrowColor;
    QColor busyIndicatorColor;
    QColor navIconColor;
    QColor rowIconColor;

    // Fixed inputs: the four small buttons and their sizes (width x height).
    QString nextPageIconPath = QStringLiteral(":/images/comic_vine/nextPage.svg");
    // The ":/" prefix makes these Qt resource paths, so the images must be compiled into the
    // program under exactly these names. A theme file can recolour the buttons through
    // navIconColor and rowIconColor but cannot replace the images.
    QString previousPageIconPath = QStringLiteral(":/images/comic_vine/previousPage.svg");
    QString rowUpIconPath = QStringLiteral(":/images/comic_vine/rowUp.svg");
    QString rowDownIconPath = QStringLiteral(":/images/comic_vine/rowDown.svg");
    // QSize takes the width first: the page arrows are 7 wide and 8 high, the row arrows 8 wide
    // and 7 high. Swapping the numbers would distort the proportions.
    QSize pageIconSize { 7, 8 };
    QSize rowIconSize { 8, 7 };
};

struct EmptyContainerParams
{
    QColor backgroundColor;
    QColor titleTextColor;
    QColor iconColor;
};

struct NoLibrariesWidgetParams
{
    QColor backgroundColor;
    QColor textColor;
    QColor descriptionTextColor;
    QColor iconColor;
    QColor noLibrariesLineColor;
};

struct SidebarParams
{
    QColor backgroundColor;
    QColor separatorColor;
    QColor sectionSeparatorColor;
    QColor titleTextColor;
    QColor titleDropShadowColor;
    QColor busyIndicatorColor;
    // Only a JSON true or false changes this; the text "false" or the number 0 leaves it true.
    bool uppercaseLabels = true;
};

struct SidebarIconsParams
{
    QColor iconColor;
    QColor shadowColor;
    // A theme has to ask for the system's folder icons explicitly, since leaving the key out keeps
    // this false.
    bool useSystemFolderIcons = false;
};

struct LibraryItemParams
{
    QColor textColor;
    QColor selectedTextColor;
    QColor selectedBackgroundColor;
    QColor libraryIconColor;
    QColor libraryIconShadowColor;
    QColor libraryIconSelectedColor;
    QColor libraryOptionsIconColor;
};

struct ImportWidgetParams
{
    QColor backgroundColor;
    QColor titleTextColor;
    QColor descriptionTextColor;
    QColor currentComicTextColor;
    QColor coversViewBackgroundColor;
    QColor coversLabelColor;
    QColor coversDecorationBgColor;
    QColor coversDecorationShadowColor;
    QColor modeIconColor;
    QColor iconColor;
    QColor iconCheckedColor;
    QColor glowLineColor;
};

struct ServerConfigDialogParams
{
    QColor backgroundColor;
    QColor titleTextColor;
    QColor qrMessageTextColor;
    QColor propagandaTextColor;
    QColor textColor;
    QColor secondaryTextColor;
    QColor borderColor;
    QColor accentColor;
    QColor accentForegroundColor;
    QColor linkColor;
    QColor qrBackgroundColor;
    QColor qrForegroundColor;
};

struct MainToolbarParams
{
    QColor backgroundColor;
    QColor folderNameColor;
    QColor iconColor;
    QColor iconDisabledColor;
    QColor dividerColor; // read, not used
};

// The one section that mixes a colour with sizes. The sizes have usable defaults, but handleColor
// does not, so a file without this section yields 4, 4 and an invalid colour.
struct ContentSplitterParams
{
    QColor handleColor;
    int verticalHandleWidth = 4;
    int horizontalHandleHeight = 4;
};

// Normal and selected colours are separate keys, and neither stands in for the other when one is
// missing.
struct NavigationTreeParams
{
    QColor textColor;
    QColor selectionBackgroundColor;
    QColor scrollBackgroundColor;
    QColor scrollHandleColor;
    QColor selectedTextColor;
    QColor folderNotCompletedColor;
    QColor newItemColor;
    QColor branchIndicatorColor;
    QColor branchIndicatorSelectedColor;
    QColor folderIconColor;
    QColor folderIconShadowColor;
    QColor folderIconSelectedColor;
    QColor folderIconSelectedShadowColor;
    QColor folderReadOverlayColor;
    QColor folderReadOverlaySelectedColor;
};

struct ComicsViewTableParams
{
    QColor alternateBackgroundColor;
    QColor backgroundColor;
    QColor headerBackgroundColor;
    QColor headerBorderColor;
    QColor headerGradientColor;
    QColor itemBorderBottomColor;
    QColor itemBorderTopColor;
    // Both widths start at 0, so a file that sets only the two border colours still carries
    // zero-width borders to the builder.
    int itemBorderBottomWidth = 0;
    int itemBorderTopWidth = 0;
    QColor itemTextColor;
    QColor selectedColor;
    QColor selectedTextColor;
    QColor headerTextColor;
    QColor starRatingColor;
    QColor starRatingSelectedColor;
};

struct GridAndInfoViewParams
{
    // The only member of this section that is not a colour, and so the only one with a usable
    // value when the file leaves the section out.
    bool showDropShadow = true;
    QColor backgroundColor;
    QColor cellColor;
    QColor cellColorWithBackground;
    QColor cellSelectedColor;
    QColor cellSelectedBorderColor;
    QColor borderColor;
    QColor itemTitleColor;
    QColor itemDetailsColor;
    QColor infoBackgroundColor;
    QColor infoMetadataTextColor;
    QColor infoTextColor;
    QColor ratingUnselectedColor;
    QColor ratingSelectedColor;
    QColor favUncheckedColor;
    QColor favCheckedColor;
    QColor readTickUncheckedColor;
    QColor readTickCheckedColor;
    QColor currentComicBackgroundColor;
    QColor continueReadingBackgroundColor;
    QColor continueReadingTextColor;
    QColor backgroundBlurOverlayColor;
    QColor newItemColor;
    QColor buttonColor;
    QColor buttonTextColor;
    QColor linkColor;
    QColor scrollbarColor;
    QColor scrollbarBorderColor;
    QColor infoScrollbarColor;
    QColor comicCoverBorderColor;
    QColor folderCoverBorderColor;
    QColor placeholderFolder1Color;
    QColor placeholderFolder1BorderColor;
    QColor placeholderFolder2Color;
    QColor placeholderFolder2BorderColor;
    QColor currentComicCoverShadowColor;
    QColor buttonShadowColor;
    // Only colour the information panel's images.
    QColor infoBorderColor;
    QColor infoShadowColor;
};

struct ComicsViewToolbarParams
{
    QColor backgroundColor;
    QColor separatorColor;
    QColor checkedBackgroundColor;
    QColor iconColor;
};

struct SearchLineEditParams
{
    QColor textColor;
    QColor backgroundColor;
    QColor iconColor;
};

// Unlike the other sections, this one holds a nested object, labelColors, whose names are chosen
// by the file and not fixed in code. A name whose colour does not parse gets no entry, so code
// that looks one up must be ready for it to be absent; QMap::value then returns an invalid colour,
// just like a missing key elsewhere.
struct ReadingListIconsParams
{
    // Member name exactly as written -> colour, in key order.
    QMap<QString, QColor> labelColors;
    QColor labelShadowColor;
    QColor labelShadowSelectedColor;
    QColor readingListMainColor;
    QColor readingListMainSelectedColor;
    QColor favoritesMainColor;
    QColor favoritesMainSelectedColor;
    QColor currentlyReadingMainColor;
    QColor currentlyReadingMainSelectedColor;
    QColor currentlyReadingOuterColor;
    QColor currentlyReadingOuterSelectedColor;
    QColor specialListShadowColor;
    QColor specialListShadowSelectedColor;
    QColor listMainColor;
    QColor listMainSelectedColor;
    QColor listShadowColor;
    QColor listShadowSelectedColor;
    QColor listDetailColor;
    QColor listDetailSelectedColor;
};

// Shared by the three sections that hold nothing but an iconColor; each gets its own instance
// below, so their colours stay independent.
struct SingleIconColorParams
{
    QColor iconColor;
};

// Each member has the name of the JSON section it is read from. A new value needs a member in its
// struct and a matching line in themeParamsFromJson; without that line it keeps its initial value
// whatever the file says.
struct ThemeParams
{
    // Not a colour group: the identity and the light or dark variant of the theme. With no meta
    // section the texts stay empty and the variant stays Light.
    ThemeMeta meta;

    ComicFlowParams comicFlow;
    MetadataScraperDialogParams metadataScraperDialog;
    HelpAboutDialogParams helpAboutDialog;
    WhatsNewDialogParams whatsNewDialog;
    EmptyContainerParams emptyContainer;
    NoLibrariesWidgetParams noLibrariesWidget;
    SidebarParams sidebar;
    SidebarIconsParams sidebarIcons;
    LibraryItemParams libraryItem;
    ImportWidgetParams importWidget;
    ServerConfigDialogParams serverConfigDialog;
    MainToolbarParams mainToolbar;
    ContentSplitterParams contentSplitter;
    NavigationTreeParams navigationTree;
    ComicsViewTableParams comicsViewTable;
    GridAndInfoViewParams gridAndInfoView;
    ComicsViewToolbarParams comicsViewToolbar;
    SearchLineEditParams searchLineEdit;
    ReadingListIconsParams readingListIcons;
    SingleIconColorParams dialogIcons;
    SingleIconColorParams menuIcons;
    SingleIconColorParams shortcutsIcons;
};
