/*
 * Checks the building of a whole Theme from JSON. themeFromJson() fills colours, style sheets,
 * icons and pixmaps, and writes recoloured SVG files to a folder chosen by the theme's id. The
 * tests start from a built-in, uniform or nearly empty JSON object, change single keys with
 * withKey(), and look at both the returned Theme and the files. Those folders are shared between
 * tests, so a check that a file is absent depends on which ids the other tests use. The pixel
 * sizes hold only at the ratio of 2 set in main().
 */
#include "gui/themes/svgrecolor.h"
#include "gui/themes/themebuilder.h"
#include "gui/themes/themereader.h"
#include "themeformat.h"
#include "themetestsupport.h"

#include <QApplication>
#include <QtTest>

using namespace ThemeTestSupport;

namespace {

// Returns a changed copy. QJsonObject hands out sections by value, so the edited section has to be
// inserted again to take effect. A section that is absent starts as an empty object and is thereby
// created.
QJsonObject withKey(QJsonObject theme, const QString &section, const QString &key, const QJsonValue &value)
{
    QJsonObject object = theme.value(section).toObject();
    object.insert(key, value);
    theme.insert(section, object);
    return theme;
}

// An id contains a slash, so "builtin/dark" is a folder two levels below themes.
QString themeFolder(const QString &id)
{
    return localDataFolder() + QStringLiteral("/themes/") + id;
}

// The colour of the most opaque pixel: where the icon's main shape lies.
QColor strongestColor(const QImage &image)
{
    // Stays invalid if the image has no pixels.
    QColor best;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The first fully opaque pixel, row by row, ends the search. Thin icons may have none;
            // then the highest alpha wins, and the earlier pixel on a tie. Edge pixels blended
            // with the background are thus avoided where possible.
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255)
                return c;
            if (!best.isValid() || c.alpha() > best.alpha())
                best = c;
        }
    return best;
}

} // namespace

class TestThemeBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fillStyleTemplate_data();
    void fillStyleTemplate();
    void builtinLeavesNoPlaceholder_data();
    void builtinLeavesNoPlaceholder();
    void namedVariantsAreWritten();
    void pixmapsAtTheApplicationRatio();
    void iconModesUseTheirColours();
    void tableBorderWidths();
    void searchFieldKeepsItsPaddingMarkers();
    void serverCardDarkening_data();
    void serverCardDarkening();
    void labelImagesOnlyForLabelWords();
    void folderReadOverlayOnlyWithSystemIcons();
    void invalidColoursBecomeBlack();
    void idFromFileCannotLeaveTheThemesFolder_data();
    void idFromFileCannotLeaveTheThemesFolder();
};

void TestThemeBuilder::initTestCase()
{
    useLibraryApplicationNames();
    // The sizes in pixmapsAtTheApplicationRatio() are written for this ratio. A failure here stops
    // the run before the other tests.
    QCOMPARE(qGuiApp->devicePixelRatio(), 2.0);
}

void TestThemeBuilder::fillStyleTemplate_data()
{
    QTest::addColumn<QString>("styleTemplate");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in order") << "a:%1; b:%2;" << QStringList { "x", "y" } << "a:x; b:y;";
    QTest::newRow("repeated") << "%1 %2 %1" << QStringList { "x", "y" } << "x y x";
    // Only two values are given, so %3 and %4 stay in the text and can be filled later.
    QTest::newRow("beyond the list stays") << "%1 %3px %4px" << QStringList { "x", "y" } << "x %3px %4px";
    // The template is filled in a single pass: %3 yields the text "%1", which must not then turn
    // into "red".
    QTest::newRow("value not filled again") << "p:%3; c:%1" << QStringList { "red", "blue", "%1" } << "p:%1; c:red";
    // The whole number counts: %12 is the twelfth value, L, and not the first value followed by a
    // 2.
    QTest::newRow("two digits") << "%12px %1 %14" << QStringList { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "L", "M", "N" }
                                << "Lpx a N";
    QTest::newRow("lone percent") << "100% %" << QStringList { "x" } << "100% %";
}

void TestThemeBuilder::fillStyleTemplate()
{
    QFETCH(QString, styleTemplate);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::fillStyleTemplate(styleTemplate, values), expected);
}

