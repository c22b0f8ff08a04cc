/*
 * Turns the parameters of one theme into the finished Theme record. buildTheme settles the theme
 * id and the pixel ratio, binds both into an IconFactory and lets the section builders fill the
 * record one after another. A builder copies plain colours with their alpha, puts others into
 * style sheets through c and fillStyleTemplate, and has SVG sources recoloured into files, from
 * which it makes icons, pixmaps or paths. These files land in one flat folder, by default under
 * their source's base name, so two recolourings of one source need different suffixes or file
 * names unless they give the same text.
 */
#include "gui/themes/themebuilder.h"

#include "gui/themes/svgrecolor.h"
#include "gui/themes/themeid.h"
#include "gui/themes/themeresources.h"
#include "util/labelcolors.h"

#include <QGuiApplication>

namespace {

// Short form for the value lists below. The text has no alpha, so a half-transparent colour
// becomes opaque in a style sheet; where the alpha matters, the QColor itself has to be copied
// into the record.
QString c(const QColor &color)
{
    return themeColorText(color);
}

// The recolouring and image loading of one build, bound to its theme folder
// and the pixel ratio read when the build started.
class IconFactory
{
public:
    // The id must already have passed usableThemeId, because the files written through this object
    // go into the folder of that id. Neither value changes during a build, so the rendered pixmaps
    // of one record share a ratio.
    IconFactory(QString themeId, qreal devicePixelRatio)
        : m_themeId(std::move(themeId))
        , m_ratio(devicePixelRatio)
    {
    }

    // Replaces the main colour and returns the path of the written file, empty on failure. Without
    // options the file keeps the source's name, so a second call with the same source and another
    // colour would overwrite the first result.
    QString svg(const QString &source, const QColor &c1, const SvgOutputOptions &options = {}) const
    {
        return recolorSvg(source, c1, m_themeId, options);
    }
    // For sources with a main and a second colour. The number of colours passed picks the
    // overload, and the options always come last.
    QString svg(const QString &source, const QColor &c1, const QColor &c2, const SvgOutputOptions &options = {}) const
    {
        return recolorSvg(source, c1, c2, m_themeId, options);
    }
    // For sources with three colours. Their order is main, second, third, whatever the parameters
    // are called in the theme section.
    QString svg(const QString &source, const QColor &c1, const QColor &c2, const QColor &c3,
                const SvgOutputOptions &options = {}) const
    {
        return recolorSvg(source, c1, c2, c3, m_themeId, options);
    }

    // Rendered once at the build's pixel ratio, so drawing costs no scaling.
    QPixmap pixmap(const QString &file, int width, int height) const
    {
        // Width and height are logical pixels: the 100 x 136 ribbon becomes 200 x 272 device
        // pixels at ratio 2, and a side of 97 becomes 146 at ratio 1.5 (145.5 rounded).
        return renderSvgToPixmap(file, width, height, m_ratio);
    }

    // Keeps the size given by the file and ignores the pixel ratio, unlike pixmap. An empty path,
    // the sign of a failed write, gives a null pixmap without a load attempt.
    static QPixmap filePixmap(const QString &file) { return file.isEmpty() ? QPixmap() : QPixmap(file); }

    // Two images of one icon, each for its own mode and state.
    static QIcon twoFileIcon(const QString &first, QIcon::Mode firstMode, QIcon::State firstState,
                             const QString &second, QIcon::Mode secondMode, QIcon::State secondState)
    {
        // The icon holds just the two entries added here. For a mode or state without an entry, Qt
        // falls back on one of these.
        QIcon icon;
        icon.addFile(first, QSize(), firstMode, firstState);
        icon.addFile(second, QSize(), secondMode, secondState);
        return icon;
    }
    // The same image whether or not the item is selected.
    static QIcon iconN(const QString &file) { return iconNS(file, file); }
    // The selected image has to be registered explicitly; otherwise Qt would derive the look of a
    // selected item from the normal image instead of using the theme's colour.
    static QIcon iconNS(const QString &normal, const QString &selected)
    {
        return twoFileIcon(normal, QIcon::Normal, QIcon::Off, selected, QIcon::Selected, QIcon::Off);
    }
    // Gives the disabled mode the theme's own colour in place of the greyed image Qt would make
    // from the normal one.
    static QIcon iconND(const QString &normal, const QString &disabled)
    {
        return twoFileIcon(normal, QIcon::Normal, QIcon::Off, disabled, QIcon::Disabled, QIcon::Off);
    }
    // Here the state changes and the mode stays normal, so the image follows a button's checked
    // state and not its selection.
    static QIcon iconOffOn(const QString &off, const QString &on)
    {
        return twoFileIcon(off, QIcon::Normal, QIcon::Off, on, QIcon::Normal, QIcon::On);
    }
    // One image for all modes. An empty path gives a null icon, which callers can test with
    // isNull.
    static QIcon fileIcon(const QString &file) { return file.isEmpty() ? QIcon() : QIcon(file); }

private:
    // Names the output folder for the svg overloads.
    QString m_themeId;
    // Used by pixmap alone; images loaded through filePixmap or fileIcon do not depend on it.
    qreal m_ratio;
};

// Options that change nothing but the end of the file name: "_accent" turns chevronDown.svg into
// chevronDown_accent.svg. fileName stays empty, so the source's base name is kept.
SvgOutputOptions suffix(const QString &text)
{
    SvgOutputOptions options;
    options.suffix = text;
    return options;
}

// Gives the second image of an icon a name of its own. This and the templates below are
// namespace-scope objects, so buildTheme must not run from another file's static initialiser,
// where they may not be constructed yet.
const SvgOutputOptions selectedSuffix = suffix(QStringLiteral("_selected"));
// The disabled twin of a source, as in back_disabled.svg beside back.svg.
const SvgOutputOptions disabledSuffix = suffix(QStringLiteral("_disabled"));

// Markers: %1 is the background of the area and its bars, %2 the handle, %3 the strips at both
// ends of a bar. The up and down arrows have no image, so those strips show as plain colour. The
// numbering must match the value list in buildMetadataScraperDialog.
const QString scrollAreaTemplate
        = QStringLiteral("QScrollArea {background-color:%1; border:none;}"
                         "QScrollBar:vertical { border: none; background: %1; width: 3px; margin: 0; }"
                         "QScrollBar:horizontal { border: none; background: %1; height: 3px; margin: 0; }"
                         "QScrollBar::handle:vertical { background: %2; width: 7px; min-height: 20px; }"
                         "QScrollBar::handle:horizontal { background: %2; width: 7px; min-height: 20px; }"
                         "QScrollBar::add-line:vertical { border: none; background: %3; height: 10px; "
                         "subcontrol-position: bottom; subcontrol-origin: margin; margin: 0 3px 0 0;}"
                         "QScrollBar::sub-line:vertical {  border: none; background: %3; height: 10px; "
                         "subcontrol-position: top; subcontrol-origin: margin; margin: 0 3px 0 0;}"
                         "QScrollBar::add-line:horizontal { border: none; background: %3; width: 10px; "
                         "subcontrol-position: bottom; subcontrol-origin: margin; margin: 0 0 3px 0;}"
                         "QScrollBar::sub-line:horizontal {  border: none; background: %3; width: 10px; "
                         "subcontrol-position: top; subcontrol-origin: margin; margin: 0 0 3px 0;}"
                         "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border:none;width: "
                         "9px;height: 6px;background: transparent; image: none;}"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical, "
                         "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: none; }");

// Markers %1 to %11 and %14 are colours, %12 and %13 the paths of the sort arrows.
// fillStyleTemplate reads up to two digits, so %14 is the fourteenth value and not %1 followed by
// a 4. A further marker should get number 15, because renumbering means reordering the value list
// in buildMetadataScraperDialog too.
const QString scraperTableTemplate = QStringLiteral(
        "QTableView {color:%1; border:0px;alternate-background-color: %2;background-color: %3; outline: 0px;}"
        "QTableView::item {outline: 0px; border: 0px; color:%1;}"
        "QTableView::item:selected {outline: 0px; background-color: %4;  }"
        "QHeaderView::section:horizontal {background-color:%5; border-bottom:1px solid %6; border-right:1px solid "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %14, stop: 1 %6); border-left:none; border-top:none; "
        "padding:4px; color:%7;}"
        "QHeaderView::section:vertical {border-bottom: 1px solid %8;border-top: 1px solid %9;}"
        "QHeaderView::down-arrow {image: url('%12');width: 8px;height: 7px;padding-right: 10px;}"
        "QHeaderView::up-arrow {image: url('%13');width: 8px;height: 7px; padding-right: 10px;}"
        "QScrollBar:vertical { border: none; background: %3; width: 3px; margin: 0; }"
        "QScrollBar:horizontal { border: none; background: %3; height: 3px; margin: 0; }"
        "QScrollBar::handle:vertical { background: %10; width: 7px; min-height: 20px; }"
        "QScrollBar::handle:horizontal { background: %10; width: 7px; min-height: 20px; }"
        "QScrollBar::add-line:vertical { border: none; background: %11; height: 10px; subcontrol-position: bottom; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::sub-line:vertical {  border: none; background: %11; height: 10px; subcontrol-position: top; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::add-line:horizontal { border: none; background: %11; width: 10px; subcontrol-position: bottom; "
        "subcontrol-origin: margin; margin: 0 0 3px 0;}"
        "QScrollBar::sub-line:horizontal {  border: none; background: %11; width: 10px; subcontrol-position: top; "
        "subcontrol-origin: margin; margin: 0 0 3px 0;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border:none;width: 9px;height: "
        "6px;background: transparent; image: none;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical, QScrollBar::add-page:horizontal, "
        "QScrollBar::sub-page:horizontal {background: none; }");

