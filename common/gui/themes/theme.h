#pragma once

#include "gui/themes/shareddialogtheme.h"
#include "gui/themes/thememeta.h"

#include <QColor>
#include <QIcon>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>

// The library manager's resolved theme: one value record holding everything a
// themed widget needs, already prepared (colours, filled-in style sheets,
// recoloured icons, pixmaps at the screen's pixel ratio, paths of recoloured
// SVG files). Built in one piece by buildTheme and never changed afterwards;
// a theme change replaces copies wholesale. Images and strings are implicitly
// shared, so copying a Theme costs reference counts only.
//
// Colour fields marked "key" hold the theme file's value as it is (alpha kept);
// everything else is derived by the builder or fixed. The viewer has a smaller
// record of its own, kept in the Tessary namespace so that both can coexist.

struct ThemeSizedIcon
{
    QIcon icon;
    QSize size; // logical pixels; invalid (-1 x -1) until set
};

struct ComicFlowTheme
{
    QColor backgroundColor;
    QColor textColor;
    QPixmap readRibbon; // 100 x 136
    QPixmap readingRibbon; // 100 x 136
};

struct MetadataScraperDialogTheme
{
    QString contentTextStyleSheet;
    QString titleTextStyleSheet;
    QString labelStyleSheet;
    QString radioButtonStyleSheet;
    QString checkBoxStyleSheet;
    QString plainLabelStyleSheet;
    QString lineEditStyleSheet; // keeps "%1" for the widget's left padding
    QString buttonStyleSheet;
    QString accentWidgetStyleSheet;
    QColor toolButtonAccentColor; // the stripe of the line-up page's move buttons
    QColor buttonBackgroundColor;
    QString linkLabelStyleSheet;
    QString scrollAreaStyleSheet;
    QString tableStyleSheet;
    QString dialogStyleSheet;
    QString dialogButtonStyleSheet;
    QString toolButtonStyleSheet = QStringLiteral("QToolButton { border: none; }");
    QColor busyIndicatorColor;
    ThemeSizedIcon nextPageIcon;
    ThemeSizedIcon previousPageIcon;
    ThemeSizedIcon rowUpIcon;
    ThemeSizedIcon rowDownIcon;
};

struct EmptyContainerTheme
{
    QColor backgroundColor;
    QString titleStyleSheet;
    QPixmap searchingImage; // 97 x 97
    QPixmap noSearchResultsImage; // 239 x 239
    QPixmap emptyFolderImage; // 319 x 243
    QPixmap emptyFavoritesImage; // 238 x 223
    QPixmap emptyCurrentReadingsImage; // 167 x 214
    QPixmap currentlyReadingListImage; // 167 x 167
    QPixmap emptyReadingListImage; // 248 x 187
    QUrl emptyReadingListImageUrl;
    QUrl smartListCardImageUrl;
    // Label colour number (Tessary::LabelColors) -> 243 x 243 image, only for
    // the colours the theme defines.
    QMap<int, QPixmap> emptyLabelImages;
};

struct NoLibrariesWidgetTheme
{
    QColor backgroundColor;
    QColor textColor;
    QColor descriptionTextColor;
    QPixmap iconImage; // 165 x 160
    QPixmap lineImage; // 579 x 1
};

struct SidebarTheme
{
    QColor backgroundColor;
    QColor separatorColor;
    QColor sectionSeparatorColor;
    QString splitterStyleSheet = QStringLiteral("QSplitter::handle { image: none; background-color: transparent; }"
                                                "QSplitter::handle:vertical { height: 39px; }");
    bool uppercaseLabels = false;
    QColor titleTextColor;
    QColor titleDropShadowColor;
    QColor busyIndicatorColor;
};

struct SidebarIconsTheme
{
    bool useSystemFolderIcons = false;
    QPixmap folderReadOverlay; // null unless useSystemFolderIcons
    QIcon libraryIcon;
    QIcon newLibraryIcon;
    QIcon openLibraryIcon;
    QIcon addNewIcon;
    QIcon deleteIcon;
    QIcon setRootIcon;
    QIcon expandIcon;
    QIcon collapseIcon;
    QIcon addLabelIcon;
    QIcon renameListIcon;
};

struct LibraryItemTheme
{
    QColor textColor;
    QColor selectedTextColor;
    QColor selectedBackgroundColor;
    QIcon libraryIconSelected;
    QIcon libraryOptionsIcon;
};

struct ImportWidgetTheme
{
    QColor backgroundColor;
    QString titleStyleSheet;
    QColor descriptionTextColor;
    QColor currentComicTextColor;
    QColor coversViewBackgroundColor;
    QColor coversLabelColor;
    QPixmap topCoversDecoration;
    QPixmap bottomCoversDecoration;
    QPixmap importingImage;
    QPixmap updatingImage;
    QIcon coversToggleIcon; // Off / On
    QPixmap glowLine; // 579 x 5
};

struct ServerConfigDialogTheme
{
    QString dialogStyleSheet;
    QString titleLabelStyleSheet;
    QString qrMessageLabelStyleSheet;
    QString propagandaLabelStyleSheet;
    QString textLabelStyleSheet;
    QString secondaryTextLabelStyleSheet;
    QString checkBoxStyleSheet;
    QColor linkColor;
    QColor qrBackgroundColor;
    QColor qrForegroundColor;
    QPixmap backgroundDecoration;
};