void TestThemeBuilder::builtinLeavesNoPlaceholder_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "classic", "light", "dark", "dark1", "dark2", "dark3", "dark4", "light1", "light2",
                              "light3", "light4", "light5" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every recoloured file of a built-in theme is complete SVG text without any
// placeholder colour left.
void TestThemeBuilder::builtinLeavesNoPlaceholder()
{
    QFETCH(QString, name);
    const QString id = QStringLiteral("builtin/") + name;
    const QJsonObject json = builtinThemeJson(name);
    QVERIFY(!json.isEmpty());
    const Theme theme = themeFromJson(json);
    QCOMPARE(theme.meta.id, id);

    // The word boundary limits the match to three-digit colours: #ff0 before a quote is found,
    // while a real #ff0000 is not.
    const QRegularExpression placeholder(QStringLiteral("#(?:f0f|0ff|ff0)\\b"), QRegularExpression::CaseInsensitiveOption);
    const QFileInfoList files = QDir(themeFolder(id)).entryInfoList({ "*.svg" }, QDir::Files);
    // A lower bound, so that the loop cannot pass on an empty folder; a failure prints the number
    // found.
    QVERIFY2(files.size() >= 160, qPrintable(QString::number(files.size())));
    for (const QFileInfo &file : files) {
        const QString text = QString::fromUtf8(readAll(file.absoluteFilePath()));
        QVERIFY2(text.startsWith(QLatin1String("<svg")), qPrintable(file.fileName()));
        QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(file.fileName()));
    }
}

