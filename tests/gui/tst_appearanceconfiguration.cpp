/*
 * Checks how the theme selection is read from an INI file and written back. Each test gets its own
 * file path from init(), puts raw text or QSettings values there if it needs any, and then builds
 * an AppearanceConfiguration on that path. Results are judged from three sides: selection(), the
 * number of selectionChanged signals, and the file itself, read through a separate QSettings.
 */
#include "gui/themes/appearanceconfiguration.h"
#include "themetestsupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace ThemeTestSupport;

class TestAppearanceConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so m_file
    // differs from row to row.
    void init();

    void defaultsWithoutTheGroup();
    void storedModeText_data();
    void storedModeText();
    void storedIdsAreReadAsTheyAre();
    void unchangedValueWritesNothing();
    void eachSetterWritesOnlyItsKey_data();
    void eachSetterWritesOnlyItsKey();
    void modeNames_data();
    void modeNames();

private:
    // Lives as long as the test object, so files from earlier tests are still there when later
    // ones run.
    QTemporaryDir m_dir;
    // Only a path: init() does not create the file, and unchangedValueWritesNothing() relies on
    // that.
    QString m_file;
};

void TestAppearanceConfiguration::init()
{
    QVERIFY(m_dir.isValid());
    // The row "lower-case dark" of storedModeText gives "storedModeText_lower-case_dark.ini". A
    // test without rows has a null tag, which adds nothing, so its name ends in "_.ini".
    m_file = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "_"
                            + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".ini");
}

void TestAppearanceConfiguration::defaultsWithoutTheGroup()
{
    QVERIFY(writeFile(m_file, "[libraryConfig]\nSERVER_ON=true\n"));
    const QByteArray before = readAll(m_file);
    AppearanceConfiguration configuration(m_file);
    const ThemeSelection selection = configuration.selection();
    QCOMPARE(selection.mode, ThemeMode::FollowSystem);
    QCOMPARE(selection.lightThemeId, QStringLiteral("builtin/light"));
    QCOMPARE(selection.darkThemeId, QStringLiteral("builtin/dark"));
    QCOMPARE(selection.fixedThemeId, QStringLiteral("builtin/classic"));
    // Comparing the bytes shows that reading does not write the defaults back.
    QCOMPARE(readAll(m_file), before);

    AppearanceConfiguration missing(m_dir.filePath("never-written.ini"));
    QCOMPARE(missing.selection().fixedThemeId, QStringLiteral("builtin/classic"));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("never-written.ini")));
}

void TestAppearanceConfiguration::storedModeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("Light") << "Light" << ThemeMode::Light;
    QTest::newRow("Dark") << "Dark" << ThemeMode::Dark;
    QTest::newRow("ForcedTheme") << "ForcedTheme" << ThemeMode::ForcedTheme;
    QTest::newRow("FollowSystem") << "FollowSystem" << ThemeMode::FollowSystem;
    // Names match case-sensitively, and text that matches none of them falls back to FollowSystem.
    QTest::newRow("lower-case dark") << "dark" << ThemeMode::FollowSystem;
    QTest::newRow("forcedtheme") << "forcedtheme" << ThemeMode::FollowSystem;
    // 2 is the enum value of Dark (see modeNames_data), but a stored number is not taken as a
    // mode.
    QTest::newRow("number") << "2" << ThemeMode::FollowSystem;
}

void TestAppearanceConfiguration::storedModeText()
{
    QFETCH(QString, text);
    QFETCH(ThemeMode, mode);
    QVERIFY(writeFile(m_file, "[Appearance]\nThemeMode=" + text.toUtf8() + "\n"));
    AppearanceConfiguration configuration(m_file);
    QCOMPARE(configuration.selection().mode, mode);
}

void TestAppearanceConfiguration::storedIdsAreReadAsTheyAre()
{
    // Ids come back verbatim, even "typo" with no folder prefix; no default takes their place.
    QVERIFY(writeFile(m_file, "[Appearance]\nLightThemeId=user/gone\nDarkThemeId=builtin/dark2\nFixedThemeId=typo\n"));
    AppearanceConfiguration configuration(m_file);
    QCOMPARE(configuration.selection().lightThemeId, QStringLiteral("user/gone"));
    QCOMPARE(configuration.selection().darkThemeId, QStringLiteral("builtin/dark2"));
    QCOMPARE(configuration.selection().fixedThemeId, QStringLiteral("typo"));
}

