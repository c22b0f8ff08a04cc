#pragma once

#include "gui/themes/shareddialogtheme.h"
#include "gui/themes/thememeta.h"

#include <QColor>
#include <QIcon>
#include <QJsonObject>
#include <QMetaType>
#include <QPixmap>
#include <QString>

// The viewer's resolved theme: colours, filled-in style sheets and recoloured
// icons, built in one piece by Tessary::buildTheme and never changed
// afterwards. It lives in the Tessary namespace beside the library manager's
// record of the same name; the shared theme code sees it as Theme through the
// using-declaration at the end.
namespace Tessary {

struct TranslatorTheme
{
    QColor backgroundColor;
    QColor inputBackgroundColor;
    QString scrollBarStyleSheet;
    QString textEditStyleSheet;
    QString comboBoxStyleSheet;
    QString buttonStyleSheet;
    QString titleStyleSheet;
    QString subtitleStyleSheet;
    QString smallTextStyleSheet;
    QIcon closeIcon;
    QIcon speakerIcon;
    QIcon searchIcon;
    QPixmap fromToPixmap;
};

// A tool-bar entry's icon at the tool bar's size and at 18 x 18; each holds
// the normal, disabled and checked images.
struct ToolbarIconPair
{
    QIcon icon;
    QIcon icon18;
};

struct ViewerToolbarTheme
{
    QString toolbarStyleSheet;
    ToolbarIconPair open;
    ToolbarIconPair openFolder;
    ToolbarIconPair openLatestComic;
    ToolbarIconPair saveImage;
    ToolbarIconPair extractPages;
    ToolbarIconPair openPreviousComic;
    ToolbarIconPair openNextComic;
    ToolbarIconPair previousPage;
    ToolbarIconPair nextPage;
    ToolbarIconPair fitHeight;
    ToolbarIconPair fitWidth;
    ToolbarIconPair rotateLeft;
    ToolbarIconPair rotateRight;
    ToolbarIconPair doublePage;
    ToolbarIconPair doubleMangaPage;
    ToolbarIconPair zoom;
    ToolbarIconPair goToPage;
    ToolbarIconPair options;
    ToolbarIconPair help;
    ToolbarIconPair magnifyingGlass;
    ToolbarIconPair setBookmark;
    ToolbarIconPair showBookmarks;
    ToolbarIconPair showShortcuts;
    ToolbarIconPair showInfo;
    ToolbarIconPair close;
    ToolbarIconPair translator;
    ToolbarIconPair fullSize;
    ToolbarIconPair fitToPage;
    ToolbarIconPair continuousScroll;
    ToolbarIconPair showFlow;
};

struct ViewerPageTheme
{
    QColor defaultBackgroundColor;
    QColor defaultTextColor;
    QColor infoBackgroundColor;
    QString infoLabelStyleSheet; // keeps "%2" for the font size
};

struct GoToFlowWidgetTheme
{
    QColor flowBackgroundColor;
    QColor flowTextColor;
    QColor toolbarBackgroundColor;
    QString sliderStyleSheet;
    QString editStyleSheet;
    QString buttonStyleSheet;
    QString labelStyleSheet;
    QIcon centerIcon;
    QIcon goToIcon;
};

using ::HelpAboutDialogTheme;
using ::WhatsNewDialogTheme;

struct ViewerShortcutsIconsTheme
{
    QIcon comicsIcon;
    QIcon generalIcon;
    QIcon magnifyingGlassIcon;
    QIcon pageIcon;
    QIcon readingIcon;
};

struct ViewerDialogIconsTheme
{
    QIcon findFolderIcon;
};

struct Theme
{
    ThemeMeta meta;
    QJsonObject sourceJson; // the object the record was built from, unchanged

    TranslatorTheme translator;
    ViewerToolbarTheme toolbar;
    ViewerPageTheme viewer;
    GoToFlowWidgetTheme goToFlowWidget;
    HelpAboutDialogTheme helpAboutDialog;
    WhatsNewDialogTheme whatsNewDialog;
    ViewerShortcutsIconsTheme shortcutsIcons;
    ViewerDialogIconsTheme dialogIcons;
};

struct ThemeParams;

// Reads a viewer theme file's object into the parameters (valid colours
// only, meta when present) and builds the record; sourceJson is the object.
Theme themeFromJson(const QJsonObject &json);
// Fills the templates and writes the recoloured images under the theme's id.
Theme buildTheme(const ThemeParams &params);

// A tool-bar entry: the resource and its "_18x18" variant, each written in
// the normal, "_disabled" and "_checked" colours, into icon and icon18.
void makeToolbarIcon(QIcon *icon, QIcon *icon18, const QString &resource, const QColor &normal, const QColor &disabled,
                     const QColor &checked, const QString &themeId);
// The resource written in one colour under the theme's id, as an icon.
QIcon makeRecoloredIcon(const QString &resource, const QColor &color, const QString &themeId);

} // namespace Tessary

// The shared theme manager, Themable and widgets of the viewer's copy of
// common/gui use this record.
using Tessary::Theme;
using Tessary::themeFromJson;

Q_DECLARE_METATYPE(Tessary::Theme)