// Markers: %1 background, %2 text, %3 border, %4 accent, %5 the connection card and disabled
// fields, %6 the combo box arrow, %7 dimmed text, %8 text on the accent colour, %9 the arrow of a
// disabled combo box. Rules match the class name ServerConfigDialog and object names such as
// connectionCard, primaryButton and webInterfaceUrl, so renaming one of these in the dialog drops
// its style without any error.
const QString serverDialogTemplate = QStringLiteral(
        "ServerConfigDialog { background-color: %1; }"
        "QComboBox, QLineEdit { background-color: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: "
        "7px 10px; min-height: 18px; }"
        "QComboBox { padding-right: 28px; }"
        "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: top right; width: 28px; border: none; "
        "background: transparent; }"
        "QComboBox::down-arrow { image: url('%6'); width: 10px; height: 6px; }"
        "QComboBox:focus, QLineEdit:focus { border-color: %4; }"
        "QComboBox:disabled, QLineEdit:disabled { color: %7; background-color: %5; }"
        "QComboBox::down-arrow:disabled { image: url('%9'); }"
        "QFrame#connectionCard { background-color: %5; border: 1px solid %3; border-radius: 8px; }"
        "QLabel#sectionLabel { color: %7; border: none; font-size: 11px; font-weight: bold; }"
        "QLabel#webInterfaceUrl { color: %2; border: none; font-family: monospace; font-size: 12px; }"
        "QPushButton { min-height: 32px; padding: 0 13px; border-radius: 5px; font-size: 12px; }"
        "QPushButton#secondaryButton { color: %2; background: transparent; border: 1px solid %3; }"
        "QPushButton#secondaryButton:hover { border-color: %4; }"
        "QPushButton#primaryButton { color: %8; background-color: %4; border: 1px solid %4; font-weight: bold; }"
        "QPushButton:disabled { color: %7; background: transparent; border-color: %3; }"
        // The named buttons' rules outrank the plain :disabled one.
        "QPushButton#primaryButton:disabled, QPushButton#secondaryButton:disabled { color: %7; background: "
        "transparent; border: 1px solid %3; }");

// Markers: %1 text, %2 the background of selected and hovered rows, %3 and %4 the scroll bar and
// its handle, %5 the text of those rows, %6 and %7 the closed and open branch images, %8 and %9
// their selected versions. The selected branch rules name one state more than the plain ones,
// which makes them more specific, so they win on a selected row.
const QString treeViewTemplate = QStringLiteral(
        "QTreeView {background-color:transparent; border: none; color:%1; outline:0; show-decoration-selected: 0;}"
        "QTreeView::item:selected {background-color: %2; color:%5; font:bold;}"
        "QTreeView::item:hover {background-color:%2; color:%5; font:bold;}"
        "QTreeView::branch:selected {background-color:%2;}"
        "QScrollBar:vertical { border: none; background: %3; width: 7px; margin: 0 3px 0 0; }"
        "QScrollBar::handle:vertical { background: %4; width: 7px; min-height: 20px; }"
        "QScrollBar::add-line:vertical { border: none; background: %3; height: 10px; subcontrol-position: bottom; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::sub-line:vertical {  border: none; background: %3; height: 10px; subcontrol-position: top; "
        "subcontrol-origin: margin; margin: 0 3px 0 0;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border:none;width: 9px;height: "
        "6px;background: transparent; image: none;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none; }"
        "QTreeView::branch:has-children:!has-siblings:closed,QTreeView::branch:closed:has-children:has-siblings "
        "{border-image: none;image: url('%6');}"
        "QTreeView::branch:has-children:selected:!has-siblings:closed,QTreeView::branch:closed:selected:has-children:"
        "has-siblings {border-image: none;image: url('%8');}"
        "QTreeView::branch:open:has-children:!has-siblings,QTreeView::branch:open:has-children:has-siblings  "
        "{border-image: none;image: url('%7');}"
        "QTreeView::branch:open:has-children:selected:!has-siblings,QTreeView::branch:open:has-children:selected:has-"
        "siblings {border-image: none;image: url('%9');}");

// %12 and %13 are border widths written directly before px; both digits belong to the marker. A
// selected item keeps these widths and draws the borders in its background colour %9, so selecting
// a row does not shift its text. %6 and %7 colour the item borders and also those of the vertical
// header, which are fixed at 1px.
const QString comicsTableTemplate = QStringLiteral(
        "QTableView {alternate-background-color: %1; background-color: %2; outline: 0px; border: none;}"
        "QTableCornerButton::section {background-color:%3; border:none; border-bottom:1px solid %4; border-right:1px "
        "solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %5, stop: 1 %4);}"
        "QTableView::item {outline: 0px; border-bottom: %12px solid %6; border-top: %13px solid %7; "
        "padding-bottom:1px; color:%8;}"
        "QTableView::item:selected {outline: 0px; border-bottom: %12px solid %9; border-top: %13px solid %9; "
        "padding-bottom:1px; background-color: %9; color: %10; }"
        "QHeaderView::section:horizontal {background-color:%3; border-bottom:1px solid %4; border-right:1px solid "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %5, stop: 1 %4); border-left:none; border-top:none; "
        "padding:4px; color:%11;}"
        "QHeaderView::section:vertical {border-bottom: 1px solid %6; border-top: 1px solid %7;}");

// The read ribbon takes two colours, ribbon and tick, and the reading ribbon one. The record
// carries finished pixmaps rather than paths, so drawing them needs no file access.
void buildComicFlow(const ThemeParams &p, const IconFactory &f, ComicFlowTheme &t)
{
    const auto &s = p.comicFlow;
    t.backgroundColor = s.backgroundColor;
    t.textColor = s.textColor;
    t.readRibbon
            = f.pixmap(f.svg(QStringLiteral(":/images/readRibbon.svg"), s.readMainColor, s.readTickColor), 100, 136);
    t.readingRibbon = f.pixmap(f.svg(QStringLiteral(":/images/readingRibbon.svg"), s.readingColor), 100, 136);
}