void TestThemeBuilder::namedVariantsAreWritten()
{
    const Theme theme = themeFromJson(builtinThemeJson("dark"));
    const QString folder = themeFolder("builtin/dark");
    for (const char *name : { "folder_selected.svg", "back_disabled.svg", "settings_sidebar.svg", "chevronDown_accent.svg",
                              "chevronDown_disabled.svg", "label_red.svg", "label_red_selected.svg",
                              "checkBoxTick_metadata_scraper.svg", "checkBoxTick_server_config.svg",
                              "search_result_searching.svg", "search_result_no_results.svg", "empty_label_blue.svg",
                              "coversToggle_checked.svg", "info-indicator.svg" })
        QVERIFY2(QFileInfo::exists(folder + '/' + QLatin1String(name)), name);
    // The overlay goes with useSystemFolderIcons. The test that turns this on uses the id
    // builtin/dark4, so its file does not show up in this folder.
    QVERIFY(!QFileInfo::exists(folder + "/folder_read_overlay.svg"));

    QCOMPARE(theme.navigationTree.branchOpenSelectedImagePath, folder + "/branch-open_selected.svg");
    QVERIFY(theme.navigationTree.treeViewStyleSheet.contains("image: url('" + folder + "/branch-closed.svg');"));
    // This member is a file URL, while the neighbouring image members are plain paths.
    QCOMPARE(theme.emptyContainer.smartListCardImageUrl, QUrl::fromLocalFile(folder + "/smart_list_card.svg"));
    QCOMPARE(theme.gridAndInfoView.topShadowImagePath, folder + "/info-top-shadow.svg");
    QVERIFY(theme.metadataScraperDialog.tableStyleSheet.contains("image: url('" + folder + "/downArrow.svg');"));
    QVERIFY(theme.metadataScraperDialog.radioButtonStyleSheet.contains("url(" + folder + "/radioChecked.svg)"));
    QVERIFY(theme.serverConfigDialog.dialogStyleSheet.contains("image: url('" + folder + "/chevronDown_accent.svg');"));
    QVERIFY(theme.serverConfigDialog.dialogStyleSheet.contains("image: url('" + folder + "/chevronDown_disabled.svg');"));
    QCOMPARE(theme.metadataScraperDialog.nextPageIcon.size, QSize(7, 8));
    QCOMPARE(theme.metadataScraperDialog.rowDownIcon.size, QSize(8, 7));
    QVERIFY(!theme.metadataScraperDialog.rowDownIcon.icon.isNull());
    // This %1 has to survive in the finished sheet as literal text.
    QVERIFY(theme.metadataScraperDialog.lineEditStyleSheet.contains("padding-left: %1;"));
    // The colour is kept in mainToolbar but comes from the sidebarIcons section of the JSON.
    QCOMPARE(theme.mainToolbar.sidebarIconColor, QColor::fromString(builtinThemeJson("dark").value("sidebarIcons").toObject().value("iconColor").toString()));
    QCOMPARE(theme.readingListIcons.labelIcons.size(), 12);
    // Label images are keyed by number, from 1 to 12; labelImagesOnlyForLabelWords() shows that
    // red is 1 and blue is 6.
    QCOMPARE(theme.emptyContainer.emptyLabelImages.keys(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    QCOMPARE(theme.comicFlow.backgroundColor, QColor("#111111"));
    // 0xAA is 170 of 255, so the shadow colour is partly transparent.
    QCOMPARE(theme.gridAndInfoView.buttonShadowColor.alpha(), 0xAA);
}

void TestThemeBuilder::pixmapsAtTheApplicationRatio()
{
    const Theme theme = themeFromJson(builtinThemeJson("light"));
    // size() counts device pixels: at a ratio of 2, a ribbon of 100 by 136 has 200 by 272, and a
    // line of 579 by 1 has 1158 by 2.
    QCOMPARE(theme.comicFlow.readRibbon.size(), QSize(200, 272));
    QCOMPARE(theme.comicFlow.readRibbon.devicePixelRatio(), 2.0);
    QCOMPARE(theme.searchLineEdit.searchImage.size(), QSize(30, 30));
    QCOMPARE(theme.noLibrariesWidget.lineImage.size(), QSize(1158, 2));
    QCOMPARE(theme.emptyContainer.emptyLabelImages.value(6).size(), QSize(486, 486));
    // deviceIndependentSize() divides by the ratio again, so this is the logical size, and the
    // pixmap itself holds 638 by 486 pixels.
    QCOMPARE(theme.emptyContainer.emptyFolderImage.deviceIndependentSize(), QSizeF(319, 243));
    // File pixmaps come at the SVG's own size.
    QVERIFY(!theme.dialogIcons.newLibraryImage.isNull());
    QVERIFY(!theme.importWidget.topCoversDecoration.isNull());
    QVERIFY(!theme.whatsNewDialog.headerDecorationPixmap.isNull());
    QVERIFY(!theme.serverConfigDialog.backgroundDecoration.isNull());
    QVERIFY(!theme.dialogIcons.findFolderIcon.isNull());
}

void TestThemeBuilder::iconModesUseTheirColours()
{
    // The base is one grey, so a red, green or blue found below can only come from the keys set
    // here.
    QJsonObject json = ThemeFormat::uniformTheme("#808080", 0, false, "builtin/light2");
    json = withKey(json, "mainToolbar", "iconColor", "#FF0000");
    json = withKey(json, "mainToolbar", "iconDisabledColor", "#00FF00");
    json = withKey(json, "sidebarIcons", "iconColor", "#0000FF");
    json = withKey(json, "navigationTree", "folderIconColor", "#FF0000");
    json = withKey(json, "navigationTree", "folderIconSelectedColor", "#00FF00");
    json = withKey(json, "importWidget", "iconColor", "#FF0000");
    json = withKey(json, "importWidget", "iconCheckedColor", "#00FF00");
    const Theme theme = themeFromJson(json);

    // Asks for a pixmap at ratio 1.0 and compares its strongest colour. rgb() leaves out the
    // alpha, so an icon without an opaque pixel can still match.
    const auto colorOf = [](const QIcon &icon, QIcon::Mode mode, QIcon::State state = QIcon::Off) {
        return strongestColor(icon.pixmap(QSize(48, 48), 1.0, mode, state).toImage()).rgb();
    };
    QCOMPARE(colorOf(theme.mainToolbar.backIcon, QIcon::Normal), QColor("#FF0000").rgb());
    QCOMPARE(colorOf(theme.mainToolbar.backIcon, QIcon::Disabled), QColor("#00FF00").rgb());
    // This icon mixes two sections: its normal colour is from sidebarIcons, its disabled one from
    // mainToolbar.
    QCOMPARE(colorOf(theme.mainToolbar.settingsIcon, QIcon::Normal), QColor("#0000FF").rgb());
    QCOMPARE(colorOf(theme.mainToolbar.settingsIcon, QIcon::Disabled), QColor("#00FF00").rgb());
    QCOMPARE(colorOf(theme.navigationTree.folderIcon, QIcon::Normal), QColor("#FF0000").rgb());
    QCOMPARE(colorOf(theme.navigationTree.folderIcon, QIcon::Selected), QColor("#00FF00").rgb());
    QCOMPARE(colorOf(theme.importWidget.coversToggleIcon, QIcon::Normal, QIcon::Off), QColor("#FF0000").rgb());
    // The checked image is stored as the On state of the same icon, not as a mode.
    QCOMPARE(colorOf(theme.importWidget.coversToggleIcon, QIcon::Normal, QIcon::On), QColor("#00FF00").rgb());
    // Icon N keeps its image when selected.
    QCOMPARE(colorOf(theme.comicsViewToolbar.trashIcon, QIcon::Selected), QColor("#808080").rgb());
}

void TestThemeBuilder::tableBorderWidths()
{
    QJsonObject json = builtinThemeJson("dark");
    // Different widths for bottom and top, so that swapping the two would be noticed.
    json = withKey(json, "comicsViewTable", "itemBorderBottomWidth", 1);
    json = withKey(json, "comicsViewTable", "itemBorderTopWidth", 0);
    const QString sheet = themeFromJson(json).comicsViewTable.tableViewStyleSheet;
    // Colours are written to the sheet in lower case, whatever the case in the JSON.
    const QString selected = json.value("comicsViewTable").toObject().value("selectedColor").toString().toLower();
    QVERIFY(sheet.contains("QTableView::item {outline: 0px; border-bottom: 1px solid "));
    QVERIFY(sheet.contains("border-top: 0px solid "));
    QVERIFY(sheet.contains("QTableView::item:selected {outline: 0px; border-bottom: 1px solid " + selected
                           + "; border-top: 0px solid " + selected + ";"));
}

void TestThemeBuilder::searchFieldKeepsItsPaddingMarkers()
{
    const Theme theme = themeFromJson(builtinThemeJson("dark"));
    // These two markers must come through the build unfilled, as in the row "beyond the list
    // stays".
    QVERIFY(theme.searchLineEdit.lineEditStyleSheet.contains("padding-left: %3px; padding-right: %4px;"));
    QVERIFY(theme.searchLineEdit.lineEditStyleSheet.endsWith("margin-right: 9px;} "));
}

void TestThemeBuilder::serverCardDarkening_data()
{
    QTest::addColumn<int>("lightness");
    QTest::addColumn<int>("factor");
    QTest::newRow("dark background") << 40 << 112;
    QTest::newRow("light background") << 200 << 104;
    // The limit lies at 128: lightness 127 still counts as dark and gets factor 112, while 128
    // gets 104. A dark background is therefore darkened by the larger step.
    QTest::newRow("middle counts as light") << 128 << 104;
    QTest::newRow("just below the middle") << 127 << 112;
}

void TestThemeBuilder::serverCardDarkening()
{
    QFETCH(int, lightness);
    QFETCH(int, factor);
    const QColor background = QColor::fromHsl(210, 80, lightness);
    QCOMPARE(background.lightness(), lightness);
    const QJsonObject json = withKey(builtinThemeJson("dark"), "serverConfigDialog", "backgroundColor",
                                     background.name(QColor::HexRgb));
    const QString sheet = themeFromJson(json).serverConfigDialog.dialogStyleSheet;
    // The expected card colour starts from the hex text, as the builder's does. Darkening the HSL
    // colour directly could round to a different value.
    const QString card = QColor::fromString(background.name()).darker(factor).name();
    QVERIFY2(sheet.contains("QFrame#connectionCard { background-color: " + card + ";"), qPrintable(sheet));
}

void TestThemeBuilder::labelImagesOnlyForLabelWords()
{
    // Apart from the id, only two label colours are given, so this also shows that absent sections
    // do not stop the build.
    const QJsonObject json { { "meta", QJsonObject { { "id", "builtin/light3" } } },
                             { "readingListIcons",
                               QJsonObject { { "labelColors", QJsonObject { { "red", "#FF0000" }, { "blue", "#0000FF" } } } } } };
    const Theme theme = themeFromJson(json);
    QCOMPARE(theme.readingListIcons.labelIcons.keys(), (QStringList { "blue", "red" }));
    // The number belongs to the word and not to its place in the JSON: with two labels, blue is
    // still 6 and not 2.
    QCOMPARE(theme.emptyContainer.emptyLabelImages.keys(), (QList<int> { 1, 6 }));
    const QImage blue = theme.emptyContainer.emptyLabelImages.value(6).toImage();
    QCOMPARE(strongestColor(blue).rgb(), QColor("#0000FF").rgb());
}

void TestThemeBuilder::folderReadOverlayOnlyWithSystemIcons()
{
    QJsonObject json = withKey(builtinThemeJson("dark"), "sidebarIcons", "useSystemFolderIcons", false);
    QVERIFY(themeFromJson(json).sidebarIcons.folderReadOverlay.isNull());

    // The id changes before the overlay is turned on, because namedVariantsAreWritten() expects no
    // overlay file under builtin/dark.
    json = withKey(json, "meta", "id", "builtin/dark4");
    json = withKey(json, "sidebarIcons", "useSystemFolderIcons", true);
    const Theme theme = themeFromJson(json);
    QVERIFY(theme.sidebarIcons.useSystemFolderIcons);
    QVERIFY(!theme.sidebarIcons.folderReadOverlay.isNull());
    QVERIFY(QFileInfo::exists(themeFolder("builtin/dark4") + "/folder_read_overlay.svg"));
}

void TestThemeBuilder::invalidColoursBecomeBlack()
{
    const QJsonObject json { { "meta", QJsonObject { { "id", "builtin/dark3" } } },
                             { "comicsViewToolbar", QJsonObject { { "backgroundColor", "nonsense" } } } };
    const Theme theme = themeFromJson(json);
    // "nonsense" gives an invalid QColor, whose name is #000000, so the sheet stays well-formed.
    QVERIFY(theme.comicsViewToolbar.toolbarStyleSheet.startsWith("QToolBar { border: none; background: #000000; }\n"));
    // No icon colour is given at all here, and a missing key ends in black just as an unreadable
    // one does.
    QCOMPARE(readAll(themeFolder("builtin/dark3") + "/trash.svg").count("#000000") > 0, true);
}

void TestThemeBuilder::idFromFileCannotLeaveTheThemesFolder_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent folders") << "../../escaped";
    QTest::newRow("absolute") << "/tmp/escaped";
    QTest::newRow("user parent") << "user/../../escaped";
    // The builtin/ prefix alone is not enough for an id to be kept.
    QTest::newRow("unknown built-in") << "builtin/../escaped";
}

void TestThemeBuilder::idFromFileCannotLeaveTheThemesFolder()
{
    QFETCH(QString, id);
    const QJsonObject json { { "meta", QJsonObject { { "id", id } } } };
    const Theme theme = themeFromJson(json);
    QVERIFY(theme.meta.id.startsWith("user/"));
    // "user/" has 5 characters, and a UUID without braces has 36: 32 hex digits and 4 hyphens.
    QCOMPARE(theme.meta.id.size(), 5 + 36);
    // A null pixmap has the cache key 0, so this shows that the theme was still built in full
    // under its replaced id.
    QVERIFY(theme.comicFlow.readRibbon.cacheKey() != 0);
    QVERIFY(QFileInfo(theme.gridAndInfoView.shadowImagePath).absolutePath().startsWith(localDataFolder() + "/themes/user/"));
    // From the themes folder, "user/../../escaped" would lead here, one level up; "../../escaped"
    // would lead one level higher, to the path checked next.
    QVERIFY(!QFileInfo::exists(localDataFolder() + "/escaped"));
    QVERIFY(!QFileInfo::exists(QDir::cleanPath(localDataFolder() + "/themes/../../escaped")));
    QVERIFY(!QFileInfo::exists("/tmp/escaped/readRibbon.svg"));
    // The same id lands in the same folder every time.
    QCOMPARE(themeFromJson(json).meta.id, theme.meta.id);
}

// Written out instead of QTEST_MAIN because Qt reads QT_SCALE_FACTOR while the application object
// is built, so it has to be set before that. initTestCase() checks that it took effect.
int main(int argc, char *argv[])
{
    // Pixmaps are built at the application's device pixel ratio.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestThemeBuilder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themebuilder.moc"
