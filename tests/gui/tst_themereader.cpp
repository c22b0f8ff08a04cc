/*
 * Checks the way from theme JSON to a finished Theme. themeParamsFromJson() gives the plain values
 * and is used to test reading rules; themeFromJson() also yields style sheets and icons and is
 * used to test the built result. Throughout, a missing or unusable value leaves a default in place
 * instead of failing the whole theme. ThemeFormat supplies the expected sections and keys, against
 * which the built-in files and an artificial single-colour theme are measured.
 */
#include "gui/themes/programtheme.h"
#include "gui/themes/theme.h"
#include "gui/themes/themereader.h"
#include "themeformat.h"
#include "themetestsupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QMetaType>
#include <QtTest>

using namespace ThemeTestSupport;

class TestThemeReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useLibraryApplicationNames(); }

    void defaultThemeSurvivesCopies();
    void registeredUnderItsName();
    void colourForms_data();
    void colourForms();
    void alphaKeptInFieldDroppedInStyleSheet();
    void wrongTypesKeepStartingValues();
    void labelColorsKeepNamesAsWritten();
    void metaBlock();
    void sourceJsonIsTheInput();
    void builtinFileIsComplete_data();
    void builtinFileIsComplete();
    void everyKeyReachesTheTheme();
    void emptyObjectStillBuilds();
};

// A default Theme mixes a few preset style sheets with empty or invalid members. Both kinds must
// come through copy construction, assignment and move unchanged.
void TestThemeReader::defaultThemeSurvivesCopies()
{
    const Theme original;
    Theme copy(original);
    Theme assigned;
    // Has to happen before the move below, after which copy no longer has a known content.
    assigned = copy;
    Theme moved(std::move(copy));

    for (const Theme *t : { &assigned, &moved }) {
        QCOMPARE(t->metadataScraperDialog.toolButtonStyleSheet, QStringLiteral("QToolButton { border: none; }"));
        QCOMPARE(t->sidebar.splitterStyleSheet,
                 QStringLiteral("QSplitter::handle { image: none; background-color: transparent; }"
                                "QSplitter::handle:vertical { height: 39px; }"));
        QCOMPARE(t->searchLineEdit.labelStyleSheet, QStringLiteral("QLabel { border: none; padding: 0px; }"));
        QCOMPARE(t->searchLineEdit.toolButtonStyleSheet, QStringLiteral("QToolButton { border: none; padding: 0px; }"));
        QVERIFY(t->readingListIcons.labelIcons.isEmpty());
        QVERIFY(t->emptyContainer.emptyLabelImages.isEmpty());
        // An invalid QColor means that no colour has been set, which differs from black.
        QVERIFY(!t->comicFlow.backgroundColor.isValid());
        QVERIFY(!t->gridAndInfoView.buttonShadowColor.isValid());
        QVERIFY(t->comicFlow.readRibbon.isNull());
        QCOMPARE(t->meta.variant, ThemeVariant::Light);
        // QSize(-1, -1) is what a default-constructed QSize holds, so no icon size has been chosen
        // yet.
        QCOMPARE(t->metadataScraperDialog.nextPageIcon.size, QSize(-1, -1));
        QVERIFY(!t->sidebar.uppercaseLabels);
        QVERIFY(t->metadataScraperDialog.lineEditStyleSheet.isEmpty());
    }
}

void TestThemeReader::registeredUnderItsName()
{
    // Must come first: QMetaType::fromName() returns an invalid type for a name that has not been
    // registered.
    registerThemeMetaType();
    const QMetaType type = QMetaType::fromName("Theme");
    QVERIFY(type.isValid());
    // The name has to lead to the same type that templates use, not to a separate registration.
    QCOMPARE(type, QMetaType::fromType<Theme>());

    Theme theme;
    theme.meta.displayName = QStringLiteral("Passed by value");
    const QVariant value = QVariant::fromValue(theme);
    QCOMPARE(value.value<Theme>().meta.displayName, theme.meta.displayName);
}

