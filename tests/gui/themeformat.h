/*
 * Builds complete theme objects for tests from one table of section and key names. uniformTheme
 * walks that table and picks the kind of each value from the key's name alone, asking
 * isIntegerKey, isFlagKey and a test for "labelColors" in turn; whatever none of them claims
 * becomes a colour string. A new key that is not a colour therefore has to be entered both in the
 * table and in the matching test. The "meta" section is listed with the others but gets its values
 * separately. The tables are built on first use and then shared, read-only, by all callers.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The library theme format written out independently of the reader: every
// section and its keys. Integer and flag keys are named apart; every other key
// is a colour, except "labelColors", an object.
namespace ThemeFormat {

// An aggregate: the table below fills it by position, so the name has to stay ahead of the keys.
struct Section
{
    // The key of the section's object at the top level of the theme.
    QString name;
    // Keys inside that object. They need to be unique only within their section;
    // "backgroundColor", for one, appears in many.
    QStringList keys;
};

// The reference stays valid until the program ends, so callers can loop over it without copying.
// Being inline, the function has one table for the whole program, however many sources include
// this header.
inline const QList<Section> &sections()
{
    // Since the kind of a value is judged without its section, a key name used in several sections
    // must mean the same kind of value in each of them.
    static const QList<Section> all = {
        { "comicFlow", { "backgroundColor", "textColor", "readMainColor", "readTickColor", "readingColor" } },
        { "metadataScraperDialog",
          { "contentTextColor", "contentBackgroundColor", "contentAltBackgroundColor", "dialogBackgroundColor",
            "tableBackgroundColor", "tableAltBackgroundColor", "tableBorderColor", "tableSelectedColor",
            "tableHeaderBackgroundColor", "tableHeaderGradientColor", "tableHeaderBorderColor", "tableHeaderTextColor",
            "tableScrollHandleColor", "tableScrollBackgroundColor", "tableSectionBorderLight", "tableSectionBorderDark",
            "labelTextColor", "labelBackgroundColor", "hyperlinkColor", "buttonBackgroundColor", "buttonTextColor",
            "buttonBorderColor", "radioUncheckedColor", "radioCheckedBackgroundColor", "radioCheckedIndicatorColor",
            "checkBoxTickColor", "toolButtonAccentColor", "downArrowColor", "upArrowColor", "busyIndicatorColor",
            "navIconColor", "rowIconColor" } },
        { "helpAboutDialog", { "headingColor", "linkColor" } },
        { "whatsNewDialog",
          { "backgroundColor", "headerTextColor", "versionTextColor", "contentTextColor", "linkColor", "closeButtonColor",
            "headerDecorationColor" } },
        { "emptyContainer", { "backgroundColor", "titleTextColor", "iconColor" } },
        { "noLibrariesWidget", { "backgroundColor", "textColor", "descriptionTextColor", "iconColor", "noLibrariesLineColor" } },
        { "sidebar",
          { "backgroundColor", "separatorColor", "sectionSeparatorColor", "titleTextColor", "titleDropShadowColor",
            "busyIndicatorColor", "uppercaseLabels" } },
        { "sidebarIcons", { "iconColor", "shadowColor", "useSystemFolderIcons" } },
        { "libraryItem",
          { "textColor", "selectedTextColor", "selectedBackgroundColor", "libraryIconColor", "libraryIconShadowColor",
            "libraryIconSelectedColor", "libraryOptionsIconColor" } },
        { "importWidget",
          { "backgroundColor", "titleTextColor", "descriptionTextColor", "currentComicTextColor", "coversViewBackgroundColor",
            "coversLabelColor", "coversDecorationBgColor", "coversDecorationShadowColor", "modeIconColor", "iconColor",
            "iconCheckedColor", "glowLineColor" } },
        { "serverConfigDialog",
          { "backgroundColor", "titleTextColor", "qrMessageTextColor", "propagandaTextColor", "textColor",
            "secondaryTextColor", "borderColor", "accentColor", "accentForegroundColor", "linkColor", "qrBackgroundColor",
            "qrForegroundColor" } },
        { "mainToolbar", { "backgroundColor", "folderNameColor", "iconColor", "iconDisabledColor", "dividerColor" } },
        { "contentSplitter", { "handleColor", "verticalHandleWidth", "horizontalHandleHeight" } },
        { "navigationTree",
          { "textColor", "selectionBackgroundColor", "scrollBackgroundColor", "scrollHandleColor", "selectedTextColor",
            "folderNotCompletedColor", "newItemColor", "branchIndicatorColor", "branchIndicatorSelectedColor",
            "folderIconColor", "folderIconShadowColor", "folderIconSelectedColor", "folderIconSelectedShadowColor",
            "folderReadOverlayColor", "folderReadOverlaySelectedColor" } },
        { "comicsViewTable",
          { "alternateBackgroundColor", "backgroundColor", "headerBackgroundColor", "headerBorderColor",
            "headerGradientColor", "itemBorderBottomColor", "itemBorderTopColor", "itemBorderBottomWidth",
            "itemBorderTopWidth", "itemTextColor", "selectedColor", "selectedTextColor", "headerTextColor",
            "starRatingColor", "starRatingSelectedColor" } },
        { "gridAndInfoView",
          { "showDropShadow", "backgroundColor", "cellColor", "cellColorWithBackground", "cellSelectedColor",
            "cellSelectedBorderColor", "borderColor", "itemTitleColor", "itemDetailsColor", "infoBackgroundColor",
            "infoBorderColor", "infoShadowColor", "infoMetadataTextColor", "infoTextColor", "ratingUnselectedColor",
            "ratingSelectedColor", "favUncheckedColor", "favCheckedColor", "readTickUncheckedColor",
            "readTickCheckedColor", "currentComicBackgroundColor", "continueReadingBackgroundColor",
            "continueReadingTextColor", "backgroundBlurOverlayColor", "newItemColor", "buttonColor", "buttonTextColor",
            "linkColor", "scrollbarColor", "scrollbarBorderColor", "infoScrollbarColor", "comicCoverBorderColor",
            "folderCoverBorderColor", "placeholderFolder1Color", "placeholderFolder1BorderColor",
            "placeholderFolder2Color", "placeholderFolder2BorderColor", "currentComicCoverShadowColor",
            "buttonShadowColor" } },
        { "comicsViewToolbar", { "backgroundColor", "separatorColor", "checkedBackgroundColor", "iconColor" } },
        { "searchLineEdit", { "textColor", "backgroundColor", "iconColor" } },
        { "readingListIcons",
          { "labelColors", "labelShadowColor", "labelShadowSelectedColor", "readingListMainColor",
            "readingListMainSelectedColor", "favoritesMainColor", "favoritesMainSelectedColor",
            "currentlyReadingMainColor", "currentlyReadingMainSelectedColor", "currentlyReadingOuterColor",
            "currentlyReadingOuterSelectedColor", "specialListShadowColor", "specialListShadowSelectedColor",
            "listMainColor", "listMainSelectedColor", "listShadowColor", "listShadowSelectedColor", "listDetailColor",
            "listDetailSelectedColor" } },
        { "dialogIcons", { "iconColor" } },
        { "menuIcons", { "iconColor" } },
        { "shortcutsIcons", { "iconColor" } },
        { "meta", { "id", "displayName", "variant", "targetApp", "version" } },
    };
    return all;
}

// Compares whole names, case included, and not endings. For example, "itemBorderTopWidth" is an
// integer while its neighbour "itemBorderTopColor" falls through to a colour.
inline bool isIntegerKey(const QString &key)
{
    return key == QLatin1String("verticalHandleWidth") || key == QLatin1String("horizontalHandleHeight")
            || key == QLatin1String("itemBorderBottomWidth") || key == QLatin1String("itemBorderTopWidth");
}

// Flags have no common ending to go by, and neither do all colours: "tableSectionBorderLight" is a
// colour without "Color" in its name. Hence the explicit list.
inline bool isFlagKey(const QString &key)
{
    return key == QLatin1String("uppercaseLabels") || key == QLatin1String("useSystemFolderIcons")
            || key == QLatin1String("showDropShadow");
}

// The keys of the nested "labelColors" object. Their order has no effect on the theme built from
// them, as a JSON object is looked up by key.
inline const QStringList &labelColorWords()
{
    static const QStringList words = { "red", "orange", "yellow", "green", "cyan", "blue",
                                       "violet", "purple", "pink", "white", "light", "dark" };
    return words;
}

// A theme giving every colour key the same colour, every label word the same
// colour, the integers `integer` and the flags `flag`.
inline QJsonObject uniformTheme(const QString &color, int integer, bool flag, const QString &id)
{
    // The colour is stored as the string given, without being parsed. With "#112233", 5 and true,
    // "contentSplitter" gets "#112233" for handleColor and 5 for both of its sizes, and
    // "sidebarIcons" gets two colours and true for useSystemFolderIcons.
    QJsonObject theme;
    for (const Section &section : sections()) {
        QJsonObject object;
        for (const QString &key : section.keys) {
            // These keys hold identifying text, so a colour would be wrong for them. Skipping all
            // of them leaves an empty "meta" object, which is replaced after the loop.
            if (section.name == QLatin1String("meta"))
                continue;
            // The three tests match different names, so their order is free; only the colour
            // branch has to come last, as it takes everything left over.
            if (isIntegerKey(key))
                object.insert(key, integer);
            else if (isFlagKey(key))
                object.insert(key, flag);
            else if (key == QLatin1String("labelColors")) {
                // One level deeper than the other values: an object with an entry for each of the
                // twelve words, all of the same colour.
                QJsonObject labels;
                for (const QString &word : labelColorWords())
                    labels.insert(word, color);
                object.insert(key, labels);
            } else
                object.insert(key, color);
        }
        // insert() stores the object as it is now, so this has to follow the key loop; keys added
        // to the local object later would not reach the theme.
        theme.insert(section.name, object);
    }
    // Replaces the empty object left by the loop, so it must come after it; the other way round,
    // the loop would wipe these values. Only the id varies between themes, which lets a test tell
    // apart several themes made here.
    theme.insert(QStringLiteral("meta"), QJsonObject { { "id", id }, { "displayName", "Uniform" }, { "variant", "dark" },
                                                       { "targetApp", "TessaryLibrary" }, { "version", "10.1.0" } });
    return theme;
}

} // namespace ThemeFormat