// Images that a style sheet refers to are recoloured before the sheet is filled, since the sheet
// embeds their paths. Text colours differ by group: labels use labelTextColor, buttons, radio
// buttons and check boxes buttonTextColor, and plain labels, link labels and line edits
// contentTextColor.
void buildMetadataScraperDialog(const ThemeParams &p, const IconFactory &f, MetadataScraperDialogTheme &t)
{
    const auto &s = p.metadataScraperDialog;
    t.contentTextStyleSheet = fillStyleTemplate(QStringLiteral("QLabel {color:%1; font-size:12px;font-family:Arial;}"),
                                                { c(s.labelTextColor) });
    t.titleTextStyleSheet = fillStyleTemplate(QStringLiteral("QLabel {color:%1; font-size:18px;font-family:Arial;}"),
                                              { c(s.labelTextColor) });
    t.labelStyleSheet = fillStyleTemplate(
            QStringLiteral("QLabel {background-color: %1; color:%2; font-size:12px; font-family:Arial; }"),
            { c(s.labelBackgroundColor), c(s.labelTextColor) });

    // The unchecked and checked images are separate sources, so they need no suffix. A failed
    // write leaves url() without a path, while the rest of the sheet is still filled in.
    const QString radioUnchecked
            = f.svg(QStringLiteral(":/images/comic_vine/radioUnchecked.svg"), s.radioUncheckedColor);
    const QString radioChecked = f.svg(QStringLiteral(":/images/comic_vine/radioChecked.svg"),
                                       s.radioCheckedBackgroundColor, s.radioCheckedIndicatorColor);
    t.radioButtonStyleSheet = fillStyleTemplate(
            QStringLiteral("QRadioButton {margin-left:27px; margin-top:5px; color:%1;font-size:12px;font-family:Arial;}"
                           "QRadioButton::indicator {width:11px;height:11px;}"
                           "QRadioButton::indicator::unchecked {image : url(%2);}"
                           "QRadioButton::indicator::checked {image : url(%3);}"),
            { c(s.buttonTextColor), radioUnchecked, radioChecked });

    // The server dialog recolours the same tick in its own colour. Without the suffixes both would
    // write checkBoxTick.svg, and this sheet would then point at a file in the other dialog's
    // colour.
    const QString tick = f.svg(QStringLiteral(":/images/comic_vine/checkBoxTick.svg"), s.checkBoxTickColor,
                               suffix(QStringLiteral("_metadata_scraper")));
    // The background %3 is the same in both states, so the tick image %4 alone marks a checked
    // box.
    t.checkBoxStyleSheet = fillStyleTemplate(
            QStringLiteral("QCheckBox {    color: %1;    font-size: 12px;    font-family: Arial;    spacing: 10px;}"
                           "QCheckBox::indicator {    width: 13px;    height: 13px;    border: 1px solid %2;    "
                           "background: %3;}"
                           "QCheckBox::indicator:checked {    image: url(%4);    background: %3;}"
                           "QCheckBox::indicator:unchecked {    background: %3;}"),
            { c(s.buttonTextColor), c(s.buttonBorderColor), c(s.buttonBackgroundColor), tick });

    t.plainLabelStyleSheet = fillStyleTemplate(QStringLiteral("QLabel {color:%1;}"), { c(s.contentTextColor) });
    // The third value is the text "%1" itself, so the result reads "padding-left: %1;" and the
    // widget fills in its padding later. The template adds no unit there, so the widget's text has
    // to bring one, as in "20px".
    t.lineEditStyleSheet
            = fillStyleTemplate(QStringLiteral("QLineEdit {border:none; background-color: %1; color : %2; "
                                               "padding-left: %3; padding-bottom: 1px; margin-bottom: 0px;}"),
                                { c(s.contentAltBackgroundColor), c(s.contentTextColor), QStringLiteral("%1") });
    // Pressing swaps the background to toolButtonAccentColor, the colour that
    // accentWidgetStyleSheet paints as well; the text colour stays.
    t.buttonStyleSheet = fillStyleTemplate(
            QStringLiteral("QPushButton {border: none; background: %1; color:%2; border-radius:2px;}"
                           "QPushButton::pressed {border: none; background: %3; color:%2; border-radius:2px;}"),
            { c(s.buttonBackgroundColor), c(s.buttonTextColor), c(s.toolButtonAccentColor) });
    t.accentWidgetStyleSheet
            = fillStyleTemplate(QStringLiteral("QWidget {background:%1;}"), { c(s.toolButtonAccentColor) });
    t.toolButtonAccentColor = s.toolButtonAccentColor;
    t.buttonBackgroundColor = s.buttonBackgroundColor;
    t.linkLabelStyleSheet = fillStyleTemplate(
            QStringLiteral("QLabel {background-color: %1; color:%2; font-size:12px; font-family:Arial; } "
                           "QLabel::link { color: %3; font-size:12px; font-family:Arial; }"),
            { c(s.contentBackgroundColor), c(s.contentTextColor), c(s.hyperlinkColor) });
    // The handle and the end strips borrow the table's scroll colours, so both views scroll alike,
    // while the rest of each bar blends into the content background.
    t.scrollAreaStyleSheet = fillStyleTemplate(
            scrollAreaTemplate,
            { c(s.contentBackgroundColor), c(s.tableScrollHandleColor), c(s.tableScrollBackgroundColor) });

    // Both arrows have to be written before the table's sheet is filled, as their paths are its
    // twelfth and thirteenth values.
    const QString downArrow = f.svg(QStringLiteral(":/images/comic_vine/downArrow.svg"), s.downArrowColor);
    const QString upArrow = f.svg(QStringLiteral(":/images/comic_vine/upArrow.svg"), s.upArrowColor);
    // tableHeaderTextColor is passed twice, as %1 for the cells and as %7 for the header. The
    // gradient colour stands last, behind the two paths, to match %14.
    t.tableStyleSheet
            = fillStyleTemplate(scraperTableTemplate,
                                { c(s.tableHeaderTextColor), c(s.tableAltBackgroundColor), c(s.tableBackgroundColor),
                                  c(s.tableSelectedColor), c(s.tableHeaderBackgroundColor), c(s.tableHeaderBorderColor),
                                  c(s.tableHeaderTextColor), c(s.tableSectionBorderDark), c(s.tableSectionBorderLight),
                                  c(s.tableScrollHandleColor), c(s.tableScrollBackgroundColor), downArrow, upArrow,
                                  c(s.tableHeaderGradientColor) });

    t.dialogStyleSheet
            = fillStyleTemplate(QStringLiteral("QDialog {background-color: %1; }"), { c(s.dialogBackgroundColor) });
    t.dialogButtonStyleSheet = fillStyleTemplate(
            QStringLiteral("QPushButton {border: 1px solid %1; background: %2; color:%3; padding: 5px 26px 5px 26px; "
                           "font-size:12px;font-family:Arial; font-weight:bold;}"),
            { c(s.buttonBorderColor), c(s.buttonBackgroundColor), c(s.buttonTextColor) });
    t.busyIndicatorColor = s.busyIndicatorColor;

    // These four sources come from the theme parameters and not from fixed paths. No suffix is
    // given, so they need different base names wherever their colours differ. The size is stored
    // beside each icon because a QIcon does not say how large it is meant to be drawn.
    t.nextPageIcon = { IconFactory::fileIcon(f.svg(s.nextPageIconPath, s.navIconColor)), s.pageIconSize };
    t.previousPageIcon = { IconFactory::fileIcon(f.svg(s.previousPageIconPath, s.navIconColor)), s.pageIconSize };
    t.rowUpIcon = { IconFactory::fileIcon(f.svg(s.rowUpIconPath, s.rowIconColor)), s.rowIconSize };
    t.rowDownIcon = { IconFactory::fileIcon(f.svg(s.rowDownIconPath, s.rowIconColor)), s.rowIconSize };
}