void TestThemeReader::colourForms_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QColor>("expected");

    // Short form, with each digit doubled: f80 becomes ff, 88, 00.
    QTest::newRow("#RGB") << QJsonValue("#f80") << true << QColor(0xff, 0x88, 0x00);
    QTest::newRow("#RRGGBB upper") << QJsonValue("#A1B2C3") << true << QColor(0xa1, 0xb2, 0xc3);
    // Alpha comes first in the eight-digit form: 80 is 128, followed by full red.
    QTest::newRow("#AARRGGBB") << QJsonValue("#80FF0000") << true << QColor(255, 0, 0, 128);
    // Nine digits give three per channel and twelve give four; fff and ffff both come down to 255
    // in eight bits.
    QTest::newRow("#RRRGGGBBB") << QJsonValue("#fff000000") << true << QColor(255, 0, 0);
    QTest::newRow("#RRRRGGGGBBBB") << QJsonValue("#ffff00000000") << true << QColor(255, 0, 0);
    QTest::newRow("named") << QJsonValue("red") << true << QColor(255, 0, 0);
    // Transparent is an accepted colour with zero alpha, not the invalid colour that a rejected
    // value leaves behind.
    QTest::newRow("transparent") << QJsonValue("transparent") << true << QColor(Qt::transparent);
    QTest::newRow("non-hex digit") << QJsonValue("#12G456") << false << QColor();
    // Hex digits alone are not enough; the length must also match one of the forms above.
    QTest::newRow("five digits") << QJsonValue("#12345") << false << QColor();
    QTest::newRow("number") << QJsonValue(255) << false << QColor();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << QColor();
    QTest::newRow("unknown name") << QJsonValue("blurple") << false << QColor();
}

void TestThemeReader::colourForms()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    QFETCH(QColor, expected);

    // This field starts out invalid, so its validity alone tells whether the value was accepted.
    const ThemeParams params = themeParamsFromJson(
            QJsonObject { { "comicFlow", QJsonObject { { "backgroundColor", value } } } });
    QCOMPARE(params.comicFlow.backgroundColor.isValid(), accepted);
    // Compared through rgba(), which is eight bits per channel, so the longer forms need not agree
    // in their lower bits.
    if (accepted)
        QCOMPARE(params.comicFlow.backgroundColor.rgba(), expected.rgba());
}

// The same input colour goes to a plain field and into a style sheet, to show where its alpha is
// kept and where it is lost.
void TestThemeReader::alphaKeptInFieldDroppedInStyleSheet()
{
    const QJsonObject json { { "meta", QJsonObject { { "id", "user/3f0c9a63-7a76-4c59-a5f3-1a0f9e1b2c3d" } } },
                             { "metadataScraperDialog", QJsonObject { { "labelTextColor", "#80FF0000" },
                                                                      { "buttonBackgroundColor", "#80FF0000" } } } };
    const Theme theme = themeFromJson(json);
    QCOMPARE(theme.metadataScraperDialog.buttonBackgroundColor.alpha(), 128);
    QCOMPARE(theme.metadataScraperDialog.buttonBackgroundColor.red(), 255);
    // #80FF0000 arrives as #ff0000: the alpha byte is dropped and the digits are in lower case.
    QCOMPARE(theme.metadataScraperDialog.contentTextStyleSheet,
             QStringLiteral("QLabel {color:#ff0000; font-size:12px;font-family:Arial;}"));
}

// A value of the wrong type leaves the field at its default and does not disturb its neighbours,
// so one bad entry cannot spoil a section.
void TestThemeReader::wrongTypesKeepStartingValues()
{
    const ThemeParams defaults;
    // No conversion is attempted: 2.5 is not a whole number, "7" is a string, true is not a number
    // and 0 is not a flag. The valid 3 and true next to them must still be read.
    const QJsonObject json {
        { "sidebar", QJsonArray { 1, 2 } }, // not an object: read as empty
        { "contentSplitter", QJsonObject { { "verticalHandleWidth", 2.5 }, { "horizontalHandleHeight", "7" } } },
        { "comicsViewTable", QJsonObject { { "itemBorderBottomWidth", 3 }, { "itemBorderTopWidth", true } } },
        { "gridAndInfoView", QJsonObject { { "showDropShadow", 0 } } },
        { "sidebarIcons", QJsonObject { { "useSystemFolderIcons", true }, { "iconColor", QJsonObject() } } },
    };
    const ThemeParams p = themeParamsFromJson(json);
    QCOMPARE(p.sidebar.uppercaseLabels, defaults.sidebar.uppercaseLabels);
    QCOMPARE(p.contentSplitter.verticalHandleWidth, defaults.contentSplitter.verticalHandleWidth);
    QCOMPARE(p.contentSplitter.horizontalHandleHeight, defaults.contentSplitter.horizontalHandleHeight);
    QCOMPARE(p.comicsViewTable.itemBorderBottomWidth, 3);
    QCOMPARE(p.comicsViewTable.itemBorderTopWidth, defaults.comicsViewTable.itemBorderTopWidth);
    QCOMPARE(p.gridAndInfoView.showDropShadow, defaults.gridAndInfoView.showDropShadow);
    QCOMPARE(p.sidebarIcons.useSystemFolderIcons, true);
    QVERIFY(!p.sidebarIcons.iconColor.isValid());
}

