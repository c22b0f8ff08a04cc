/*
 * Checks the viewer's themes from JSON to screen material: the built-in resource files are read,
 * turned into a Theme by Tessary::themeFromJson, and compared as colours, style sheet text, icons
 * and recoloured SVG files. The theme resources have to be initialised before the first read,
 * which initTestCase does. The conversion also writes SVG files into a folder chosen by the
 * theme's id, so a test calls it first and reads the folder afterwards, and tests using the same
 * id share that folder. The last test joins repository, configuration and ThemeManager to see
 * which theme a stored id leads to.
 */
#include "gui/themes/programtheme.h"
#include "gui/themes/svgrecolor.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/viewerthemeparams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each row is a JSON section name followed by its colour keys. Rows shorter than 12 are padded
// with null pointers, which end the loops below. The goToFlowWidget row fills all 12 places and
// has no null at its end, so a loop over a row must also stop at 12. A longer row needs a larger
// bound here and in both loops.
const char *const sections[][12] = {
    { "toolbar", "iconColor", "iconDisabledColor", "iconCheckedColor", "backgroundColor", "separatorColor",
      "checkedButtonColor", "menuIndicatorColor" },
    { "viewer", "defaultBackgroundColor", "defaultTextColor", "infoBackgroundColor", "infoTextColor" },
    { "goToFlowWidget", "flowBackgroundColor", "flowTextColor", "toolbarBackgroundColor", "sliderBorderColor",
      "sliderGrooveColor", "sliderHandleColor", "editBorderColor", "editBackgroundColor", "editTextColor",
      "labelTextColor", "iconColor" },
    { "helpAboutDialog", "headingColor", "linkColor" },
    { "whatsNewDialog", "backgroundColor", "headerTextColor", "versionTextColor", "contentTextColor", "linkColor",
      "closeButtonColor", "headerDecorationColor" },
    { "shortcutsIcons", "iconColor" },
    { "dialogIcons", "iconColor" },
    { "translator", "backgroundColor", "inputBackgroundColor", "inputDarkerBackgroundColor",
      "selectionBackgroundColor", "primaryTextColor", "secondaryTextColor", "scrollbarHandleColor", "borderColor",
      "iconColor" },
};

// Takes the short name without the id's prefix: "dark" reads :/viewer_themes/builtin_dark.json,
// whose id is "builtin/dark".
QJsonObject builtinJson(const QString &name)
{
    return readJsonObjectFromFile(QStringLiteral(":/viewer_themes/builtin_") + name + QStringLiteral(".json"));
}

QString folderOf(const QString &themeId)
{
    return themeIconFolderPath(themeId);
}