// The two images are loaded at their files' own size and not rendered to a given one. If a file
// could not be written, its pixmap is null and the remaining fields are still valid.
void buildWhatsNewDialog(const ThemeParams &p, const IconFactory &f, WhatsNewDialogTheme &t)
{
    const auto &s = p.whatsNewDialog;
    t.backgroundColor = s.backgroundColor;
    t.headerTextColor = s.headerTextColor;
    t.versionTextColor = s.versionTextColor;
    t.contentTextColor = s.contentTextColor;
    t.linkColor = s.linkColor;
    t.closeButtonPixmap = IconFactory::filePixmap(
            f.svg(QStringLiteral(":/images/custom_dialog/custom_close_button.svg"), s.closeButtonColor));
    t.headerDecorationPixmap = IconFactory::filePixmap(
            f.svg(QStringLiteral(":/images/whats_new/whatsnew_header.svg"), s.headerDecorationColor));
}

// Reads two sections: several pictures use this section's iconColor, but those for favourites,
// currently reading and labels take the reading list colours, so an empty list matches its own
// icon. Changing readingListIcons therefore changes this part of the record too.
void buildEmptyContainer(const ThemeParams &p, const IconFactory &f, EmptyContainerTheme &t)
{
    const auto &s = p.emptyContainer;
    const auto &lists = p.readingListIcons;
    t.backgroundColor = s.backgroundColor;
    t.titleStyleSheet
            = fillStyleTemplate(QStringLiteral("QLabel {color:%1; font-size:24px;font-family:Arial;font-weight:bold;}"),
                                { c(s.titleTextColor) });

    const QString searchResult = QStringLiteral(":/images/search_result.svg");
    // Both pictures come from one source and one colour and differ in size; the suffixes give each
    // a file of its own.
    t.searchingImage = f.pixmap(f.svg(searchResult, s.iconColor, suffix(QStringLiteral("_searching"))), 97, 97);
    t.noSearchResultsImage
            = f.pixmap(f.svg(searchResult, s.iconColor, suffix(QStringLiteral("_no_results"))), 239, 239);
    t.emptyFolderImage
            = f.pixmap(f.svg(QStringLiteral(":/images/empty_container/empty_folder.svg"), s.iconColor), 319, 243);
    t.emptyFavoritesImage = f.pixmap(
            f.svg(QStringLiteral(":/images/empty_container/empty_favorites.svg"), lists.favoritesMainColor), 238, 223);
    t.emptyCurrentReadingsImage = f.pixmap(
            f.svg(QStringLiteral(":/images/empty_container/empty_current_readings.svg"), s.iconColor), 167, 214);
    // Writes default_2.svg with the same three colours as the normal image in
    // buildReadingListIcons. The text is identical, so both can share the file without a suffix.
    // If either call changes a colour, one of them needs a suffix, or the later build step
    // overwrites the file of the earlier.
    t.currentlyReadingListImage
            = f.pixmap(f.svg(QStringLiteral(":/images/lists/default_2.svg"), lists.currentlyReadingMainColor,
                             lists.specialListShadowColor, lists.currentlyReadingOuterColor),
                       167, 167);
    // One recolouring serves both the widget's pixmap and the scenes' URL.
    const QString emptyReadingList
            = f.svg(QStringLiteral(":/images/empty_container/empty_reading_list.svg"), s.iconColor);
    t.emptyReadingListImage = f.pixmap(emptyReadingList, 248, 187);
    // An empty path means the file could not be written; the URL is then left empty too, so a
    // scene can test it.
    t.emptyReadingListImageUrl = emptyReadingList.isEmpty() ? QUrl() : QUrl::fromLocalFile(emptyReadingList);
    const QString smartListCard = f.svg(QStringLiteral(":/images/empty_container/smart_list_card.svg"), s.iconColor);
    t.smartListCardImageUrl = smartListCard.isEmpty() ? QUrl() : QUrl::fromLocalFile(smartListCard);

    // Walks the label colours by number from red to dark, both included, which requires their
    // enumerators to follow one another without gaps. The number becomes the key of the result.
    for (int n = Tessary::red; n <= Tessary::dark; ++n) {
        const QString word = labelColorName(static_cast<Tessary::LabelColors>(n));
        // The lookup is exact, case included, so a colour whose name the theme file writes in
        // another form is skipped like one it does not define. A skipped number has no entry in
        // the map.
        const auto it = lists.labelColors.constFind(word);
        if (it == lists.labelColors.constEnd())
            continue;
        // The word goes into the suffix, because one source serves the whole loop: "red" gives
        // empty_label_red.svg. Without it each round would overwrite the file of the round before.
        const QString file = f.svg(QStringLiteral(":/images/empty_container/empty_label.svg"), *it,
                                   suffix(QLatin1Char('_') + word));
        t.emptyLabelImages.insert(n, f.pixmap(file, 243, 243));
    }
}

// The line is 579 x 1 logical pixels and so gets two device pixels of height at ratio 2. It is
// rendered at this fixed size because its shape would not survive later scaling well.
void buildNoLibrariesWidget(const ThemeParams &p, const IconFactory &f, NoLibrariesWidgetTheme &t)
{
    const auto &s = p.noLibrariesWidget;
    t.backgroundColor = s.backgroundColor;
    t.textColor = s.textColor;
    t.descriptionTextColor = s.descriptionTextColor;
    t.iconImage = f.pixmap(f.svg(QStringLiteral(":/images/noLibrariesIcon.svg"), s.iconColor), 165, 160);
    t.lineImage = f.pixmap(f.svg(QStringLiteral(":/images/noLibrariesLine.svg"), s.noLibrariesLineColor), 579, 1);
}

// Needs no IconFactory, as this section consists of colours and a flag. The splitter's style sheet
// is not set here and keeps the default from the record's declaration.
void buildSidebar(const ThemeParams &p, SidebarTheme &t)
{
    const auto &s = p.sidebar;
    t.backgroundColor = s.backgroundColor;
    t.separatorColor = s.separatorColor;
    t.sectionSeparatorColor = s.sectionSeparatorColor;
    t.uppercaseLabels = s.uppercaseLabels;
    t.titleTextColor = s.titleTextColor;
    t.titleDropShadowColor = s.titleDropShadowColor;
    t.busyIndicatorColor = s.busyIndicatorColor;
}

// The decorations and the two mode images keep their files' own size, while the glow line is
// rendered to 579 x 5 logical pixels. Top and bottom decoration receive the same pair of colours,
// so they match around the covers.
void buildImportWidget(const ThemeParams &p, const IconFactory &f, ImportWidgetTheme &t)
{
    const auto &s = p.importWidget;
    t.backgroundColor = s.backgroundColor;
    t.descriptionTextColor = s.descriptionTextColor;
    t.currentComicTextColor = s.currentComicTextColor;
    t.coversViewBackgroundColor = s.coversViewBackgroundColor;
    t.coversLabelColor = s.coversLabelColor;
    t.titleStyleSheet = fillStyleTemplate(QStringLiteral("QLabel {color:%1; font-size:25px;font-weight:bold;}"),
                                          { c(s.titleTextColor) });
    t.topCoversDecoration
            = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/import/importTopCoversDecoration.svg"),
                                            s.coversDecorationBgColor, s.coversDecorationShadowColor));
    t.bottomCoversDecoration
            = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/import/importBottomCoversDecoration.svg"),
                                            s.coversDecorationBgColor, s.coversDecorationShadowColor));
    t.importingImage
            = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/import/importingIcon.svg"), s.modeIconColor));
    t.updatingImage
            = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/import/updatingIcon.svg"), s.modeIconColor));
    t.glowLine = f.pixmap(f.svg(QStringLiteral(":/images/glowLine.svg"), s.glowLineColor), 579, 5);
    const QString toggle = QStringLiteral(":/images/import/coversToggle.svg");
    // Off shows coversToggle.svg and On coversToggle_checked.svg. They share a source and differ
    // in colour, hence the suffix on the second.
    t.coversToggleIcon = IconFactory::iconOffOn(f.svg(toggle, s.iconColor),
                                                f.svg(toggle, s.iconCheckedColor, suffix(QStringLiteral("_checked"))));
}

