/*
 * Turns a viewer theme's JSON into a finished Theme of colours, style sheets, icons and pixmaps.
 * themeFromJson reads the object over the starting values of ThemeParams, section by section, and
 * hands the result to buildTheme, which can also be given params from elsewhere. buildTheme
 * registers the image resources first and then fills the theme part by part. The theme id goes
 * into each recolorSvg call, and the file paths that come back are placed in style sheets or
 * loaded as icons and pixmaps.
 */
#include "gui/themes/viewertheme.h"

#include "gui/themes/svgrecolor.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/viewerthemeparams.h"

#include <QGuiApplication>
#include <QJsonValue>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace Tessary {

namespace {

// The style-sheet templates; buildTheme fills the %N holes.
const QString toolbarTemplate
        = QStringLiteral("QToolBar { border: none; background: %1; }\n"
                         "QToolBar::separator { background: %2; width: 1px; margin: 5px 4px; }\n"
                         "QToolButton:checked { background-color: %3; }\n"
                         "QToolButton::menu-button {border: none; width: 18px; }\n"
                         "QToolButton::menu-arrow { image: url(%4); width: 8px; height: 8px; }\n");
// A style sheet names an image by url, so the arrow is recoloured into a file and its path fills
// %4 of the tool bar template.
const QString menuArrowResource = QStringLiteral(":/images/viewer_toolbar/menuArrow.svg");
// buildTheme fills only the colour. The %2 stays in the stored sheet, which needs one more arg()
// with a pixel size before a label can use it.
const QString infoLabelTemplate = QStringLiteral("QLabel { color : %1; font-size:%2px; }");
// The holes are the border, the groove and the handle, in that order; buildTheme passes its
// colours by position, so both must change together.
const QString sliderTemplate = QStringLiteral(
        "QSlider::groove:horizontal {  border: 1px solid %1;  border-radius: 1px;  background: %2;  margin: 2px 0;  "
        "padding: 1px;}QSlider::handle:horizontal {  background: %3;  width: 48px;  border-radius: 1px;}");
const QString pageFieldTemplate = QStringLiteral(
        "QLineEdit {border: 1px solid %1; background: %2; color: %3; padding: 3px 5px 5px 5px; margin: 13px 5px 12px "
        "5px; font-weight:bold}");
// Has no holes and is used as it stands. The pressed paddings add up to zero in each direction (1
// and -1), which moves the content one pixel right and down without asking for more room.
const QString flowButtonStyleSheet = QStringLiteral(
        "QPushButton { border: none; padding: 0px; } QPushButton:focus { border: none; outline: none; } "
        "QPushButton:pressed { padding-top: 1px; padding-left: 1px; padding-bottom: -1px; padding-right: -1px; }");
const QString flowLabelTemplate = QStringLiteral("QLabel { color: %1; }");
// %1 stands three times, for the bar and for both line-button areas, and one argument fills them
// all. That way the areas above and below the handle blend into the background.
const QString translatorScrollBarTemplate = QStringLiteral(
        "QScrollBar:vertical { border: none; background: %1; width: 7px; margin: 0 3px 0 0; }"
        "QScrollBar::handle:vertical { background: %2; width: 7px; min-height: 20px; }"
        "QScrollBar::add-line:vertical { border: none; background: %1; height: 10px; subcontrol-position: bottom; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::sub-line:vertical { border: none; background: %1; height: 10px; subcontrol-position: top; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border:none;width: 9px;height: "
        "6px;background: transparent; image: none;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none; }");
const QString translatorTextTemplate
        = QStringLiteral("QTextEdit{border:none;background:%1;color:%2; font-size:12px; padding:6px;}");
// %1 is the closed box, %2 the text of both the box and its list, %3 the path of the arrow image,
// %4 the list background and %5 the selected row.
const QString translatorLanguagesTemplate = QStringLiteral(
        "QComboBox {border:none;background:%1;color:%2;font-size:12px;font-family:Arial;padding-left:8px;}"
        "QComboBox::down-arrow {image: url(%3);}QComboBox::drop-down {border:none; padding-right:10px;}"
        "QComboBox QAbstractItemView {border: none; background:%4; color:%2; selection-background-color: %5; "
        "outline:none;}QComboBox QAbstractItemView::item {padding-left:8px;}");
const QString translatorButtonTemplate = QStringLiteral(
        "QPushButton {border:1px solid %1; background:%2; color:%3; font-family:Arial; font-size:12px; "
        "padding-top:5px; padding-bottom:5px;}");
const QString translatorTitleTemplate = QStringLiteral("QLabel {font-size:18px; font-family:Arial; color:%1;}");
const QString translatorSubtitleTemplate = QStringLiteral("QLabel {font-family:Arial;font-size:14px;color:%1;}");
const QString translatorSmallTextTemplate = QStringLiteral("QLabel {color:%1;font-size:12px;}");

QString rgb(const QColor &color)
{
    return themeColorText(color);
}

// Keeps the alpha channel, with alpha first as Qt style sheets read it: red at alpha 128 gives
// "#80ff0000". Used for the slider and for the border and background of the page field.
QString argb(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Keeps the default unless the value is a colour.
void readColor(const QJsonObject &section, const char *key, QColor *color)
{
    const QString name = QLatin1String(key);
    if (!section.contains(name))
        return;
    // QColor takes names such as "red" as well as the "#" forms. A value that is not a string, or
    // text it cannot parse, gives an invalid colour, and the field then keeps what it had.
    const QColor parsed(section.value(name).toString());
    if (parsed.isValid())
        *color = parsed;
}

// Each pair ties a JSON key to a field of the caller's params. The fields are written through the
// pointers during the call, and keys in the JSON that have no pair are ignored without notice.
void readSection(const QJsonObject &json, const char *name,
                 std::initializer_list<std::pair<const char *, QColor *>> keys)
{
    const QString sectionName = QLatin1String(name);
    if (!json.contains(sectionName))
        return;
    // A section that is not an object reads as an empty one, so none of its keys are found and the
    // whole section keeps its starting values.
    const QJsonObject section = json.value(sectionName).toObject();
    for (const auto &[key, color] : keys)
        readColor(section, key, color);
}

// Differs from readColor in how it treats a bad value: a key that is present is always taken, and
// one that is not a string becomes empty text. Only an absent key keeps the starting value.
void readMeta(const QJsonObject &json, ThemeMeta *meta)
{
    if (!json.contains(QLatin1String("meta")))
        return;
    const QJsonObject object = json.value(QLatin1String("meta")).toObject();
    const auto readString = [&object](const char *key, QString *field) {
        const QString name = QLatin1String(key);
        if (object.contains(name))
            *field = object.value(name).toString();
    };
    readString("id", &meta->id);
    readString("displayName", &meta->displayName);
    readString("targetApp", &meta->targetApp);
    readString("version", &meta->version);
    // Exact words only: anything else leaves the variant as it was.
    const QString variant = object.value(QLatin1String("variant")).toString();
    // With no "variant" key the text is empty and matches neither word, so the starting variant
    // survives here too.
    if (variant == QLatin1String("light"))
        meta->variant = ThemeVariant::Light;
    else if (variant == QLatin1String("dark"))
        meta->variant = ThemeVariant::Dark;
}

// Begins with default params and lets each section overwrite what it holds, so a partial theme is
// still complete. The key strings must match the JSON exactly; a misspelt one is not reported and
// just leaves its field at the default.
ThemeParams paramsFromJson(const QJsonObject &json)
{
    ThemeParams p;
    readSection(json, "toolbar",
                { { "iconColor", &p.toolbar.iconColor },
                  { "iconDisabledColor", &p.toolbar.iconDisabledColor },
                  { "iconCheckedColor", &p.toolbar.iconCheckedColor },
                  { "backgroundColor", &p.toolbar.backgroundColor },
                  { "separatorColor", &p.toolbar.separatorColor },
                  { "checkedButtonColor", &p.toolbar.checkedButtonColor },
                  { "menuIndicatorColor", &p.toolbar.menuIndicatorColor } });
    readSection(json, "viewer",
                { { "defaultBackgroundColor", &p.viewer.defaultBackgroundColor },
                  { "defaultTextColor", &p.viewer.defaultTextColor },
                  { "infoBackgroundColor", &p.viewer.infoBackgroundColor },
                  { "infoTextColor", &p.viewer.infoTextColor } });
    readSection(json, "goToFlowWidget",
                { { "flowBackgroundColor", &p.goToFlowWidget.flowBackgroundColor },
                  { "flowTextColor", &p.goToFlowWidget.flowTextColor },
                  { "toolbarBackgroundColor", &p.goToFlowWidget.toolbarBackgroundColor },
                  { "sliderBorderColor", &p.goToFlowWidget.sliderBorderColor },
                  { "sliderGrooveColor", &p.goToFlowWidget.sliderGrooveColor },
                  { "sliderHandleColor", &p.goToFlowWidget.sliderHandleColor },
                  { "editBorderColor", &p.goToFlowWidget.editBorderColor },
                  { "editBackgroundColor", &p.goToFlowWidget.editBackgroundColor },
                  { "editTextColor", &p.goToFlowWidget.editTextColor },
                  { "labelTextColor", &p.goToFlowWidget.labelTextColor },
                  { "iconColor", &p.goToFlowWidget.iconColor } });
    readSection(json, "helpAboutDialog",
                { { "headingColor", &p.helpAboutDialog.headingColor }, { "linkColor", &p.helpAboutDialog.linkColor } });
    readSection(json, "whatsNewDialog",
                { { "backgroundColor", &p.whatsNewDialog.backgroundColor },
                  { "headerTextColor", &p.whatsNewDialog.headerTextColor },
                  { "versionTextColor", &p.whatsNewDialog.versionTextColor },
                  { "contentTextColor", &p.whatsNewDialog.contentTextColor },
                  { "linkColor", &p.whatsNewDialog.linkColor },
                  { "closeButtonColor", &p.whatsNewDialog.closeButtonColor },
                  { "headerDecorationColor", &p.whatsNewDialog.headerDecorationColor } });
    readSection(json, "shortcutsIcons", { { "iconColor", &p.shortcutsIcons.iconColor } });
    readSection(json, "dialogIcons", { { "iconColor", &p.dialogIcons.iconColor } });
    readSection(json, "translator",
                { { "backgroundColor", &p.translator.backgroundColor },
                  { "inputBackgroundColor", &p.translator.inputBackgroundColor },
                  { "inputDarkerBackgroundColor", &p.translator.inputDarkerBackgroundColor },
                  { "selectionBackgroundColor", &p.translator.selectionBackgroundColor },
                  { "primaryTextColor", &p.translator.primaryTextColor },
                  { "secondaryTextColor", &p.translator.secondaryTextColor },
                  { "scrollbarHandleColor", &p.translator.scrollbarHandleColor },
                  { "borderColor", &p.translator.borderColor },
                  { "iconColor", &p.translator.iconColor } });
    readMeta(json, &p.meta);
    return p;
}

// "x.svg" -> "x_18x18.svg"; the suffix is appended to a name without ".svg".
QString path18(const QString &resource)
{
    // Cuts and re-appends the last four characters rather than a fixed suffix, so the letter case
    // of the ending is kept: "A.SVG" gives "A_18x18.SVG".
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return resource.left(resource.size() - 4) + QStringLiteral("_18x18") + resource.right(4);
    return resource + QStringLiteral("_18x18");
}

// Draws one resource in three colours and attaches the results to the icon's states. The disabled
// and checked copies get a suffix of their own because all three come from the same source name
// and would otherwise claim the same output file.
void fillToolbarIcon(QIcon *icon, const QString &resource, const QColor &normal, const QColor &disabled,
                     const QColor &checked, const QString &themeId)
{
    const QString normalFile = recolorSvg(resource, normal, themeId);
    const QString disabledFile = recolorSvg(resource, disabled, themeId, { QStringLiteral("_disabled"), {} });
    const QString checkedFile = recolorSvg(resource, checked, themeId, { QStringLiteral("_checked"), {} });
    icon->addFile(normalFile, QSize(), QIcon::Normal, QIcon::Off);
    icon->addFile(disabledFile, QSize(), QIcon::Disabled, QIcon::Off);
    icon->addFile(checkedFile, QSize(), QIcon::Normal, QIcon::On);
    // The disabled file serves both Off and On, so a button that is checked and disabled looks
    // disabled, not checked.
    icon->addFile(disabledFile, QSize(), QIcon::Disabled, QIcon::On);
}

} // namespace

// Fills both sizes from separate drawings: "open.svg" for the first icon and "open_18x18.svg" for
// the second, so the resource must hold both. The icons should be empty on entry, since addFile
// adds to an icon and does not replace what it has.
void makeToolbarIcon(QIcon *icon, QIcon *icon18, const QString &resource, const QColor &normal, const QColor &disabled,
                     const QColor &checked, const QString &themeId)
{
    fillToolbarIcon(icon, resource, normal, disabled, checked, themeId);
    fillToolbarIcon(icon18, path18(resource), normal, disabled, checked, themeId);
}

// One file serves all states here, unlike the tool bar icons; no colours for disabled or checked
// are given.
QIcon makeRecoloredIcon(const QString &resource, const QColor &color, const QString &themeId)
{
    return QIcon(recolorSvg(resource, color, themeId));
}

Theme themeFromJson(const QJsonObject &json)
{
    Theme theme = buildTheme(paramsFromJson(json));
    // Set after the build because buildTheme sees only the params and returns a Theme without its
    // source. The object is kept whole, including keys that paramsFromJson does not read.
    theme.sourceJson = json;
    return theme;
}

// Has effects beyond its return value, as it recolours image files under the theme's id while it
// runs. The source JSON is left unset; themeFromJson adds it.
Theme buildTheme(const ThemeParams &p)
{
    // Comes before the first recolorSvg, whose sources are compiled-in images. Later builds call
    // it again, but the registration runs only once.
    initThemeResources();
    Theme theme;
    theme.meta = p.meta;
    const QString &id = p.meta.id;

    // Tool bar.
    const QString arrow = recolorSvg(menuArrowResource, p.toolbar.menuIndicatorColor, id);
    // All four texts go into a single arg() call, which fills the holes in one pass. With chained
    // calls, a "%1" inside the arrow's path could be taken for a hole.
    theme.toolbar.toolbarStyleSheet = toolbarTemplate.arg(rgb(p.toolbar.backgroundColor), rgb(p.toolbar.separatorColor),
                                                          rgb(p.toolbar.checkedButtonColor), arrow);
    // Each row pairs a member of the tool bar theme with the base name of its image. The two often
    // differ, as with fitHeight and "toHeight", so the file cannot be derived from the member. A
    // new button needs a row here and both of its drawings in the resource.
    const std::pair<ToolbarIconPair ViewerToolbarTheme::*, const char *> entries[] = {
        { &ViewerToolbarTheme::open, "open" },
        { &ViewerToolbarTheme::openFolder, "openFolder" },
        { &ViewerToolbarTheme::openLatestComic, "openNext" },
        { &ViewerToolbarTheme::saveImage, "save" },
        { &ViewerToolbarTheme::extractPages, "extract" },
        { &ViewerToolbarTheme::openPreviousComic, "openPrevious" },
        { &ViewerToolbarTheme::openNextComic, "openNext" },
        { &ViewerToolbarTheme::previousPage, "previous" },
        { &ViewerToolbarTheme::nextPage, "next" },
        { &ViewerToolbarTheme::fitHeight, "toHeight" },
        { &ViewerToolbarTheme::fitWidth, "toWidth" },
        { &ViewerToolbarTheme::rotateLeft, "rotateL" },
        { &ViewerToolbarTheme::rotateRight, "rotateR" },
        { &ViewerToolbarTheme::doublePage, "doublePage" },
        { &ViewerToolbarTheme::doubleMangaPage, "doubleMangaPage" },
        { &ViewerToolbarTheme::zoom, "zoom" },
        { &ViewerToolbarTheme::goToPage, "goto" },
        { &ViewerToolbarTheme::options, "options" },
        { &ViewerToolbarTheme::help, "help" },
        { &ViewerToolbarTheme::magnifyingGlass, "magnifyingGlass" },
        { &ViewerToolbarTheme::setBookmark, "bookmark" },
        { &ViewerToolbarTheme::showBookmarks, "showBookmarks" },
        { &ViewerToolbarTheme::showShortcuts, "shortcuts" },
        { &ViewerToolbarTheme::showInfo, "info" },
        { &ViewerToolbarTheme::close, "close" },
        { &ViewerToolbarTheme::translator, "translator" },
        { &ViewerToolbarTheme::fullSize, "full" },
        { &ViewerToolbarTheme::fitToPage, "fitToPage" },
        { &ViewerToolbarTheme::continuousScroll, "toContinuousScroll" },
        { &ViewerToolbarTheme::showFlow, "flow" },
    };
    for (const auto &[member, file] : entries) {
        // A reference, so that the icons are filled inside the theme itself and not in a copy.
        ToolbarIconPair &pair = theme.toolbar.*member;
        // The row "zoom" reads zoom.svg and zoom_18x18.svg, each in three colours, so one row
        // makes six recolorSvg calls.
        makeToolbarIcon(&pair.icon, &pair.icon18,
                        QStringLiteral(":/images/viewer_toolbar/") + QLatin1String(file) + QStringLiteral(".svg"),
                        p.toolbar.iconColor, p.toolbar.iconDisabledColor, p.toolbar.iconCheckedColor, id);
    }

    // Page view.
    theme.viewer.defaultBackgroundColor = p.viewer.defaultBackgroundColor;
    theme.viewer.defaultTextColor = p.viewer.defaultTextColor;
    theme.viewer.infoBackgroundColor = p.viewer.infoBackgroundColor;
    theme.viewer.infoLabelStyleSheet = infoLabelTemplate.arg(rgb(p.viewer.infoTextColor));

    // Go-to flow.
    const GoToFlowWidgetParams &flow = p.goToFlowWidget;
    theme.goToFlowWidget.flowBackgroundColor = flow.flowBackgroundColor;
    theme.goToFlowWidget.flowTextColor = flow.flowTextColor;
    theme.goToFlowWidget.toolbarBackgroundColor = flow.toolbarBackgroundColor;
    // All three colours go through argb, so a theme can make the groove or handle partly
    // transparent.
    theme.goToFlowWidget.sliderStyleSheet = sliderTemplate.arg(
            argb(flow.sliderBorderColor), argb(flow.sliderGrooveColor), argb(flow.sliderHandleColor));
    // Border and background keep their alpha, while the text colour goes through rgb like the
    // other text colours here.
    theme.goToFlowWidget.editStyleSheet = pageFieldTemplate.arg(
            argb(flow.editBorderColor), argb(flow.editBackgroundColor), rgb(flow.editTextColor));
    theme.goToFlowWidget.buttonStyleSheet = flowButtonStyleSheet;
    theme.goToFlowWidget.labelStyleSheet = flowLabelTemplate.arg(rgb(flow.labelTextColor));
    // This icon and the next share one colour and differ only in their source image.
    theme.goToFlowWidget.centerIcon = makeRecoloredIcon(QStringLiteral(":/images/centerFlow.svg"), flow.iconColor, id);
    theme.goToFlowWidget.goToIcon = makeRecoloredIcon(QStringLiteral(":/images/gotoFlow.svg"), flow.iconColor, id);

    // Help and what's-new dialogs.
    theme.helpAboutDialog.headingColor = p.helpAboutDialog.headingColor;
    theme.helpAboutDialog.linkColor = p.helpAboutDialog.linkColor;
    const WhatsNewDialogParams &news = p.whatsNewDialog;
    theme.whatsNewDialog.backgroundColor = news.backgroundColor;
    theme.whatsNewDialog.headerTextColor = news.headerTextColor;
    theme.whatsNewDialog.versionTextColor = news.versionTextColor;
    theme.whatsNewDialog.contentTextColor = news.contentTextColor;
    theme.whatsNewDialog.linkColor = news.linkColor;
    // A pixmap is loaded at once and at the drawing's own size, where an icon can be drawn at
    // several sizes. If the file cannot be loaded the pixmap is null and no error is raised.
    theme.whatsNewDialog.closeButtonPixmap = QPixmap(
            recolorSvg(QStringLiteral(":/images/custom_dialog/custom_close_button.svg"), news.closeButtonColor, id));
    theme.whatsNewDialog.headerDecorationPixmap = QPixmap(
            recolorSvg(QStringLiteral(":/images/whats_new/whatsnew_header.svg"), news.headerDecorationColor, id));

    // Shortcut groups.
    const QColor &shortcutColor = p.shortcutsIcons.iconColor;
    // Completes the file name from a group word, so "mglass" gives shortcuts_group_mglass.svg. It
    // captures the colour and id by reference, which is fine because it is used only within this
    // function.
    const auto shortcutIcon = [&](const char *group) {
        return makeRecoloredIcon(QStringLiteral(":/images/shortcuts/shortcuts_group_") + QLatin1String(group)
                                         + QStringLiteral(".svg"),
                                 shortcutColor, id);
    };
    theme.shortcutsIcons.comicsIcon = shortcutIcon("comics");
    theme.shortcutsIcons.generalIcon = shortcutIcon("general");
    theme.shortcutsIcons.magnifyingGlassIcon = shortcutIcon("mglass");
    theme.shortcutsIcons.pageIcon = shortcutIcon("page");
    theme.shortcutsIcons.readingIcon = shortcutIcon("reading");

    // The options dialog's folder button, drawn at the screen's pixel ratio.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    theme.dialogIcons.findFolderIcon = QIcon(renderSvgToPixmap(
            recolorSvg(QStringLiteral(":/images/find_folder.svg"), p.toolbar.iconColor, id), 13, 13, ratio));

    // Translator.
    const TranslatorParams &t = p.translator;
    theme.translator.backgroundColor = t.backgroundColor;
    theme.translator.inputBackgroundColor = t.inputBackgroundColor;
    // The bar takes the panel's own background, so only the handle stands out from it.
    theme.translator.scrollBarStyleSheet
            = translatorScrollBarTemplate.arg(rgb(t.backgroundColor), rgb(t.scrollbarHandleColor));
    theme.translator.textEditStyleSheet
            = translatorTextTemplate.arg(rgb(t.inputBackgroundColor), rgb(t.primaryTextColor));
    // Kept as a path and not made into an icon, because the combo box sheet below refers to it by
    // url.
    const QString dropDown = recolorSvg(QStringLiteral(":/images/translator/dropDownArrow.svg"), t.iconColor, id);
    // The arguments follow the hole numbers %1 to %5, with the arrow's path third. As with the
    // tool bar, one call fills them together, so the path's text is not searched for holes.
    theme.translator.comboBoxStyleSheet
            = translatorLanguagesTemplate.arg(rgb(t.inputBackgroundColor), rgb(t.primaryTextColor), dropDown,
                                              rgb(t.inputDarkerBackgroundColor), rgb(t.selectionBackgroundColor));
    // The button shares its background and text colour with the input field; the border is what
    // sets it apart.
    theme.translator.buttonStyleSheet
            = translatorButtonTemplate.arg(rgb(t.borderColor), rgb(t.inputBackgroundColor), rgb(t.primaryTextColor));
    theme.translator.titleStyleSheet = translatorTitleTemplate.arg(rgb(t.primaryTextColor));
    // The subtitle alone uses the secondary text colour; the title and the small text use the
    // primary one.
    theme.translator.subtitleStyleSheet = translatorSubtitleTemplate.arg(rgb(t.secondaryTextColor));
    theme.translator.smallTextStyleSheet = translatorSmallTextTemplate.arg(rgb(t.primaryTextColor));
    // Under a name of its own: the tool bar's close icon is "close.svg" in
    // the same folder, in another colour.
    theme.translator.closeIcon = QIcon(recolorSvg(QStringLiteral(":/images/translator/close.svg"), t.iconColor, id,
                                                  { QString(), QStringLiteral("translatorClose") }));
    // Needs no name of its own, unlike the close icon above, and so goes through the plain helper.
    theme.translator.speakerIcon
            = makeRecoloredIcon(QStringLiteral(":/images/translator/speaker.svg"), t.iconColor, id);
    theme.translator.searchIcon
            = makeRecoloredIcon(QStringLiteral(":/images/translator/translatorSearch.svg"), t.iconColor, id);
    // Stored as a pixmap, so it has one fixed size and no states.
    theme.translator.fromToPixmap
            = QPixmap(recolorSvg(QStringLiteral(":/images/translator/fromTo.svg"), t.iconColor, id));
    return theme;
}

} // namespace Tessary