// The keys of labelColors are free names, kept with their case. An entry with an unreadable colour
// is left out altogether, not stored with an invalid colour, so "blue" is missing.
void TestThemeReader::labelColorsKeepNamesAsWritten()
{
    const QJsonObject json { { "readingListIcons",
                               QJsonObject { { "labelColors", QJsonObject { { "Red", "#FF0000" },
                                                                            { "teal", "#008080" },
                                                                            { "blue", "not a colour" } } } } } };
    const ThemeParams p = themeParamsFromJson(json);
    QCOMPARE(p.readingListIcons.labelColors.keys(), (QStringList { "Red", "teal" }));
    QCOMPARE(p.readingListIcons.labelColors.value("teal"), QColor(0x00, 0x80, 0x80));

    const Theme theme = themeFromJson(json);
    // Label icons follow the names in the map, whatever they are, unlike the images checked next.
    QCOMPARE(theme.readingListIcons.labelIcons.keys(), (QStringList { "Red", "teal" }));
    // Neither name is a label colour word as written.
    QVERIFY(theme.emptyContainer.emptyLabelImages.isEmpty());
}

void TestThemeReader::metaBlock()
{
    // Wraps a meta block in an otherwise empty theme, so the cases below show only the fields they
    // test.
    const auto read = [](const QJsonObject &meta) { return themeParamsFromJson(QJsonObject { { "meta", meta } }).meta; };

    const ThemeMeta full = read({ { "id", "builtin/dark" }, { "displayName", "Default Dark" }, { "variant", "dark" },
                                  { "targetApp", "TessaryLibrary" }, { "version", "10.0.0" } });
    QCOMPARE(full.id, QStringLiteral("builtin/dark"));
    QCOMPARE(full.displayName, QStringLiteral("Default Dark"));
    QCOMPARE(full.variant, ThemeVariant::Dark);
    QCOMPARE(full.targetApp, QStringLiteral("TessaryLibrary"));
    QCOMPARE(full.version, QStringLiteral("10.0.0"));

    // The match is case-sensitive: "Dark" is not recognised and leaves the default, Light.
    QCOMPARE(read({ { "variant", "Dark" } }).variant, ThemeVariant::Light);
    QCOMPARE(read({ { "variant", "light" } }).variant, ThemeVariant::Light);
    // A number or a flag is not turned into text; the field stays empty.
    QCOMPARE(read({ { "id", 42 }, { "displayName", true } }).id, QString());
    QCOMPARE(read({ { "id", 42 }, { "displayName", true } }).displayName, QString());
}

void TestThemeReader::sourceJsonIsTheInput()
{
    // Contains an unknown meta field, section and colour key. The reader has no use for them, yet
    // they must remain in sourceJson, so that a theme written back from it loses nothing.
    const QJsonObject json { { "meta", QJsonObject { { "id", "builtin/dark" }, { "somethingElse", 1 } } },
                             { "unknownSection", QJsonObject { { "x", "y" } } },
                             { "comicFlow", QJsonObject { { "unknownKey", "#123456" } } } };
    const Theme theme = themeFromJson(json);
    QCOMPARE(theme.sourceJson, json);
}

