/*
 * Turns the JSON of a library theme into a Theme in two steps: themeParamsFromJson fills a
 * ThemeParams section by section, then themeFromJson gives that record to buildTheme and attaches
 * the JSON it came from. For each section, readSection finds the object by name and hands a
 * SectionReader to a lambda, which pairs every key it knows with the member to fill. Reading is
 * forgiving: a missing section, a missing key or an unusable value leaves the member's default in
 * place, and no error is reported. Keys the code does not know are skipped here but survive in the
 * attached JSON.
 */
#include "gui/themes/themereader.h"

#include "gui/themes/themebuilder.h"

#include <QJsonValue>

namespace {

// One section of the file. Only a valid value replaces the current one.
class SectionReader
{
public:
    // Holds the section by value, so the reader does not depend on the temporary that toObject
    // returns.
    explicit SectionReader(QJsonObject section)
        : m_section(std::move(section))
    {
    }

    // Accepts what QColor::fromString does: "#rrggbb", "#aarrggbb" with the alpha first, or an SVG
    // colour name. "#80ff0000" is thus a half-transparent red. A value that is not a JSON string
    // turns into a null string, which parses to an invalid colour, so it needs no type check of
    // its own.
    void color(const char *key, QColor &target) const
    {
        const auto it = m_section.constFind(QLatin1String(key));
        // The end iterator must not be dereferenced, so a missing key has to leave before the
        // value is read.
        if (it == m_section.constEnd())
            return;
        const QColor parsed = QColor::fromString(it->toString());
        if (parsed.isValid())
            target = parsed;
    }

    // The current value doubles as toInt's fallback, so anything that is not a whole number in int
    // range changes nothing. With a target of 4, the JSON number 6 gives 6, while 4.5 and the text
    // "6" both leave 4.
    void integer(const char *key, int &target) const
    {
        const auto it = m_section.constFind(QLatin1String(key));
        if (it != m_section.constEnd())
            target = it->toInt(target);
    }

    // Works like integer: only a JSON true or false is taken, and 0, 1 or "true" in quotes keep
    // the current value.
    void flag(const char *key, bool &target) const
    {
        const auto it = m_section.constFind(QLatin1String(key));
        if (it != m_section.constEnd())
            target = it->toBool(target);
    }

    // The type is checked first because a plain toString would turn a number or an object into a
    // null string and wipe the target. An empty JSON string is still a string and does replace it.
    void string(const char *key, QString &target) const
    {
        const auto it = m_section.constFind(QLatin1String(key));
        if (it != m_section.constEnd() && it->isString())
            target = it->toString();
    }

    // The raw section, for a key that holds an object of its own and so fits none of the typed
    // readers. Returned by reference, which the iterator comparison on labelColors relies on.
    const QJsonObject &object() const { return m_section; }

private:
    QJsonObject m_section;
};

// Calls the visitor at most once and before returning, so a lambda may capture locals by
// reference. The reader it receives is a temporary that dies after the call and must not be kept.
// A missing section skips the visitor, and a malformed one makes every lookup in it miss, so both
// end with the defaults.
template<typename Visit> void readSection(const QJsonObject &json, const char *name, Visit visit)
{
    const auto it = json.constFind(QLatin1String(name));
    if (it == json.constEnd())
        return;
    // A section that is not an object reads as an empty one.
    visit(SectionReader(it->toObject()));
}

} // namespace