void TestAppearanceConfiguration::unchangedValueWritesNothing()
{
    // There is no file yet, so the current values are the defaults and setting them again is no
    // change.
    AppearanceConfiguration configuration(m_file);
    QSignalSpy changed(&configuration, &AppearanceConfiguration::selectionChanged);
    configuration.setLightThemeId("builtin/light");
    configuration.setDarkThemeId("builtin/dark");
    configuration.setFixedThemeId("builtin/classic");
    configuration.setMode(ThemeMode::FollowSystem);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFileInfo::exists(m_file));

    configuration.setLightThemeId("builtin/Light"); // ids compare case-sensitively
    QCOMPARE(changed.count(), 1);
    // The configuration is still alive here, so the write cannot have waited for its destructor.
    QVERIFY(QFileInfo::exists(m_file));
}

void TestAppearanceConfiguration::eachSetterWritesOnlyItsKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("mode") << "ThemeMode" << "ForcedTheme";
    QTest::newRow("light") << "LightThemeId" << "builtin/light4";
    QTest::newRow("dark") << "DarkThemeId" << "user/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f";
    QTest::newRow("fixed") << "FixedThemeId" << "builtin/dark3";
}

void TestAppearanceConfiguration::eachSetterWritesOnlyItsKey()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Same order as the list "old" below, which is matched to it by index.
    const QStringList keys = { "ThemeMode", "LightThemeId", "DarkThemeId", "FixedThemeId" };
    {
        // The block ends the life of this QSettings, whose destructor writes pending values to
        // disk before the configuration opens the file.
        QSettings settings(m_file, QSettings::IniFormat);
        settings.setValue("libraryConfig/SERVER_ON", true);
        settings.setValue("Appearance/ThemeMode", "Dark");
        settings.setValue("Appearance/LightThemeId", "builtin/light1");
        settings.setValue("Appearance/DarkThemeId", "builtin/dark1");
        settings.setValue("Appearance/FixedThemeId", "builtin/light2");
    }
    AppearanceConfiguration configuration(m_file);
    // Taken before the setter runs, as these ids are the expected values of the untouched keys.
    const ThemeSelection before = configuration.selection();
    QSignalSpy changed(&configuration, &AppearanceConfiguration::selectionChanged);

    if (key == "ThemeMode")
        configuration.setMode(ThemeMode::ForcedTheme);
    else if (key == "LightThemeId")
        configuration.setLightThemeId(value);
    else if (key == "DarkThemeId")
        configuration.setDarkThemeId(value);
    else
        configuration.setFixedThemeId(value);
    QCOMPARE(changed.count(), 1);

    // On disk at once, from a fresh reader.
    QSettings settings(m_file, QSettings::IniFormat);
    QCOMPARE(settings.value("libraryConfig/SERVER_ON").toBool(), true);
    const QStringList old = { "Dark", before.lightThemeId, before.darkThemeId, before.fixedThemeId };
    // For the row "light", index 1 must hold builtin/light4, while 0, 2 and 3 keep Dark,
    // builtin/dark1 and builtin/light2.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(settings.value("Appearance/" + keys.at(i)).toString(), keys.at(i) == key ? value : old.at(i));

    // Another instance on the same file sees the change.
    AppearanceConfiguration reread(m_file);
    if (key == "ThemeMode")
        QCOMPARE(reread.selection().mode, ThemeMode::ForcedTheme);
}

void TestAppearanceConfiguration::modeNames_data()
{
    // An int column, so that a row can carry 9, which has no named mode.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "FollowSystem";
    QTest::newRow("1") << 1 << "Light";
    QTest::newRow("2") << 2 << "Dark";
    QTest::newRow("3") << 3 << "ForcedTheme";
    QTest::newRow("out of range") << 9 << "FollowSystem";
}

void TestAppearanceConfiguration::modeNames()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    AppearanceConfiguration configuration(m_file);
    // Starting from Dark makes the other rows real changes. Without it, row 0 would set the
    // default again, nothing would be written and the key would be absent.
    configuration.setMode(ThemeMode::Dark);
    configuration.setMode(static_cast<ThemeMode>(mode));
    QSettings settings(m_file, QSettings::IniFormat);
    // In row 2 the second call changes nothing, so the text comes from the first.
    QCOMPARE(settings.value("Appearance/ThemeMode").toString(), mode == 2 ? QStringLiteral("Dark") : name);
}

QTEST_MAIN(TestAppearanceConfiguration)
#include "tst_appearanceconfiguration.moc"