void TestThemeReader::builtinFileIsComplete_data()
{
    QTest::addColumn<QString>("name");
    // One row per file, so a failure names the theme at fault.
    for (const char *name : { "classic", "light", "dark", "dark1", "dark2", "dark3", "dark4", "light1", "light2",
                              "light3", "light4", "light5" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every built-in file carries exactly the keys of the format, each in the form
// the reader accepts.
void TestThemeReader::builtinFileIsComplete()
{
    QFETCH(QString, name);
    const QJsonObject json = builtinThemeJson(name);
    QVERIFY2(!json.isEmpty(), qPrintable(name));

    int keyCount = 0;
    QStringList sectionNames;
    for (const ThemeFormat::Section &section : ThemeFormat::sections()) {
        sectionNames << section.name;
        const QJsonObject object = json.value(section.name).toObject();
        // Equal counts, together with the contains() check below, rule out surplus keys as well as
        // missing ones.
        QCOMPARE(QStringList(object.keys()).size(), section.keys.size());
        for (const QString &key : section.keys) {
            QVERIFY2(object.contains(key), qPrintable(section.name + "." + key));
            const QJsonValue value = object.value(key);
            ++keyCount;
            // The order of the tests matters: meta values are plain strings and labelColors is an
            // object, so both must be sorted out before the last branch, which takes what remains
            // to be a colour.
            if (section.name == QLatin1String("meta"))
                QVERIFY(value.isString());
            else if (ThemeFormat::isIntegerKey(key))
                QVERIFY(value.isDouble());
            else if (ThemeFormat::isFlagKey(key))
                QVERIFY(value.isBool());
            else if (key == QLatin1String("labelColors"))
                QCOMPARE(QStringList(value.toObject().keys()).size(), ThemeFormat::labelColorWords().size());
            else
                QVERIFY2(QColor::fromString(value.toString()).isValid(), qPrintable(section.name + "." + key));
        }
    }
    // Guards the key list itself: a key dropped from both the list and the files would pass the
    // loop. The label map counts as one key here.
    QCOMPARE(keyCount, 206);
    // QJsonObject::keys() is sorted, so the expected names are sorted too. Comparing whole lists
    // also catches an extra section in the file.
    sectionNames.sort();
    QStringList fileSections = json.keys();
    QCOMPARE(fileSections, sectionNames);

    // The checks so far looked at raw JSON; from here on the same file goes through the reader.
    const ThemeParams p = themeParamsFromJson(json);
    QCOMPARE(p.meta.targetApp, QStringLiteral("TessaryLibrary"));
    QCOMPARE(p.readingListIcons.labelColors.keys().size(), 12);
    QCOMPARE(p.contentSplitter.verticalHandleWidth, 4);
    QCOMPARE(p.contentSplitter.horizontalHandleHeight, 4);
    QVERIFY(p.sidebar.uppercaseLabels);
    QVERIFY(p.gridAndInfoView.showDropShadow);
    QVERIFY(!p.sidebarIcons.useSystemFolderIcons);
    // Only classic draws a bottom border on table items.
    QCOMPARE(p.comicsViewTable.itemBorderBottomWidth, name == QLatin1String("classic") ? 1 : 0);
    // The file name gives the expected variant: names starting with "dark" are dark, and so is
    // classic.
    QCOMPARE(p.meta.variant, name == QLatin1String("classic") || name.startsWith(QLatin1String("dark"))
                                     ? ThemeVariant::Dark
                                     : ThemeVariant::Light);
    // The shadow is partly transparent, so the comparison includes alpha: AA is 170.
    QCOMPARE(p.gridAndInfoView.buttonShadowColor.rgba(), QColor::fromString("#AA000000").rgba());
}

// A theme whose every colour is one value: if the reader missed a key that a
// style sheet or an icon uses, "#000000" would show up there.
void TestThemeReader::everyKeyReachesTheTheme()
{
    const QString id = QStringLiteral("user/0b5f7c1e-2a9d-4e3b-8c6f-1d2e3f4a5b6c");
    // Colours are #123456, integers are 3 and flags are true, values chosen by the test so that
    // they can be recognised in the output.
    const Theme theme = themeFromJson(ThemeFormat::uniformTheme("#123456", 3, true, id));

    // Sheets that take colours from the theme. The preset ones checked in
    // defaultThemeSurvivesCopies() contain none and are left out.
    const QStringList styleSheets = {
        theme.metadataScraperDialog.contentTextStyleSheet, theme.metadataScraperDialog.titleTextStyleSheet,
        theme.metadataScraperDialog.labelStyleSheet,       theme.metadataScraperDialog.radioButtonStyleSheet,
        theme.metadataScraperDialog.checkBoxStyleSheet,    theme.metadataScraperDialog.plainLabelStyleSheet,
        theme.metadataScraperDialog.lineEditStyleSheet,    theme.metadataScraperDialog.buttonStyleSheet,
        theme.metadataScraperDialog.accentWidgetStyleSheet, theme.metadataScraperDialog.linkLabelStyleSheet,
        theme.metadataScraperDialog.scrollAreaStyleSheet,  theme.metadataScraperDialog.tableStyleSheet,
        theme.metadataScraperDialog.dialogStyleSheet,      theme.metadataScraperDialog.dialogButtonStyleSheet,
        theme.emptyContainer.titleStyleSheet,              theme.importWidget.titleStyleSheet,
        theme.serverConfigDialog.dialogStyleSheet,         theme.serverConfigDialog.titleLabelStyleSheet,
        theme.serverConfigDialog.qrMessageLabelStyleSheet, theme.serverConfigDialog.propagandaLabelStyleSheet,
        theme.serverConfigDialog.textLabelStyleSheet,      theme.serverConfigDialog.secondaryTextLabelStyleSheet,
        theme.serverConfigDialog.checkBoxStyleSheet,       theme.navigationTree.treeViewStyleSheet,
        theme.comicsViewTable.tableViewStyleSheet,         theme.contentSplitter.verticalHandleStyleSheet,
        theme.contentSplitter.horizontalHandleStyleSheet,  theme.comicsViewToolbar.toolbarStyleSheet,
        theme.searchLineEdit.lineEditStyleSheet,
    };
    for (const QString &sheet : styleSheets) {
        // The first check shows that the theme's colour is used, the second that no colour in the
        // same sheet was left unset.
        QVERIFY2(sheet.contains(QLatin1String("#123456")), qPrintable(sheet));
        QVERIFY2(!sheet.contains(QLatin1String("#000000")), qPrintable(sheet));
    }
    // The integers are followed into the sheets too, as 3px.
    QVERIFY(theme.comicsViewTable.tableViewStyleSheet.contains(QLatin1String("border-bottom: 3px solid #123456")));
    QVERIFY(theme.contentSplitter.verticalHandleStyleSheet.contains(QLatin1String("height: 3px;")));

    int files = 0;
    // Building the theme has left its icon files in a folder named after the id, so this must run
    // after themeFromJson().
    QDirIterator icons(localDataFolder() + QStringLiteral("/themes/") + id, QDir::Files);
    while (icons.hasNext()) {
        const QString text = QString::fromUtf8(readAll(icons.next()));
        QVERIFY2(!text.contains(QLatin1String("#000000")), qPrintable(icons.filePath()));
        ++files;
    }
    // Without a minimum, an empty or wrong folder would let the loop above pass without checking
    // anything.
    QVERIFY(files > 150);

    // These colours go straight into fields and appear in no style sheet listed above, so they are
    // compared directly.
    QCOMPARE(theme.gridAndInfoView.buttonShadowColor, QColor(0x12, 0x34, 0x56));
    QCOMPARE(theme.sidebar.titleDropShadowColor, QColor(0x12, 0x34, 0x56));
    QCOMPARE(theme.mainToolbar.sidebarIconColor, QColor(0x12, 0x34, 0x56));
    QVERIFY(theme.sidebar.uppercaseLabels);
    QVERIFY(theme.sidebarIcons.useSystemFolderIcons);
    QVERIFY(theme.gridAndInfoView.showDropShadow);
    // One icon and one image for each of the twelve label colours.
    QCOMPARE(theme.readingListIcons.labelIcons.size(), 12);
    QCOMPARE(theme.emptyContainer.emptyLabelImages.size(), 12);
}

// With no input at all the builder must still deliver a usable theme, not stop at the first
// missing section.
void TestThemeReader::emptyObjectStillBuilds()
{
    const Theme theme = themeFromJson(QJsonObject());
    QVERIFY(theme.meta.id.isEmpty());
    QVERIFY(theme.meta.displayName.isEmpty());
    QVERIFY(!theme.comicFlow.backgroundColor.isValid());
    // An unset colour is written as #000000, which is what everyKeyReachesTheTheme() searches for.
    QCOMPARE(theme.metadataScraperDialog.plainLabelStyleSheet, QStringLiteral("QLabel {color:#000000;}"));
    // Icons are produced even without colours, in contrast to a default-constructed Theme, whose
    // ribbon is null.
    QVERIFY(!theme.comicFlow.readRibbon.isNull());
    QVERIFY(!theme.mainToolbar.backIcon.isNull());
    // Label icons depend on the names in labelColors, so with no map there are none.
    QVERIFY(theme.readingListIcons.labelIcons.isEmpty());
}

// Icons and pixmaps need a GUI application object, which this macro creates before running the
// slots.
QTEST_MAIN(TestThemeReader)
#include "tst_themereader.moc"