// Reads sidebarIcons besides its own section: changing that section's iconColor also recolours the
// settings, server and help buttons. The disabled colour comes from this section for all the
// buttons, so they look alike when disabled.
void buildMainToolbar(const ThemeParams &p, const IconFactory &f, MainToolbarTheme &t)
{
    const auto &s = p.mainToolbar;
    t.backgroundColor = s.backgroundColor;
    t.folderNameColor = s.folderNameColor;
    t.iconColor = s.iconColor;
    t.sidebarIconColor = p.sidebarIcons.iconColor;

    // For "back.svg" this writes back.svg in iconColor and back_disabled.svg in iconDisabledColor
    // and joins them into one icon. The lambda holds references to locals and must not outlive
    // this call.
    const auto toolbarIcon = [&](const char *name) {
        const QString source = QStringLiteral(":/images/main_toolbar/") + QLatin1String(name);
        return IconFactory::iconND(f.svg(source, s.iconColor), f.svg(source, s.iconDisabledColor, disabledSuffix));
    };
    // Settings, server and help sit beside the side bar and share its colour.
    const auto sidebarColoredIcon = [&](const char *name) {
        const QString source = QStringLiteral(":/images/main_toolbar/") + QLatin1String(name);
        // "settings.svg" becomes settings_sidebar.svg and settings_disabled.svg. With its own
        // suffix the side bar version cannot be overwritten if the same source is ever passed to
        // toolbarIcon as well.
        return IconFactory::iconND(f.svg(source, p.sidebarIcons.iconColor, suffix(QStringLiteral("_sidebar"))),
                                   f.svg(source, s.iconDisabledColor, disabledSuffix));
    };
    t.backIcon = toolbarIcon("back.svg");
    t.forwardIcon = toolbarIcon("forward.svg");
    t.settingsIcon = sidebarColoredIcon("settings.svg");
    t.serverIcon = sidebarColoredIcon("server.svg");
    t.helpIcon = sidebarColoredIcon("help.svg");
    t.gridIcon = toolbarIcon("grid.svg");
    t.flowIcon = toolbarIcon("flow.svg");
    t.infoIcon = toolbarIcon("info.svg");
    t.fullscreenIcon = toolbarIcon("fullscreen.svg");
}

// The colours come from three sections: the library icon uses libraryItem, the read overlay
// navigationTree and the buttons this one. iconN keeps each image unchanged on a selected item.
void buildSidebarIcons(const ThemeParams &p, const IconFactory &f, SidebarIconsTheme &t)
{
    const auto &s = p.sidebarIcons;
    t.useSystemFolderIcons = s.useSystemFolderIcons;
    // Without system folder icons the overlay stays null and its file is not written. Its colour
    // is the one buildNavigationTree gives to the read mark inside the theme's own folder icon, so
    // read folders are marked alike in both cases.
    if (s.useSystemFolderIcons)
        t.folderReadOverlay = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/sidebar/folder_read_overlay.svg"),
                                                            p.navigationTree.folderReadOverlayColor));
    t.libraryIcon = IconFactory::iconN(f.svg(QStringLiteral(":/images/sidebar/libraryIcon.svg"),
                                             p.libraryItem.libraryIconColor, p.libraryItem.libraryIconShadowColor));
    // Takes the file name alone and adds the side bar's resource folder. That folder is not part
    // of the output path, so a name used here must not recur in another section with different
    // colours, unless a suffix tells them apart.
    const auto icon = [&](const char *name) {
        return IconFactory::iconN(
                f.svg(QStringLiteral(":/images/sidebar/") + QLatin1String(name), s.iconColor, s.shadowColor));
    };
    t.newLibraryIcon = icon("newLibraryIcon.svg");
    t.openLibraryIcon = icon("openLibraryIcon.svg");
    t.addNewIcon = icon("addNew_sidebar.svg");
    t.deleteIcon = icon("delete_sidebar.svg");
    t.setRootIcon = icon("setRoot.svg");
    t.expandIcon = icon("expand.svg");
    t.collapseIcon = icon("colapse.svg");
    t.addLabelIcon = icon("addLabelIcon.svg");
    t.renameListIcon = icon("renameListIcon.svg");
}

// The selected library icon is a source of its own and needs no suffix. The unselected one is
// built in buildSidebarIcons, but with colours of this section, so the two have to be kept in step
// there.
void buildLibraryItem(const ThemeParams &p, const IconFactory &f, LibraryItemTheme &t)
{
    const auto &s = p.libraryItem;
    t.textColor = s.textColor;
    t.selectedTextColor = s.selectedTextColor;
    t.selectedBackgroundColor = s.selectedBackgroundColor;
    t.libraryIconSelected = IconFactory::fileIcon(
            f.svg(QStringLiteral(":/images/sidebar/libraryIconSelected.svg"), s.libraryIconSelectedColor));
    t.libraryOptionsIcon = IconFactory::fileIcon(
            f.svg(QStringLiteral(":/images/sidebar/libraryOptions.svg"), s.libraryOptionsIconColor));
}

// Recolours the branch images first, because the tree's style sheet embeds their paths, and then
// builds the folder icons. Normal and selected images come from the same source, so the selected
// ones need the suffix: without it both paths would name one file, holding the selected colour.
void buildNavigationTree(const ThemeParams &p, const IconFactory &f, NavigationTreeTheme &t)
{
    const auto &s = p.navigationTree;
    const QString closed = QStringLiteral(":/images/sidebar/branch-closed.svg");
    const QString open = QStringLiteral(":/images/sidebar/branch-open.svg");
    t.branchClosedImagePath = f.svg(closed, s.branchIndicatorColor);
    t.branchOpenImagePath = f.svg(open, s.branchIndicatorColor);
    t.branchClosedSelectedImagePath = f.svg(closed, s.branchIndicatorSelectedColor, selectedSuffix);
    t.branchOpenSelectedImagePath = f.svg(open, s.branchIndicatorSelectedColor, selectedSuffix);
    // Nine values for nine markers. The selected text colour stands fifth, after the scroll bar
    // colours, and the four image paths follow in the order they were written above. The same
    // paths also stay in the record as separate fields.
    t.treeViewStyleSheet = fillStyleTemplate(treeViewTemplate,
                                             { c(s.textColor), c(s.selectionBackgroundColor),
                                               c(s.scrollBackgroundColor), c(s.scrollHandleColor),
                                               c(s.selectedTextColor), t.branchClosedImagePath, t.branchOpenImagePath,
                                               t.branchClosedSelectedImagePath, t.branchOpenSelectedImagePath });
    t.folderNotCompletedColor = s.folderNotCompletedColor;
    t.newItemColor = s.newItemColor;

    const QString folder = QStringLiteral(":/images/sidebar/folder.svg");
    t.folderIcon = IconFactory::iconNS(
            f.svg(folder, s.folderIconColor, s.folderIconShadowColor),
            f.svg(folder, s.folderIconSelectedColor, s.folderIconSelectedShadowColor, selectedSuffix));
    const QString folderRead = QStringLiteral(":/images/sidebar/folder_finished.svg");
    // This source has a third colour for the read mark, which changes along with the folder when
    // the row is selected.
    t.folderReadIcon = IconFactory::iconNS(
            f.svg(folderRead, s.folderIconColor, s.folderIconShadowColor, s.folderReadOverlayColor),
            f.svg(folderRead, s.folderIconSelectedColor, s.folderIconSelectedShadowColor,
                  s.folderReadOverlaySelectedColor, selectedSuffix));
}