struct NavigationTreeTheme
{
    QString treeViewStyleSheet;
    QColor folderNotCompletedColor;
    QColor newItemColor;
    QString branchClosedImagePath;
    QString branchOpenImagePath;
    QString branchClosedSelectedImagePath;
    QString branchOpenSelectedImagePath;
    QIcon folderIcon; // normal / selected
    QIcon folderReadIcon; // normal / selected
};

struct ComicsViewTableTheme
{
    QString tableViewStyleSheet;
    QColor starRatingColor;
    QColor starRatingSelectedColor;
    QIcon deletedComicIcon; // normal / selected
    QIcon placeholderComicIcon; // normal / selected
};

// Most of these reach the grid and information scenes as properties of the
// same names, so their alpha matters.
struct GridAndInfoViewTheme
{
    QColor backgroundColor;
    QColor cellColor;
    QColor cellColorWithBackground;
    QColor cellSelectedColor;
    QColor cellSelectedBorderColor;
    QColor borderColor;
    QColor itemTitleColor;
    QColor itemDetailsColor;
    bool showDropShadow = false;
    QColor infoBackgroundColor;
    QString topShadowImagePath;
    QString shadowImagePath;
    QString indicatorImagePath;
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
};

struct MainToolbarTheme
{
    QColor backgroundColor;
    QColor folderNameColor;
    QColor iconColor;
    QColor sidebarIconColor; // settings, server and help buttons
    // Each has a normal and a disabled image.
    QIcon backIcon;
    QIcon forwardIcon;
    QIcon settingsIcon;
    QIcon serverIcon;
    QIcon helpIcon;
    QIcon gridIcon;
    QIcon flowIcon;
    QIcon infoIcon;
    QIcon fullscreenIcon;
};

struct ContentSplitterTheme
{
    QString verticalHandleStyleSheet;
    QString horizontalHandleStyleSheet;
};

struct ComicsViewToolbarTheme
{
    QString toolbarStyleSheet;
    QIcon openInTessaryIcon;
    QIcon setReadIcon;
    QIcon setUnreadIcon;
    QIcon showComicInfoIcon;
    QIcon setNormalIcon;
    QIcon setMangaIcon;
    QIcon editComicIcon;
    QIcon getInfoIcon;
    QIcon organizeIcon;
    QIcon assignNumberIcon;
    QIcon selectAllIcon;
    QIcon trashIcon;
    QIcon hideComicFlowIcon;
    QIcon showMarksIcon;
    QIcon showRecentIndicatorIcon;
    QIcon bigSizeGridZoomIcon;
    QIcon smallSizeGridZoomIcon;
};

struct SearchLineEditTheme
{
    QString lineEditStyleSheet; // keeps "%3" and "%4" for the paddings
    QString labelStyleSheet = QStringLiteral("QLabel { border: none; padding: 0px; }");
    QString toolButtonStyleSheet = QStringLiteral("QToolButton { border: none; padding: 0px; }");
    QColor iconColor;
    QPixmap searchImage; // 15 x 15
    QPixmap clearImage; // 12 x 12
};

struct ReadingListIconsTheme
{
    // Keyed by the colour's name as the theme file writes it; consumers look
    // up the lower-case colour word.
    QMap<QString, QIcon> labelIcons;
    QIcon readingListIcon;
    QIcon favoritesIcon;
    QIcon currentlyReadingIcon;
    QIcon listIcon;
    QIcon smartListIcon;
};

struct DialogIconsTheme
{
    QPixmap newLibraryImage;
    QPixmap openLibraryImage;
    QPixmap editImage;
    QPixmap exportComicsInfoImage;
    QPixmap importComicsInfoImage;
    QPixmap exportLibraryImage;
    QPixmap importLibraryImage;
    QIcon findFolderIcon; // 13 x 13
};

struct MenuIconsTheme
{
    QIcon exportComicsInfoIcon;
    QIcon importComicsInfoIcon;
    QIcon exportLibraryIcon;
    QIcon importLibraryIcon;
    QIcon updateLibraryIcon;
    QIcon editIcon;
    QIcon removeLibraryIcon;
    QIcon openContainingFolderIcon;
    QIcon updateCurrentFolderIcon;
    QIcon closeIcon;
};

struct ShortcutsIconsTheme
{
    QIcon comicsIcon;
    QIcon foldersIcon;
    QIcon generalIcon;
    QIcon librariesIcon;
    QIcon visualizationIcon;
};

struct Theme
{
    ThemeMeta meta;
    QJsonObject sourceJson; // the object the record was built from, unchanged

    ComicFlowTheme comicFlow;
    MetadataScraperDialogTheme metadataScraperDialog;
    HelpAboutDialogTheme helpAboutDialog;
    WhatsNewDialogTheme whatsNewDialog;
    EmptyContainerTheme emptyContainer;
    NoLibrariesWidgetTheme noLibrariesWidget;
    SidebarTheme sidebar;
    SidebarIconsTheme sidebarIcons;
    LibraryItemTheme libraryItem;
    ImportWidgetTheme importWidget;
    ServerConfigDialogTheme serverConfigDialog;
    NavigationTreeTheme navigationTree;
    ComicsViewTableTheme comicsViewTable;
    GridAndInfoViewTheme gridAndInfoView;
    MainToolbarTheme mainToolbar;
    ContentSplitterTheme contentSplitter;
    ComicsViewToolbarTheme comicsViewToolbar;
    SearchLineEditTheme searchLineEdit;
    ReadingListIconsTheme readingListIcons;
    DialogIconsTheme dialogIcons;
    MenuIconsTheme menuIcons;
    ShortcutsIconsTheme shortcutsIcons;
};

Q_DECLARE_METATYPE(Theme)