// Full paths of the SVG files directly in the theme's folder; subfolders are not entered. The
// order is whatever the file system gives, so callers should not depend on it.
QStringList writtenFiles(const QString &themeId)
{
    QStringList files;
    QDirIterator it(folderOf(themeId), { QStringLiteral("*.svg") }, QDir::Files);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestViewerTheme : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the resource paths can be read by every
    // test that follows.
    void initTestCase() { initThemeResources(); }

    // One row for each built-in theme. The short name serves both as part of the file name and as
    // the end of the id, while the display name is free: "dark1" is shown as "Monodark". A theme
    // added here also changes the count of 12 in unknownIdFallsBack.
    void everyBuiltinFileHasAllColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("version");
        QTest::newRow("classic") << "classic" << "Default Classic" << "dark" << "10.0.0";
        QTest::newRow("dark") << "dark" << "Default Dark" << "dark" << "10.0.0";
        QTest::newRow("dark1") << "dark1" << "Monodark" << "dark" << "10.0.2";
        QTest::newRow("dark2") << "dark2" << "Late Night" << "dark" << "10.1.0";
        QTest::newRow("dark3") << "dark3" << "Retro Dark" << "dark" << "10.1.0";
        QTest::newRow("dark4") << "dark4" << "Frozen Dark" << "dark" << "10.1.0";
        QTest::newRow("light") << "light" << "Default Light" << "light" << "10.0.0";
        QTest::newRow("light1") << "light1" << "Pastel" << "light" << "10.1.0";
        QTest::newRow("light2") << "light2" << "Late Day" << "light" << "10.1.0";
        QTest::newRow("light3") << "light3" << "Fadegreen" << "light" << "10.1.0";
        QTest::newRow("light4") << "light4" << "Rose" << "light" << "10.1.0";
        QTest::newRow("light5") << "light5" << "Lotus" << "light" << "10.1.0";
    }

    void everyBuiltinFileHasAllColours()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        QFETCH(QString, variant);
        QFETCH(QString, version);

        const QJsonObject json = builtinJson(name);
        // Stops here if the file could not be read or parsed, before the comparisons below fail
        // one by one with less telling messages.
        QVERIFY(!json.isEmpty());
        const QJsonObject meta = json.value("meta").toObject();
        QCOMPARE(meta.value("id").toString(), "builtin/" + name);
        QCOMPARE(meta.value("displayName").toString(), displayName);
        QCOMPARE(meta.value("variant").toString(), variant);
        QCOMPARE(meta.value("targetApp").toString(), QStringLiteral("Tessary"));
        QCOMPARE(meta.value("version").toString(), version);

        // Counted over all sections and compared at the end, so a key dropped from the table is
        // noticed as well as one missing from a file.
        int colours = 0;
        for (const auto &section : sections) {
            const QJsonObject object = json.value(QLatin1String(section[0])).toObject();
            for (int i = 1; i < 12 && section[i]; ++i) {
                const QString text = object.value(QLatin1String(section[i])).toString();
                // A missing key gives an empty string, which is no valid colour, so absent and
                // misspelt keys fail here too. The message names the section, the key and the text
                // found.
                QVERIFY2(QColor(text).isValid() && isColorString(text),
                         qPrintable(QStringLiteral("%1.%2: '%3'").arg(section[0], section[i], text)));
                ++colours;
            }
            // No key the viewer does not read.
            int expectedKeys = 0;
            while (expectedKeys + 1 < 12 && section[expectedKeys + 1])
                ++expectedKeys;
            // The loop above has found each listed key, so an equal count means there are no extra
            // ones. For helpAboutDialog the table gives two keys, headingColor and linkColor, and
            // a third in the file would fail.
            QCOMPARE(object.size(), expectedKeys);
        }
        // 7 + 4 + 11 + 2 + 7 + 1 + 1 + 9, in the order of the table. A colour added to the themes
        // has to be added to the table, to each built-in file and to this sum.
        QCOMPARE(colours, 42);

        const Theme theme = Tessary::themeFromJson(json);
        QCOMPARE(theme.meta.id, "builtin/" + name);
        QCOMPARE(theme.meta.variant, variant == "dark" ? ThemeVariant::Dark : ThemeVariant::Light);
        QVERIFY(theme.viewer.defaultBackgroundColor.isValid());
        // The theme keeps the JSON it was made from unchanged, not a version rebuilt from the
        // parsed values.
        QCOMPARE(theme.sourceJson, json);
    }

    void defaultThemesCarryTheirValues()
    {
        const Theme dark = Tessary::themeFromJson(builtinJson("dark"));
        QCOMPARE(dark.viewer.defaultBackgroundColor, QColor("#282828"));
        // Qt reads eight digits as alpha first: #BB000000 is black with alpha 187 of 255.
        QCOMPARE(dark.viewer.infoBackgroundColor, QColor("#BB000000"));
        QCOMPARE(dark.goToFlowWidget.flowBackgroundColor, QColor("#191919"));
        QCOMPARE(dark.helpAboutDialog.linkColor, QColor("#D4A84B"));
        // Fields 0 to 1 of the text split at line breaks, that is its first two lines. The
        // comparison is exact, so spacing in the template counts too.
        QCOMPARE(dark.toolbar.toolbarStyleSheet.section('\n', 0, 1),
                 QStringLiteral("QToolBar { border: none; background: #202020; }\n"
                                "QToolBar::separator { background: #444444; width: 1px; margin: 5px 4px; }"));
        QVERIFY(dark.toolbar.toolbarStyleSheet.contains("QToolButton:checked { background-color: #3a3a3a; }"));
        // Alpha kept where the template asks for it.
        QVERIFY(dark.goToFlowWidget.sliderStyleSheet.contains("border: 1px solid #22ffffff;"));
        QVERIFY(dark.goToFlowWidget.editStyleSheet.startsWith(
                "QLineEdit {border: 1px solid #77000000; background: #55000000; color: #ffffff;"));
        // The colour is filled in but %2 stays in the text: the font size is still open when the
        // theme is made, so the marker has to survive the conversion.
        QCOMPARE(dark.viewer.infoLabelStyleSheet, QStringLiteral("QLabel { color : #b0b0b0; font-size:%2px; }"));

        const Theme light = Tessary::themeFromJson(builtinJson("light"));
        QCOMPARE(light.viewer.defaultBackgroundColor, QColor("#F6F6F6"));
        QCOMPARE(light.translator.backgroundColor, QColor("#E8E8E8"));
        QVERIFY(light.translator.textEditStyleSheet.contains("background:#f5f5f5;color:#1a1a1a;"));
        const Theme classic = Tessary::themeFromJson(builtinJson("classic"));
        QCOMPARE(classic.viewer.defaultBackgroundColor, QColor("#282828"));
        QVERIFY(classic.toolbar.toolbarStyleSheet.contains("background: #f3f3f3;"));
    }

    // A theme with no colour sections must still convert. Most sections then hold invalid colours,
    // while the translator falls back to usable ones.
    void onlyMeta()
    {
        const QJsonObject json = QJsonDocument::fromJson(
                                         "{\"meta\": {\"id\": \"user/x\", \"displayName\": \"Bare\", \"variant\": \"dark\"}}")
                                         .object();
        const Theme theme = Tessary::themeFromJson(json);
        QCOMPARE(theme.meta.displayName, QStringLiteral("Bare"));
        QCOMPARE(theme.meta.variant, ThemeVariant::Dark);
        QVERIFY(!theme.viewer.defaultBackgroundColor.isValid());
        QVERIFY(!theme.goToFlowWidget.flowBackgroundColor.isValid());
        QVERIFY(!theme.whatsNewDialog.linkColor.isValid());
        // Invalid colours come out black in the style sheets.
        QVERIFY(theme.toolbar.toolbarStyleSheet.startsWith("QToolBar { border: none; background: #000000; }"));
        QCOMPARE(theme.viewer.infoLabelStyleSheet, QStringLiteral("QLabel { color : #000000; font-size:%2px; }"));
        // The translator keeps its own defaults.
        QCOMPARE(theme.translator.backgroundColor, QColor(64, 64, 64));
        // 42 is 2a in hexadecimal, so this same default appears as #2a2a2a in the style sheets
        // checked below.
        QCOMPARE(theme.translator.inputBackgroundColor, QColor(42, 42, 42));
        QVERIFY(theme.translator.textEditStyleSheet.contains("background:#2a2a2a;color:#ffffff;"));
        QVERIFY(theme.translator.buttonStyleSheet.contains("border:1px solid #212121; background:#2a2a2a;"));
        QVERIFY(theme.translator.subtitleStyleSheet.contains("color:#e3e3e3;"));
    }

    // Only the exact lower-case "dark" gives a dark theme; the other spellings and a missing
    // variant end up light. The enum travels as an int so the column needs no type registration of
    // its own.
    void variantIsReadExactly_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<int>("variant");
        QTest::newRow("light") << "{\"variant\": \"light\"}" << int(ThemeVariant::Light);
        QTest::newRow("dark") << "{\"variant\": \"dark\"}" << int(ThemeVariant::Dark);
        QTest::newRow("Dark is not dark") << "{\"variant\": \"Dark\"}" << int(ThemeVariant::Light);
        QTest::newRow("absent") << "{}" << int(ThemeVariant::Light);
    }

    void variantIsReadExactly()
    {
        QFETCH(QString, meta);
        QFETCH(int, variant);
        const QJsonObject json = QJsonDocument::fromJson(("{\"meta\": " + meta + "}").toUtf8()).object();
        QCOMPARE(int(Tessary::themeFromJson(json).meta.variant), variant);
    }

    // One bad colour must not spoil its neighbours: iconColor cannot be parsed, yet
    // backgroundColor in the same section is still taken over.
    void unparsableColourKeepsTheDefault()
    {
        const QJsonObject json =
                QJsonDocument::fromJson("{\"toolbar\": {\"iconColor\": \"blue-ish\", \"backgroundColor\": \"#123456\"},\n"
"                                            \"translator\": {\"iconColor\": \"nope\"}}")
                        .object();
        // Default-constructed parameters serve as the yardstick, so this comparison follows if the
        // built-in defaults are changed.
        const Tessary::ThemeParams expected;
        const Theme theme = Tessary::themeFromJson(json);
        QVERIFY(theme.toolbar.toolbarStyleSheet.contains("background: #123456;"));
        QCOMPARE(theme.translator.backgroundColor, expected.translator.backgroundColor);
        // The icon took the invalid default: black.
        const QString written = QDir(folderOf(QString())).filePath("open.svg");
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("#000000"));
    }

    void writtenFilesAreRecoloured()
    {
        const Theme theme = Tessary::themeFromJson(builtinJson("dark"));
        const QStringList files = writtenFiles("builtin/dark");
        // 30 entries, six files each, and the other images.
        QVERIFY2(files.size() >= 30 * 6, qPrintable(QString::number(files.size())));
        for (const QString &path : files) {
            // Opened one by one so that a file that was created but cannot be read fails too. The
            // marker colour #f0f must be gone from each of them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(!text.contains("#f0f"), qPrintable(path));
        }
        // An unreadable file gives an empty array, so the contains checks below fail instead of
        // reading from a closed file.
        const auto contents = [](const QString &name) {
            QFile file(QDir(themeIconFolderPath("builtin/dark")).filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // A name is built as base, then _18x18 for the small size, then _disabled or _checked; the
        // normal state adds nothing. Two sizes times three states make the six files of an entry,
        // and both sizes of a state carry the same colour.
        QVERIFY(contents("zoom.svg").contains("#cccccc"));
        QVERIFY(contents("zoom_disabled.svg").contains("#444444"));
        QVERIFY(contents("zoom_checked.svg").contains("#dadada"));
        QVERIFY(contents("zoom_18x18.svg").contains("#cccccc"));
        QVERIFY(contents("zoom_18x18_disabled.svg").contains("#444444"));
        QVERIFY(contents("zoom_18x18_checked.svg").contains("#dadada"));
        QVERIFY(contents("menuArrow.svg").contains("#cccccc"));
        QVERIFY(contents("shortcuts_group_mglass.svg").contains("#d0d0d0"));
        QVERIFY(contents("custom_close_button.svg").contains("#dddddd"));
        QVERIFY(contents("whatsnew_header.svg").contains("#e8b800"));
        QVERIFY(contents("dropDownArrow.svg").contains("#cccccc"));
        // The style sheet refers to the written file by its full path, so the arrow shown is the
        // recoloured one and the folder has to stay in place while the theme is in use.
        QVERIFY(theme.toolbar.toolbarStyleSheet.contains(
                "image: url(" + QDir(themeIconFolderPath("builtin/dark")).filePath("menuArrow.svg") + ")"));
        QVERIFY(theme.translator.comboBoxStyleSheet.contains("dropDownArrow.svg"));
    }

    void sameNamedResourcesKeepTheirOwnColours()
    {
        // Classic's tool bar and translator icons differ in colour; both have
        // a resource named close.svg.
        Tessary::themeFromJson(builtinJson("classic"));
        const auto contents = [](const QString &name) {
            QFile file(QDir(themeIconFolderPath("builtin/classic")).filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(contents("close.svg").contains("#404040"));
        QVERIFY(contents("close_18x18.svg").contains("#404040"));
        // The translator's icon is written under a name of its own. Under the shared name one
        // would overwrite the other, and one of the two colours checked here would be lost.
        QVERIFY(contents("translatorClose.svg").contains("#cccccc"));
    }

    void toolbarIconsHaveTheirStates()
    {
        const Theme theme = Tessary::themeFromJson(builtinJson("light"));
        // Covers both sizes and different buttons by sample; the colours of the states are checked
        // through the files in writtenFilesAreRecoloured.
        for (const QIcon *icon : { &theme.toolbar.open.icon, &theme.toolbar.showFlow.icon18,
                                   &theme.toolbar.close.icon, &theme.toolbar.close.icon18 }) {
            QVERIFY(!icon->isNull());
            QVERIFY(!icon->pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).isNull());
            QVERIFY(!icon->pixmap(QSize(24, 24), QIcon::Disabled, QIcon::On).isNull());
        }
        // The same artwork, two separate pairs.
        QVERIFY(!theme.toolbar.openLatestComic.icon.isNull());
        // Copies of a QIcon share one cache key, so different keys show that the two actions own
        // separate icons although they look the same.
        QVERIFY(theme.toolbar.openLatestComic.icon.cacheKey() != theme.toolbar.openNextComic.icon.cacheKey());
        QVERIFY(theme.toolbar.openLatestComic.icon18.cacheKey() != theme.toolbar.openNextComic.icon18.cacheKey());
        QVERIFY(!theme.goToFlowWidget.centerIcon.isNull());
        QVERIFY(!theme.goToFlowWidget.goToIcon.isNull());
        QVERIFY(!theme.whatsNewDialog.closeButtonPixmap.isNull());
        QVERIFY(!theme.whatsNewDialog.headerDecorationPixmap.isNull());
        QVERIFY(!theme.shortcutsIcons.readingIcon.isNull());
        QVERIFY(!theme.translator.fromToPixmap.isNull());
        QVERIFY(!theme.translator.speakerIcon.isNull());
        const QList<QSize> sizes = theme.dialogIcons.findFolderIcon.availableSizes();
        QVERIFY(!sizes.isEmpty());
    }

    // An id that no theme has leads to the default of the chosen mode: "builtin/dark" in dark
    // mode, "builtin/light" in light mode.
    void unknownIdFallsBack()
    {
        // Declared first and so destroyed last: the repository's user folder and the
        // configuration's file both lie in it.
        QTemporaryDir user;
        ThemeRepository repository(programBuiltinThemesFolder(), user.path(), programThemeTargetApp());
        repository.loadBuiltinThemes();
        QCOMPARE(repository.builtinThemes().size(), 12);

        AppearanceConfiguration configuration(user.filePath("Tessary.ini"));
        // Mode and id are set before the manager starts, so this part tests the choice at start.
        // The later calls change the configuration while the manager runs, and the current theme
        // must follow without being asked.
        configuration.setMode(ThemeMode::Dark);
        configuration.setDarkThemeId("user/00000000-0000-0000-0000-000000000000");
        startThemeManager(&configuration, &repository);
        QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/dark"));
        configuration.setMode(ThemeMode::Light);
        configuration.setLightThemeId("builtin/nothing");
        QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/light"));
        // A known id after the two unknown ones, which shows that the fallback does not stick.
        configuration.setLightThemeId("builtin/light4");
        QCOMPARE(ThemeManager::instance().currentTheme().meta.displayName, QStringLiteral("Rose"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end for
// Q_OBJECT to link.
QTEST_MAIN(TestViewerTheme)
#include "tst_viewertheme.moc"