void buildComicsViewTable(const ThemeParams &p, const IconFactory &f, ComicsViewTableTheme &t)
{
    const auto &s = p.comicsViewTable;
    // The widths go in as plain numbers, since the template supplies the unit: a bottom width of 1
    // gives "border-bottom: 1px". They are the last two values because their markers are %12 and
    // %13.
    t.tableViewStyleSheet = fillStyleTemplate(
            comicsTableTemplate,
            { c(s.alternateBackgroundColor), c(s.backgroundColor), c(s.headerBackgroundColor), c(s.headerBorderColor),
              c(s.headerGradientColor), c(s.itemBorderBottomColor), c(s.itemBorderTopColor), c(s.itemTextColor),
              c(s.selectedColor), c(s.selectedTextColor), c(s.headerTextColor),
              QString::number(s.itemBorderBottomWidth), QString::number(s.itemBorderTopWidth) });
    t.starRatingColor = s.starRatingColor;
    t.starRatingSelectedColor = s.starRatingSelectedColor;
    // The icons take the row's text colours, so an icon changes together with the text beside it
    // when the row is selected.
    const auto rowIcon = [&](const char *source) {
        const QString path = QLatin1String(source);
        return IconFactory::iconNS(f.svg(path, s.itemTextColor), f.svg(path, s.selectedTextColor, selectedSuffix));
    };
    t.deletedComicIcon = rowIcon(":/images/comics_view_table/deletedComic.svg");
    t.placeholderComicIcon = rowIcon(":/images/comics_view_table/placeholderComic.svg");
}

// Mostly a field-by-field copy that keeps the alpha. A field left out here stays an invalid QColor
// without any compiler error, so a new colour needs a line here as well as one in the record.
void buildGridAndInfoView(const ThemeParams &p, const IconFactory &f, GridAndInfoViewTheme &t)
{
    const auto &s = p.gridAndInfoView;
    t.backgroundColor = s.backgroundColor;
    t.cellColor = s.cellColor;
    t.cellColorWithBackground = s.cellColorWithBackground;
    t.cellSelectedColor = s.cellSelectedColor;
    t.cellSelectedBorderColor = s.cellSelectedBorderColor;
    t.borderColor = s.borderColor;
    t.itemTitleColor = s.itemTitleColor;
    t.itemDetailsColor = s.itemDetailsColor;
    t.showDropShadow = s.showDropShadow;
    t.infoBackgroundColor = s.infoBackgroundColor;
    // The three images are kept as paths and not as pixmaps. They share the order background,
    // border, shadow for the main, second and third colour. Colours written into an SVG lose their
    // alpha, so a half-transparent infoShadowColor goes in as an opaque one.
    t.topShadowImagePath = f.svg(QStringLiteral(":/qml/info-top-shadow.svg"), s.infoBackgroundColor, s.infoBorderColor,
                                 s.infoShadowColor);
    t.shadowImagePath = f.svg(QStringLiteral(":/qml/info-shadow.svg"), s.infoBackgroundColor, s.infoBorderColor,
                              s.infoShadowColor);
    t.indicatorImagePath = f.svg(QStringLiteral(":/qml/info-indicator.svg"), s.infoBackgroundColor, s.infoBorderColor,
                                 s.infoShadowColor);
    t.infoMetadataTextColor = s.infoMetadataTextColor;
    t.infoTextColor = s.infoTextColor;
    t.ratingUnselectedColor = s.ratingUnselectedColor;
    t.ratingSelectedColor = s.ratingSelectedColor;
    t.favUncheckedColor = s.favUncheckedColor;
    t.favCheckedColor = s.favCheckedColor;
    t.readTickUncheckedColor = s.readTickUncheckedColor;
    t.readTickCheckedColor = s.readTickCheckedColor;
    t.currentComicBackgroundColor = s.currentComicBackgroundColor;
    t.continueReadingBackgroundColor = s.continueReadingBackgroundColor;
    t.continueReadingTextColor = s.continueReadingTextColor;
    t.backgroundBlurOverlayColor = s.backgroundBlurOverlayColor;
    t.newItemColor = s.newItemColor;
    t.buttonColor = s.buttonColor;
    t.buttonTextColor = s.buttonTextColor;
    t.linkColor = s.linkColor;
    t.scrollbarColor = s.scrollbarColor;
    t.scrollbarBorderColor = s.scrollbarBorderColor;
    t.infoScrollbarColor = s.infoScrollbarColor;
    t.comicCoverBorderColor = s.comicCoverBorderColor;
    t.folderCoverBorderColor = s.folderCoverBorderColor;
    t.placeholderFolder1Color = s.placeholderFolder1Color;
    t.placeholderFolder1BorderColor = s.placeholderFolder1BorderColor;
    t.placeholderFolder2Color = s.placeholderFolder2Color;
    t.placeholderFolder2BorderColor = s.placeholderFolder2BorderColor;
    t.currentComicCoverShadowColor = s.currentComicCoverShadowColor;
    t.buttonShadowColor = s.buttonShadowColor;
}

// One template serves both orientations, and each numeric setting fills the height property in
// pixels.
void buildContentSplitter(const ThemeParams &p, ContentSplitterTheme &t)
{
    const auto &s = p.contentSplitter;
    const QString handle = QStringLiteral("QSplitter::handle { image: none; background-color: %1; height: %2px; }");
    // With a setting of 5 the sheet ends in "height: 5px; }". The marker is read as %2 because a
    // letter follows it; a digit there would be taken as part of its number.
    t.verticalHandleStyleSheet
            = fillStyleTemplate(handle, { c(s.handleColor), QString::number(s.verticalHandleWidth) });
    t.horizontalHandleStyleSheet
            = fillStyleTemplate(handle, { c(s.handleColor), QString::number(s.horizontalHandleHeight) });
}

// The icons have one colour and look the same when selected. A checked button is shown by its
// background, %3 in the style sheet, and not by a second image.
void buildComicsViewToolbar(const ThemeParams &p, const IconFactory &f, ComicsViewToolbarTheme &t)
{
    const auto &s = p.comicsViewToolbar;
    t.toolbarStyleSheet
            = fillStyleTemplate(QStringLiteral("QToolBar { border: none; background: %1; }\n"
                                               "QToolBar::separator { background: %2; width: 1px; margin: 6px 5px; }\n"
                                               "QToolButton:checked { background-color: %3; }\n"),
                                { c(s.backgroundColor), c(s.separatorColor), c(s.checkedBackgroundColor) });
    const auto icon = [&](const char *name) {
        return IconFactory::iconN(
                f.svg(QStringLiteral(":/images/comics_view_toolbar/") + QLatin1String(name), s.iconColor));
    };
    t.openInTessaryIcon = icon("openInTessary.svg");
    t.setReadIcon = icon("setReadButton.svg");
    t.setUnreadIcon = icon("setUnread.svg");
    t.showComicInfoIcon = icon("show_comic_info.svg");
    t.setNormalIcon = icon("setNormal.svg");
    t.setMangaIcon = icon("setManga.svg");
    t.editComicIcon = icon("editComic.svg");
    t.getInfoIcon = icon("getInfo.svg");
    t.organizeIcon = icon("organize.svg");
    t.assignNumberIcon = icon("asignNumber.svg");
    t.selectAllIcon = icon("selectAll.svg");
    t.trashIcon = icon("trash.svg");
    t.hideComicFlowIcon = icon("hideComicFlow.svg");
    t.showMarksIcon = icon("showMarks.svg");
    t.showRecentIndicatorIcon = icon("showRecentIndicator.svg");
    t.bigSizeGridZoomIcon = icon("big_size_grid_zoom.svg");
    t.smallSizeGridZoomIcon = icon("small_size_grid_zoom.svg");
}