// Cannot fail: an empty object simply returns the defaults. The sections may be read in any order,
// since each lambda writes only to its own member of the result.
ThemeParams themeParamsFromJson(const QJsonObject &json)
{
    ThemeParams p;

    // Shows the pattern of the sections below. Keys are plain strings the compiler cannot check,
    // so a misspelt one compiles and silently leaves its member at the default. For example, a
    // comicFlow section holding only "textColor": "#ffffff" sets that one colour and leaves the
    // other four invalid.
    readSection(json, "comicFlow", [&p](const SectionReader &r) {
        auto &s = p.comicFlow;
        r.color("backgroundColor", s.backgroundColor);
        r.color("textColor", s.textColor);
        r.color("readMainColor", s.readMainColor);
        r.color("readTickColor", s.readTickColor);
        r.color("readingColor", s.readingColor);
    });

    // Reads only the colours; the icon paths and sizes in the same struct are deliberately absent
    // here and keep their initial values.
    readSection(json, "metadataScraperDialog", [&p](const SectionReader &r) {
        auto &s = p.metadataScraperDialog;
        r.color("contentTextColor", s.contentTextColor);
        r.color("contentBackgroundColor", s.contentBackgroundColor);
        r.color("contentAltBackgroundColor", s.contentAltBackgroundColor);
        r.color("dialogBackgroundColor", s.dialogBackgroundColor);
        r.color("tableBackgroundColor", s.tableBackgroundColor);
        r.color("tableAltBackgroundColor", s.tableAltBackgroundColor);
        r.color("tableBorderColor", s.tableBorderColor);
        r.color("tableSelectedColor", s.tableSelectedColor);
        r.color("tableHeaderBackgroundColor", s.tableHeaderBackgroundColor);
        r.color("tableHeaderGradientColor", s.tableHeaderGradientColor);
        r.color("tableHeaderBorderColor", s.tableHeaderBorderColor);
        r.color("tableHeaderTextColor", s.tableHeaderTextColor);
        r.color("tableScrollHandleColor", s.tableScrollHandleColor);
        r.color("tableScrollBackgroundColor", s.tableScrollBackgroundColor);
        r.color("tableSectionBorderLight", s.tableSectionBorderLight);
        r.color("tableSectionBorderDark", s.tableSectionBorderDark);
        r.color("labelTextColor", s.labelTextColor);
        r.color("labelBackgroundColor", s.labelBackgroundColor);
        r.color("hyperlinkColor", s.hyperlinkColor);
        r.color("buttonBackgroundColor", s.buttonBackgroundColor);
        r.color("buttonTextColor", s.buttonTextColor);
        r.color("buttonBorderColor", s.buttonBorderColor);
        r.color("radioUncheckedColor", s.radioUncheckedColor);
        r.color("radioCheckedBackgroundColor", s.radioCheckedBackgroundColor);
        r.color("radioCheckedIndicatorColor", s.radioCheckedIndicatorColor);
        r.color("checkBoxTickColor", s.checkBoxTickColor);
        r.color("toolButtonAccentColor", s.toolButtonAccentColor);
        r.color("downArrowColor", s.downArrowColor);
        r.color("upArrowColor", s.upArrowColor);
        r.color("busyIndicatorColor", s.busyIndicatorColor);
        r.color("navIconColor", s.navIconColor);
        r.color("rowIconColor", s.rowIconColor);
    });

    // The target's type comes from the shared dialog header, but it is filled by the same rules as
    // the sections with types of their own.
    readSection(json, "helpAboutDialog", [&p](const SectionReader &r) {
        r.color("headingColor", p.helpAboutDialog.headingColor);
        r.color("linkColor", p.helpAboutDialog.linkColor);
    });

    readSection(json, "whatsNewDialog", [&p](const SectionReader &r) {
        auto &s = p.whatsNewDialog;
        r.color("backgroundColor", s.backgroundColor);
        r.color("headerTextColor", s.headerTextColor);
        r.color("versionTextColor", s.versionTextColor);
        r.color("contentTextColor", s.contentTextColor);
        r.color("linkColor", s.linkColor);
        r.color("closeButtonColor", s.closeButtonColor);
        r.color("headerDecorationColor", s.headerDecorationColor);
    });

    readSection(json, "emptyContainer", [&p](const SectionReader &r) {
        r.color("backgroundColor", p.emptyContainer.backgroundColor);
        r.color("titleTextColor", p.emptyContainer.titleTextColor);
        r.color("iconColor", p.emptyContainer.iconColor);
    });

    readSection(json, "noLibrariesWidget", [&p](const SectionReader &r) {
        auto &s = p.noLibrariesWidget;
        r.color("backgroundColor", s.backgroundColor);
        r.color("textColor", s.textColor);
        r.color("descriptionTextColor", s.descriptionTextColor);
        r.color("iconColor", s.iconColor);
        r.color("noLibrariesLineColor", s.noLibrariesLineColor);
    });

    readSection(json, "sidebar", [&p](const SectionReader &r) {
        auto &s = p.sidebar;
        r.color("backgroundColor", s.backgroundColor);
        r.color("separatorColor", s.separatorColor);
        r.color("sectionSeparatorColor", s.sectionSeparatorColor);
        r.color("titleTextColor", s.titleTextColor);
        r.color("titleDropShadowColor", s.titleDropShadowColor);
        r.color("busyIndicatorColor", s.busyIndicatorColor);
        // Starts as true, so only an explicit false in the file turns the upper case off.
        r.flag("uppercaseLabels", s.uppercaseLabels);
    });

    readSection(json, "sidebarIcons", [&p](const SectionReader &r) {
        r.color("iconColor", p.sidebarIcons.iconColor);
        r.color("shadowColor", p.sidebarIcons.shadowColor);
        r.flag("useSystemFolderIcons", p.sidebarIcons.useSystemFolderIcons);
    });

    readSection(json, "libraryItem", [&p](const SectionReader &r) {
        auto &s = p.libraryItem;
        r.color("textColor", s.textColor);
        r.color("selectedTextColor", s.selectedTextColor);
        r.color("selectedBackgroundColor", s.selectedBackgroundColor);
        r.color("libraryIconColor", s.libraryIconColor);
        r.color("libraryIconShadowColor", s.libraryIconShadowColor);
        r.color("libraryIconSelectedColor", s.libraryIconSelectedColor);
        r.color("libraryOptionsIconColor", s.libraryOptionsIconColor);
    });

    readSection(json, "importWidget", [&p](const SectionReader &r) {
        auto &s = p.importWidget;
        r.color("backgroundColor", s.backgroundColor);
        r.color("titleTextColor", s.titleTextColor);
        r.color("descriptionTextColor", s.descriptionTextColor);
        r.color("currentComicTextColor", s.currentComicTextColor);
        r.color("coversViewBackgroundColor", s.coversViewBackgroundColor);
        r.color("coversLabelColor", s.coversLabelColor);
        r.color("coversDecorationBgColor", s.coversDecorationBgColor);
        r.color("coversDecorationShadowColor", s.coversDecorationShadowColor);
        r.color("modeIconColor", s.modeIconColor);
        r.color("iconColor", s.iconColor);
        r.color("iconCheckedColor", s.iconCheckedColor);
        r.color("glowLineColor", s.glowLineColor);
    });

    // Each colour is read on its own: accentColor does not supply a missing linkColor, and the QR
    // code's two colours are not checked for contrast.
    readSection(json, "serverConfigDialog", [&p](const SectionReader &r) {
        auto &s = p.serverConfigDialog;
        r.color("backgroundColor", s.backgroundColor);
        r.color("titleTextColor", s.titleTextColor);
        r.color("qrMessageTextColor", s.qrMessageTextColor);
        r.color("propagandaTextColor", s.propagandaTextColor);
        r.color("textColor", s.textColor);
        r.color("secondaryTextColor", s.secondaryTextColor);
        r.color("borderColor", s.borderColor);
        r.color("accentColor", s.accentColor);
        r.color("accentForegroundColor", s.accentForegroundColor);
        r.color("linkColor", s.linkColor);
        r.color("qrBackgroundColor", s.qrBackgroundColor);
        r.color("qrForegroundColor", s.qrForegroundColor);
    });

    readSection(json, "mainToolbar", [&p](const SectionReader &r) {
        auto &s = p.mainToolbar;
        r.color("backgroundColor", s.backgroundColor);
        r.color("folderNameColor", s.folderNameColor);
        r.color("iconColor", s.iconColor);
        r.color("iconDisabledColor", s.iconDisabledColor);
        r.color("dividerColor", s.dividerColor);
    });

    // The two sizes are independent. A section with only "verticalHandleWidth": 8 gives 8 for that
    // one, leaves horizontalHandleHeight at 4 and the colour invalid.
    readSection(json, "contentSplitter", [&p](const SectionReader &r) {
        r.color("handleColor", p.contentSplitter.handleColor);
        r.integer("verticalHandleWidth", p.contentSplitter.verticalHandleWidth);
        r.integer("horizontalHandleHeight", p.contentSplitter.horizontalHandleHeight);
    });

    // No selected colour falls back to its normal one at this stage: a file with folderIconColor
    // but no folderIconSelectedColor leaves the second invalid in the record given to buildTheme.
    readSection(json, "navigationTree", [&p](const SectionReader &r) {
        auto &s = p.navigationTree;
        r.color("textColor", s.textColor);
        r.color("selectionBackgroundColor", s.selectionBackgroundColor);
        r.color("scrollBackgroundColor", s.scrollBackgroundColor);
        r.color("scrollHandleColor", s.scrollHandleColor);
        r.color("selectedTextColor", s.selectedTextColor);
        r.color("folderNotCompletedColor", s.folderNotCompletedColor);
        r.color("newItemColor", s.newItemColor);
        r.color("branchIndicatorColor", s.branchIndicatorColor);
        r.color("branchIndicatorSelectedColor", s.branchIndicatorSelectedColor);
        r.color("folderIconColor", s.folderIconColor);
        r.color("folderIconShadowColor", s.folderIconShadowColor);
        r.color("folderIconSelectedColor", s.folderIconSelectedColor);
        r.color("folderIconSelectedShadowColor", s.folderIconSelectedShadowColor);
        r.color("folderReadOverlayColor", s.folderReadOverlayColor);
        r.color("folderReadOverlaySelectedColor", s.folderReadOverlaySelectedColor);
    });

    readSection(json, "comicsViewTable", [&p](const SectionReader &r) {
        auto &s = p.comicsViewTable;
        r.color("alternateBackgroundColor", s.alternateBackgroundColor);
        r.color("backgroundColor", s.backgroundColor);
        r.color("headerBackgroundColor", s.headerBackgroundColor);
        r.color("headerBorderColor", s.headerBorderColor);
        r.color("headerGradientColor", s.headerGradientColor);
        r.color("itemBorderBottomColor", s.itemBorderBottomColor);
        r.color("itemBorderTopColor", s.itemBorderTopColor);
        // A width is a JSON number without a unit; a text such as "1px" is not a number and leaves
        // 0.
        r.integer("itemBorderBottomWidth", s.itemBorderBottomWidth);
        r.integer("itemBorderTopWidth", s.itemBorderTopWidth);
        r.color("itemTextColor", s.itemTextColor);
        r.color("selectedColor", s.selectedColor);
        r.color("selectedTextColor", s.selectedTextColor);
        r.color("headerTextColor", s.headerTextColor);
        r.color("starRatingColor", s.starRatingColor);
        r.color("starRatingSelectedColor", s.starRatingSelectedColor);
    });

    readSection(json, "gridAndInfoView", [&p](const SectionReader &r) {
        auto &s = p.gridAndInfoView;
        // The default is true, so a theme without shadows must say false here; leaving out the
        // shadow colours does not switch this flag off.
        r.flag("showDropShadow", s.showDropShadow);
        r.color("backgroundColor", s.backgroundColor);
        r.color("cellColor", s.cellColor);
        r.color("cellColorWithBackground", s.cellColorWithBackground);
        r.color("cellSelectedColor", s.cellSelectedColor);
        r.color("cellSelectedBorderColor", s.cellSelectedBorderColor);
        r.color("borderColor", s.borderColor);
        r.color("itemTitleColor", s.itemTitleColor);
        r.color("itemDetailsColor", s.itemDetailsColor);
        r.color("infoBackgroundColor", s.infoBackgroundColor);
        r.color("infoMetadataTextColor", s.infoMetadataTextColor);
        r.color("infoTextColor", s.infoTextColor);
        r.color("ratingUnselectedColor", s.ratingUnselectedColor);
        r.color("ratingSelectedColor", s.ratingSelectedColor);
        r.color("favUncheckedColor", s.favUncheckedColor);
        r.color("favCheckedColor", s.favCheckedColor);
        r.color("readTickUncheckedColor", s.readTickUncheckedColor);
        r.color("readTickCheckedColor", s.readTickCheckedColor);
        r.color("currentComicBackgroundColor", s.currentComicBackgroundColor);
        r.color("continueReadingBackgroundColor", s.continueReadingBackgroundColor);
        r.color("continueReadingTextColor", s.continueReadingTextColor);
        r.color("backgroundBlurOverlayColor", s.backgroundBlurOverlayColor);
        r.color("newItemColor", s.newItemColor);
        r.color("buttonColor", s.buttonColor);
        r.color("buttonTextColor", s.buttonTextColor);
        r.color("linkColor", s.linkColor);
        r.color("scrollbarColor", s.scrollbarColor);
        r.color("scrollbarBorderColor", s.scrollbarBorderColor);
        r.color("infoScrollbarColor", s.infoScrollbarColor);
        r.color("comicCoverBorderColor", s.comicCoverBorderColor);
        r.color("folderCoverBorderColor", s.folderCoverBorderColor);
        r.color("placeholderFolder1Color", s.placeholderFolder1Color);
        r.color("placeholderFolder1BorderColor", s.placeholderFolder1BorderColor);
        r.color("placeholderFolder2Color", s.placeholderFolder2Color);
        r.color("placeholderFolder2BorderColor", s.placeholderFolder2BorderColor);
        r.color("currentComicCoverShadowColor", s.currentComicCoverShadowColor);
        r.color("buttonShadowColor", s.buttonShadowColor);
        // These two belong to the information panel yet sit in the same JSON section as the grid's
        // colours, so they are looked up here and not under a name of their own.
        r.color("infoBorderColor", s.infoBorderColor);
        r.color("infoShadowColor", s.infoShadowColor);
    });

    readSection(json, "comicsViewToolbar", [&p](const SectionReader &r) {
        auto &s = p.comicsViewToolbar;
        r.color("backgroundColor", s.backgroundColor);
        r.color("separatorColor", s.separatorColor);
        r.color("checkedBackgroundColor", s.checkedBackgroundColor);
        r.color("iconColor", s.iconColor);
    });

    readSection(json, "searchLineEdit", [&p](const SectionReader &r) {
        r.color("textColor", p.searchLineEdit.textColor);
        r.color("backgroundColor", p.searchLineEdit.backgroundColor);
        r.color("iconColor", p.searchLineEdit.iconColor);
    });

    // Reads a free-form map first and then the fixed keys. The map's names come from the file, so
    // new labels need no change here, whereas a new fixed colour needs its own line.
    readSection(json, "readingListIcons", [&p](const SectionReader &r) {
        auto &s = p.readingListIcons;
        // Both object() calls refer to the same stored section, which is what makes it valid to
        // compare this iterator with constEnd below.
        const auto labels = r.object().constFind(QLatin1String("labelColors"));
        if (labels != r.object().constEnd()) {
            // A named copy keeps the object alive for the whole loop, as toObject returns by
            // value. If labelColors is not an object, the copy is empty and the loop does not run.
            const QJsonObject colors = labels->toObject();
            for (auto it = colors.constBegin(); it != colors.constEnd(); ++it) {
                // Applies the same rule as SectionReader::color, entry by entry, so one bad colour
                // does not spoil the rest. From "red": "#ff0000" and "blue": "oops" the map gets a
                // single entry, "red". Names are kept with their exact case.
                const QColor color = QColor::fromString(it->toString());
                if (color.isValid())
                    s.labelColors.insert(it.key(), color);
            }
        }
        r.color("labelShadowColor", s.labelShadowColor);
        r.color("labelShadowSelectedColor", s.labelShadowSelectedColor);
        r.color("readingListMainColor", s.readingListMainColor);
        r.color("readingListMainSelectedColor", s.readingListMainSelectedColor);
        r.color("favoritesMainColor", s.favoritesMainColor);
        r.color("favoritesMainSelectedColor", s.favoritesMainSelectedColor);
        r.color("currentlyReadingMainColor", s.currentlyReadingMainColor);
        r.color("currentlyReadingMainSelectedColor", s.currentlyReadingMainSelectedColor);
        r.color("currentlyReadingOuterColor", s.currentlyReadingOuterColor);
        r.color("currentlyReadingOuterSelectedColor", s.currentlyReadingOuterSelectedColor);
        r.color("specialListShadowColor", s.specialListShadowColor);
        r.color("specialListShadowSelectedColor", s.specialListShadowSelectedColor);
        r.color("listMainColor", s.listMainColor);
        r.color("listMainSelectedColor", s.listMainSelectedColor);
        r.color("listShadowColor", s.listShadowColor);
        r.color("listShadowSelectedColor", s.listShadowSelectedColor);
        r.color("listDetailColor", s.listDetailColor);
        r.color("listDetailSelectedColor", s.listDetailSelectedColor);
    });

    // Three sections with the same single key; each fills its own instance, so setting the menu
    // icons' colour has no effect on the dialogs' or the shortcuts'.
    readSection(json, "dialogIcons", [&p](const SectionReader &r) { r.color("iconColor", p.dialogIcons.iconColor); });
    readSection(json, "menuIcons", [&p](const SectionReader &r) { r.color("iconColor", p.menuIcons.iconColor); });
    readSection(json, "shortcutsIcons",
                [&p](const SectionReader &r) { r.color("iconColor", p.shortcutsIcons.iconColor); });

    // The texts are copied as they stand: neither the form of the id nor the target program is
    // checked at this point.
    readSection(json, "meta", [&p](const SectionReader &r) {
        r.string("id", p.meta.id);
        r.string("displayName", p.meta.displayName);
        r.string("targetApp", p.meta.targetApp);
        r.string("version", p.meta.version);
        // Starts out null, so a missing or non-text variant matches neither name below and the
        // default Light remains. The comparison is case-sensitive: "dark" selects Dark, but "Dark"
        // leaves Light.
        QString variant;
        r.string("variant", variant);
        if (variant == QLatin1String("light"))
            p.meta.variant = ThemeVariant::Light;
        else if (variant == QLatin1String("dark"))
            p.meta.variant = ThemeVariant::Dark;
    });

    return p;
}

// The way from JSON to a finished Theme. It always returns one, even for an empty object, in which
// case buildTheme works from the defaults alone.
Theme themeFromJson(const QJsonObject &json)
{
    Theme theme = buildTheme(themeParamsFromJson(json));
    // Keeps the input itself and not a copy rebuilt from the parsed values, so unknown keys and
    // values that could not be read are still there when ThemeManager::currentThemeJson returns
    // it. Set after buildTheme, because that function is given only the parsed record and never
    // sees the JSON.
    theme.sourceJson = json;
    return theme;
}