void buildSearchLineEdit(const ThemeParams &p, const IconFactory &f, SearchLineEditTheme &t)
{
    const auto &s = p.searchLineEdit;
    // Two values for four markers: %3 and %4 lie outside the list and are copied as they stand, so
    // the sheet still contains "%3px" and "%4px" for the widget's paddings. A third value added
    // here would fill the left padding by mistake.
    t.lineEditStyleSheet = fillStyleTemplate(
            QStringLiteral("QLineEdit {color: %1; border:none; border-radius: 4px; background-color:%2; padding-left: "
                           "%3px; padding-right: %4px; padding-bottom: 1px; margin-right: 9px;} "),
            { c(s.textColor), c(s.backgroundColor) });
    t.iconColor = s.iconColor;
    // Both images are rendered at their final logical size, 15 and 12 pixels square, and share the
    // colour that is also stored in iconColor.
    t.searchImage = f.pixmap(f.svg(QStringLiteral(":/images/iconSearchNew.svg"), s.iconColor), 15, 15);
    t.clearImage = f.pixmap(f.svg(QStringLiteral(":/images/clearSearchNew.svg"), s.iconColor), 12, 12);
}

// Builds three kinds of icon: one per label colour of the theme, the special lists, and the user
// lists with three colours. Each has a normal and a selected image from the same source, told
// apart by the suffix.
void buildReadingListIcons(const ThemeParams &p, const IconFactory &f, ReadingListIconsTheme &t)
{
    const auto &s = p.readingListIcons;
    const QString labelTemplate = QStringLiteral(":/images/lists/label_template.svg");
    // Runs over the names the theme defines and does not compare them with the known label
    // colours, as buildEmptyContainer does. A name written in another form still gets an icon
    // here, under just that name.
    for (auto it = s.labelColors.constBegin(); it != s.labelColors.constEnd(); ++it) {
        SvgOutputOptions normal;
        // One template serves the whole loop, so the colour's name goes into the file name: "red"
        // gives label_red.svg and label_red_selected.svg. With the template's own name each label
        // would overwrite the one before. The selected options are a copy, so they keep this name.
        normal.fileName = QStringLiteral("label_") + it.key();
        SvgOutputOptions selected = normal;
        selected.suffix = QStringLiteral("_selected");
        // The label's own colour is the same in both images; selection changes the shadow alone.
        t.labelIcons.insert(it.key(),
                            IconFactory::iconNS(f.svg(labelTemplate, *it, s.labelShadowColor, normal),
                                                f.svg(labelTemplate, *it, s.labelShadowSelectedColor, selected)));
    }

    // For special lists with two colours: the main colour differs from list to list, while the
    // shadow pair is shared.
    const auto specialList = [&](const char *source, const QColor &main, const QColor &mainSelected) {
        const QString path = QLatin1String(source);
        return IconFactory::iconNS(f.svg(path, main, s.specialListShadowColor),
                                   f.svg(path, mainSelected, s.specialListShadowSelectedColor, selectedSuffix));
    };
    t.readingListIcon
            = specialList(":/images/lists/default_0.svg", s.readingListMainColor, s.readingListMainSelectedColor);
    t.favoritesIcon = specialList(":/images/lists/default_1.svg", s.favoritesMainColor, s.favoritesMainSelectedColor);

    const QString currentlyReading = QStringLiteral(":/images/lists/default_2.svg");
    // This source has an outer colour as its third one, so it cannot go through specialList. The
    // normal image must keep the same colours as in buildEmptyContainer, which writes the same
    // default_2.svg.
    t.currentlyReadingIcon = IconFactory::iconNS(f.svg(currentlyReading, s.currentlyReadingMainColor,
                                                       s.specialListShadowColor, s.currentlyReadingOuterColor),
                                                 f.svg(currentlyReading, s.currentlyReadingMainSelectedColor,
                                                       s.specialListShadowSelectedColor,
                                                       s.currentlyReadingOuterSelectedColor, selectedSuffix));

    // The plain and the smart list differ in their source alone and share three colours for each
    // state.
    const auto list = [&](const char *source) {
        const QString path = QLatin1String(source);
        return IconFactory::iconNS(f.svg(path, s.listMainColor, s.listShadowColor, s.listDetailColor),
                                   f.svg(path, s.listMainSelectedColor, s.listShadowSelectedColor,
                                         s.listDetailSelectedColor, selectedSuffix));
    };
    t.listIcon = list(":/images/lists/list.svg");
    t.smartListIcon = list(":/images/lists/smart_list.svg");
}

// One colour for the whole section. The dialog pictures are loaded at the size their files give,
// so changing the size of such a source changes the layout of its dialog.
void buildDialogIcons(const ThemeParams &p, const IconFactory &f, DialogIconsTheme &t)
{
    const QColor &color = p.dialogIcons.iconColor;
    const auto image = [&](const char *name) {
        return IconFactory::filePixmap(f.svg(QStringLiteral(":/images/library_dialogs/") + QLatin1String(name), color));
    };
    t.newLibraryImage = image("new.svg");
    t.openLibraryImage = image("openLibrary.svg");
    t.editImage = image("edit.svg");
    t.exportComicsInfoImage = image("exportComicsInfo.svg");
    t.importComicsInfoImage = image("importComicsInfo.svg");
    t.exportLibraryImage = image("exportLibrary.svg");
    t.importLibraryImage = image("importLibrary.svg");
    // Unlike the pictures above, this one is rendered to a fixed 13 x 13 logical pixels at the
    // build's ratio and then wrapped in an icon.
    t.findFolderIcon = QIcon(f.pixmap(f.svg(QStringLiteral(":/images/find_folder.svg"), color), 13, 13));
}

// Each icon has a single image in the menu colour; for disabled entries Qt derives the greyed look
// from it.
void buildMenuIcons(const ThemeParams &p, const IconFactory &f, MenuIconsTheme &t)
{
    const QColor &color = p.menuIcons.iconColor;
    const auto icon = [&](const char *name) {
        return IconFactory::fileIcon(f.svg(QStringLiteral(":/images/menus_icons/") + QLatin1String(name), color));
    };
    t.exportComicsInfoIcon = icon("exportComicsInfoIcon.svg");
    t.importComicsInfoIcon = icon("importComicsInfoIcon.svg");
    t.exportLibraryIcon = icon("exportLibraryIcon.svg");
    t.importLibraryIcon = icon("importLibraryIcon.svg");
    t.updateLibraryIcon = icon("updateLibraryIcon.svg");
    t.editIcon = icon("editIcon.svg");
    t.removeLibraryIcon = icon("removeLibraryIcon.svg");
    t.openContainingFolderIcon = icon("open_containing_folder.svg");
    t.updateCurrentFolderIcon = icon("update_current_folder.svg");
    // Lies in another resource folder than the others, so it cannot use the lambda. It is written
    // as close.svg without a suffix and would clash with another recolouring of that name.
    t.closeIcon = IconFactory::fileIcon(f.svg(QStringLiteral(":/images/viewer_toolbar/close.svg"), color));
}

// Same scheme as the menu icons: one colour, one image per icon, and a null icon where the file
// could not be written.
void buildShortcutsIcons(const ThemeParams &p, const IconFactory &f, ShortcutsIconsTheme &t)
{
    const QColor &color = p.shortcutsIcons.iconColor;
    const auto icon = [&](const char *name) {
        return IconFactory::fileIcon(f.svg(QStringLiteral(":/images/shortcuts/") + QLatin1String(name), color));
    };
    t.comicsIcon = icon("shortcuts_group_comics.svg");
    t.foldersIcon = icon("shortcuts_group_folders.svg");
    t.generalIcon = icon("shortcuts_group_general.svg");
    t.librariesIcon = icon("shortcuts_group_libraries.svg");
    t.visualizationIcon = icon("shortcuts_group_visualization.svg");
}

// Computes the card colour and recolours the arrows before the dialog's sheet is filled, as the
// sheet needs them as values. The label sheets are separate, because they are meant for single
// labels and not for the dialog as a whole.
void buildServerConfigDialog(const ThemeParams &p, const IconFactory &f, ServerConfigDialogTheme &t)
{
    const auto &s = p.serverConfigDialog;
    // The connection card stands out a little more on dark backgrounds.
    const QColor card
            = s.backgroundColor.lightness() < 128 ? s.backgroundColor.darker(112) : s.backgroundColor.darker(104);

    const QString chevron = QStringLiteral(":/images/chevronDown.svg");
    // One source in two colours, for the disabled and the enabled combo box. Both have a suffix,
    // so neither file depends on which is written first.
    const QString disabledArrow = f.svg(chevron, s.secondaryTextColor, disabledSuffix);
    const QString accentArrow = f.svg(chevron, s.accentColor, suffix(QStringLiteral("_accent")));

    // The order follows the template's markers: the card is fifth, the arrow for the enabled box
    // sixth and the one for the disabled box ninth. Exchanging two values compiles without
    // complaint and shows up as wrong colours or missing arrows.
    t.dialogStyleSheet
            = fillStyleTemplate(serverDialogTemplate,
                                { c(s.backgroundColor), c(s.textColor), c(s.borderColor), c(s.accentColor), c(card),
                                  accentArrow, c(s.secondaryTextColor), c(s.accentForegroundColor), disabledArrow });
    t.titleLabelStyleSheet = fillStyleTemplate(
            QStringLiteral("QLabel { color: %1; font-size: 28px; font-weight: bold; }"), { c(s.titleTextColor) });
    t.qrMessageLabelStyleSheet
            = fillStyleTemplate(QStringLiteral("QLabel { color: %1; font-size: 16px; }"), { c(s.qrMessageTextColor) });
    t.propagandaLabelStyleSheet = fillStyleTemplate(
            QStringLiteral("QLabel { color: %1; font-size: 15px; font-style: italic; }"), { c(s.propagandaTextColor) });
    // One text for two sheets that differ in colour alone.
    const QString text12 = QStringLiteral("QLabel { color: %1; font-size: 12px; }");
    t.textLabelStyleSheet = fillStyleTemplate(text12, { c(s.textColor) });
    t.secondaryTextLabelStyleSheet = fillStyleTemplate(text12, { c(s.secondaryTextColor) });

    // A checked box is filled with the accent colour, so the tick takes the colour meant for text
    // on it. The suffix keeps this file apart from the scraper dialog's tick.
    const QString tick = f.svg(QStringLiteral(":/images/comic_vine/checkBoxTick.svg"), s.accentForegroundColor,
                               suffix(QStringLiteral("_server_config")));
    // %2 is used as the border in both states and as the fill of a checked box; an unchecked box
    // is transparent and shows the dialog behind it.
    t.checkBoxStyleSheet = fillStyleTemplate(
            QStringLiteral("QCheckBox { color: %1; font-size: 13px; spacing: 9px; }"
                           "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %2; border-radius: "
                           "3px; background: transparent; }"
                           "QCheckBox::indicator:checked { background-color: %2; image: url(%3); }"),
            { c(s.textColor), c(s.accentColor), tick });

    t.linkColor = s.linkColor;
    t.qrBackgroundColor = s.qrBackgroundColor;
    t.qrForegroundColor = s.qrForegroundColor;
    t.backgroundDecoration
            = IconFactory::filePixmap(f.svg(QStringLiteral(":/images/serverConfigBackground.svg"), s.accentColor));
}

} // namespace

// Replaces %1, %2 and so on by the values, counted from one, in a single pass. Inserted text is
// not scanned again, so a value may contain a marker itself: a path with "%2" in it stays whole,
// and so does the "%1" kept for the scraper's line edit. Chained calls of QString::arg would
// replace those too.
QString fillStyleTemplate(const QString &styleTemplate, const QStringList &values)
{
    QString result;
    // An estimate that saves reallocations: a colour has 7 characters and replaces a marker of 2
    // or 3. Longer values such as paths, or markers used several times, still work, as the string
    // grows when needed.
    result.reserve(styleTemplate.size() + values.size() * 8);
    const qsizetype length = styleTemplate.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = styleTemplate.at(i);
        // A percent sign starts a marker when a digit follows. At the end of the text or before
        // another character it is copied like ordinary text.
        if (ch == QLatin1Char('%') && i + 1 < length && styleTemplate.at(i + 1).isDigit()) {
            // Up to two digits, as QString::arg reads its markers.
            qsizetype end = i + 1;
            int number = 0;
            while (end < length && end < i + 3 && styleTemplate.at(end).isDigit()) {
                number = number * 10 + styleTemplate.at(end).digitValue();
                ++end;
            }
            // With two values, "%2;" inserts the second, while "%3px" fails this test: the percent
            // sign is copied below, and the next rounds copy the rest. %0 fails as well. A
            // two-digit number is not tried again with one digit, so with five values "%14" stays
            // as it is.
            if (number >= 1 && number <= values.size()) {
                result += values.at(number - 1);
                // The loop adds one after continue, so i has to stop on the last digit. For
                // "%12px" with the percent sign at index 0, end is 3, i becomes 2, and the next
                // round reads the p.
                i = end - 1;
                continue;
            }
        }
        result += ch;
    }
    return result;
}

// Writes the recoloured files while it fills the record, so it touches the disk and belongs on the
// main thread. A file that cannot be written does not stop the build: its path comes back empty
// and the other fields are still filled.
Theme buildTheme(const ThemeParams &params)
{
    // Comes first because the builders take their sources from resource paths beginning with ":/".
    initThemeResources();

    // A copy, since the id may be replaced below while the caller's parameters stay as they are.
    ThemeParams p = params;
    // The id names the folder the icons are written to: one read from a file
    // in any other form than the two the repository makes is replaced.
    p.meta.id = usableThemeId(p.meta.id);

    // Without a QGuiApplication the build goes on with ratio 1.0. With several screens Qt reports
    // the highest ratio, so pixmaps are sharp enough for each of them. A later change of the ratio
    // has no effect on a finished record.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Made after the id is settled; with the raw id the files would go to another folder than the
    // one named by the record's meta.
    const IconFactory f(p.meta.id, ratio);

    Theme t;
    // Each call fills its own section from the same parameters. Their order is free as long as no
    // two of them write different text under one file name.
    buildComicFlow(p, f, t.comicFlow);
    buildMetadataScraperDialog(p, f, t.metadataScraperDialog);
    // Two colours without images or style sheets, so they are copied here without a builder.
    t.helpAboutDialog.headingColor = p.helpAboutDialog.headingColor;
    t.helpAboutDialog.linkColor = p.helpAboutDialog.linkColor;
    buildWhatsNewDialog(p, f, t.whatsNewDialog);
    buildEmptyContainer(p, f, t.emptyContainer);
    buildNoLibrariesWidget(p, f, t.noLibrariesWidget);
    buildSidebar(p, t.sidebar);
    buildImportWidget(p, f, t.importWidget);
    buildMainToolbar(p, f, t.mainToolbar);
    buildSidebarIcons(p, f, t.sidebarIcons);
    buildLibraryItem(p, f, t.libraryItem);
    buildNavigationTree(p, f, t.navigationTree);
    buildComicsViewTable(p, f, t.comicsViewTable);
    buildGridAndInfoView(p, f, t.gridAndInfoView);
    buildContentSplitter(p, t.contentSplitter);
    buildComicsViewToolbar(p, f, t.comicsViewToolbar);
    buildSearchLineEdit(p, f, t.searchLineEdit);
    buildReadingListIcons(p, f, t.readingListIcons);
    buildDialogIcons(p, f, t.dialogIcons);
    buildMenuIcons(p, f, t.menuIcons);
    buildShortcutsIcons(p, f, t.shortcutsIcons);
    buildServerConfigDialog(p, f, t.serverConfigDialog);

    // Taken from the corrected copy and not from params, so the record carries the id after which
    // its icon folder is named.
    t.meta = p.meta;
    return t;
}
