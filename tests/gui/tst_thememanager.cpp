/*
 * Tests theme choice at three levels: free functions that pick a theme id, a colour scheme and a
 * palette's darkness, then the ThemeManager singleton fed by an ini-backed configuration and a
 * repository, then widgets that receive themes through Themable. The manager and the application
 * palette are process-wide and carry over from one slot to the next, so slot order and palette
 * resets matter. Tests imitate the system scheme by setting the application palette, then read the
 * outcome from themeChanged, the current theme and the requested colour scheme.
 */
#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/themable.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "themetestsupport.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using namespace ThemeTestSupport;

// The data tables below have columns of these enum types, and QTest stores and fetches column
// values by meta-type.
Q_DECLARE_METATYPE(ThemeMode)
Q_DECLARE_METATYPE(ThemeColorScheme)

namespace {

// Builds a theme in memory without JSON or a repository. Its id stays at the default, so tests
// tell such themes apart by display name.
Theme namedTheme(const QString &name, ThemeVariant variant = ThemeVariant::Light)
{
    Theme theme;
    theme.meta.displayName = name;
    theme.meta.variant = variant;
    return theme;
}

// Records theme deliveries in a log that several probes can share, so one list shows the order
// across widgets. The log must outlive the probe.
class ProbeWidget : public QWidget, public Themable
{
public:
    // initTheme() comes after the member initializers because it already leads to applyTheme(),
    // which uses both m_log and m_name. A new probe therefore has applied == 1.
    ProbeWidget(QStringList *log, const QString &name) : m_log(log), m_name(name) { initTheme(this); }

    // Exposes the theme member inherited from Themable, to show that the stored copy is updated as
    // well as the callback being run.
    const Theme &currentCopy() const { return theme; }
    int applied = 0;

protected:
    void applyTheme(const Theme &newTheme) override
    {
        ++applied;
        *m_log << m_name + ":" + newTheme.meta.displayName;
    }

private:
    // Borrowed from the test; the probe does not delete it.
    QStringList *m_log;
    QString m_name;
};

} // namespace

class TestThemeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test runs slots in declaration order, and this one needs a manager without a
    // configuration, so it must stay ahead of the slots that initialize the singleton.
    void resolveWithoutConfigurationDoesNothing();
    void chooseTheme_data();
    void chooseTheme();
    void colorSchemeForMode_data();
    void colorSchemeForMode();
    void paletteLooksDark_data();
    void paletteLooksDark();
    void resolution_data();
    void resolution();
    void followsSystemAndSelectionChanges();
    void themableLifecycle();
    void previewLeavesTheColorScheme();

private:
    // Shared by the slots, which use different file and folder names inside it so that settings do
    // not leak between them.
    QTemporaryDir m_dir;
};

void TestThemeManager::initTestCase()
{
    useLibraryApplicationNames();
    QVERIFY(m_dir.isValid());
    // Light is the common starting palette; slots that switch to dark put it back at their end.
    QApplication::setPalette(schemePalette(false));
}

void TestThemeManager::resolveWithoutConfigurationDoesNothing()
{
    ThemeManager &manager = ThemeManager::instance();
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    manager.resolveTheme();
    QCOMPARE(changed.count(), 0);
    // The manager still holds a default-constructed theme, recognisable by its empty id and
    // invalid colours.
    QVERIFY(manager.currentTheme().meta.id.isEmpty());
    QVERIFY(!manager.currentTheme().comicFlow.backgroundColor.isValid());
}

void TestThemeManager::chooseTheme_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("dark");

    // L, D and F are the light, dark and fixed ids passed in by the test.
    QTest::newRow("follow, light system") << ThemeMode::FollowSystem << false << "L" << false;
    QTest::newRow("follow, dark system") << ThemeMode::FollowSystem << true << "D" << true;
    QTest::newRow("light on a dark system") << ThemeMode::Light << true << "L" << false;
    QTest::newRow("dark on a light system") << ThemeMode::Dark << false << "D" << true;
    // A forced theme keeps its id on either system, but the dark flag repeats the system's
    // darkness. The manager's fallback for a missing forced theme relies on that distinction.
    QTest::newRow("forced, light system") << ThemeMode::ForcedTheme << false << "F" << false;
    QTest::newRow("forced, dark system") << ThemeMode::ForcedTheme << true << "F" << true;
}

void TestThemeManager::chooseTheme()
{
    QFETCH(ThemeMode, mode);
    QFETCH(bool, systemDark);
    QFETCH(QString, id);
    QFETCH(bool, dark);
    // The leading :: is needed because the slot has the same name and would hide the free
    // function.
    const ThemeChoice choice = ::chooseTheme({ mode, "L", "D", "F" }, systemDark);
    QCOMPARE(choice.id, id);
    QCOMPARE(choice.dark, dark);
}

void TestThemeManager::colorSchemeForMode_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<ThemeColorScheme>("scheme");
    // Following the system gives Unknown even with a dark theme, so no scheme is imposed.
    QTest::newRow("follow") << ThemeMode::FollowSystem << ThemeVariant::Dark << ThemeColorScheme::Unknown;
    // In Light and Dark modes the mode decides and the theme's variant is ignored; only a forced
    // theme takes its scheme from the variant.
    QTest::newRow("light with a dark theme") << ThemeMode::Light << ThemeVariant::Dark << ThemeColorScheme::Light;
    QTest::newRow("dark with a light theme") << ThemeMode::Dark << ThemeVariant::Light << ThemeColorScheme::Dark;
    QTest::newRow("forced dark theme") << ThemeMode::ForcedTheme << ThemeVariant::Dark << ThemeColorScheme::Dark;
    QTest::newRow("forced light theme") << ThemeMode::ForcedTheme << ThemeVariant::Light << ThemeColorScheme::Light;
}

void TestThemeManager::colorSchemeForMode()
{
    QFETCH(ThemeMode, mode);
    QFETCH(ThemeVariant, variant);
    QFETCH(ThemeColorScheme, scheme);
    QCOMPARE(::colorSchemeForMode(mode, variant), scheme);
}

void TestThemeManager::paletteLooksDark_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("dark");
    const QColor black(Qt::black), white(Qt::white), grey(128, 128, 128);
    QTest::newRow("window darker than its text") << black << white << white << black << true;
    // The window pair looks light here and the base pair dark, and the result is dark: one dark
    // pair is enough.
    QTest::newRow("light window, dark base") << white << black << black << white << true;
    QTest::newRow("all light") << white << black << white << black << false;
    // Equal lightness counts as light, so the background must be strictly darker than its text.
    QTest::newRow("equal lightness") << grey << grey << grey << grey << false;
}

void TestThemeManager::paletteLooksDark()
{
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(bool, dark);
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Window, window);
    palette.setColor(QPalette::Active, QPalette::WindowText, windowText);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Active, QPalette::Text, text);
    // Only the Active group counts.
    palette.setColor(QPalette::Inactive, QPalette::Window, dark ? QColor(Qt::white) : QColor(Qt::black));
    // The inactive window pair is set to suggest the opposite result. When dark is expected, it is
    // black text on white.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, dark ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(::paletteLooksDark(palette), dark);
}

void TestThemeManager::resolution_data()
{
    // The first five columns are input: four stored settings and the system state. The last two
    // are the theme that must become active and the scheme that must be requested.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("lightId");
    QTest::addColumn<QString>("darkId");
    QTest::addColumn<QString>("fixedId");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<QString>("activeId");
    QTest::addColumn<ThemeColorScheme>("requested");

    // Has the form of a user theme id, but this test creates no such theme, so the dark choice
    // falls back to builtin/dark.
    const QString deleted = "user/6a1f4c2e-9b3d-4f5a-8e7c-0d1b2a3c4e5f";
    QTest::newRow("follow, dark system, deleted user theme")
            << "FollowSystem" << "builtin/light" << deleted << "builtin/classic" << true << "builtin/dark"
            << ThemeColorScheme::Unknown;
    QTest::newRow("follow, light system") << "FollowSystem" << "builtin/light2" << "builtin/dark" << "builtin/classic"
                                          << false << "builtin/light2" << ThemeColorScheme::Unknown;
    // The light slot may hold a dark theme: it is used as chosen, while the requested scheme stays
    // Light because the mode decides.
    QTest::newRow("light mode with a dark theme") << "Light" << "builtin/dark" << "builtin/dark" << "builtin/classic"
                                                  << true << "builtin/dark" << ThemeColorScheme::Light;
    // The fallback follows the choice and not the system: Dark mode lands on builtin/dark although
    // the system is light.
    QTest::newRow("dark mode, unknown id") << "Dark" << "builtin/light" << "typo" << "builtin/classic" << false
                                           << "builtin/dark" << ThemeColorScheme::Dark;
    // Classic is a dark theme, so forcing it requests Dark on a light system.
    QTest::newRow("forced classic on a light system") << "ForcedTheme" << "builtin/light" << "builtin/dark"
                                                      << "builtin/classic" << false << "builtin/classic"
                                                      << ThemeColorScheme::Dark;
    QTest::newRow("forced light theme on a dark system") << "ForcedTheme" << "builtin/light" << "builtin/dark"
                                                         << "builtin/light1" << true << "builtin/light1"
                                                         << ThemeColorScheme::Light;
    // With the forced id missing, the system's darkness picks the replacement, and the scheme then
    // comes from that replacement's variant: light system, builtin/light, Light.
    QTest::newRow("forced unknown on a light system") << "ForcedTheme" << "builtin/light" << "builtin/dark"
                                                      << "user/gone" << false << "builtin/light" << ThemeColorScheme::Light;
    QTest::newRow("forced unknown on a dark system") << "ForcedTheme" << "builtin/light" << "builtin/dark"
                                                     << "user/gone" << true << "builtin/dark" << ThemeColorScheme::Dark;
}

void TestThemeManager::resolution()
{
    QFETCH(QString, mode);
    QFETCH(QString, lightId);
    QFETCH(QString, darkId);
    QFETCH(QString, fixedId);
    QFETCH(bool, systemDark);
    QFETCH(QString, activeId);
    QFETCH(ThemeColorScheme, requested);

    // Gives each row its own settings file, so no row reads another's values. "follow, light
    // system" becomes "follow,_light_system.ini".
    const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".ini");
    {
        // The inner scope destroys QSettings, which writes the file out before
        // AppearanceConfiguration opens it.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Appearance/ThemeMode", mode);
        settings.setValue("Appearance/LightThemeId", lightId);
        settings.setValue("Appearance/DarkThemeId", darkId);
        settings.setValue("Appearance/FixedThemeId", fixedId);
    }
    ThemeRepository repository(":/themes", m_dir.filePath("resolution-user"), "TessaryLibrary");
    repository.loadBuiltinThemes();
    repository.loadUserThemes();
    AppearanceConfiguration configuration(file);
    QApplication::setPalette(schemePalette(systemDark));
    // Confirms that the palette is seen as the row intends before the manager relies on it.
    QCOMPARE(systemIsDark(), systemDark);

    ThemeManager &manager = ThemeManager::instance();
    manager.initialize(&configuration, &repository);
    // Attached after initialize(), so the count covers resolveTheme() alone.
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    manager.resolveTheme();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.currentTheme().meta.id, activeId);
    QCOMPARE(manager.requestedColorScheme(), requested);
    // After a fallback the JSON must be that of the theme in use, not of the id that was asked
    // for.
    QCOMPARE(manager.currentThemeJson(), repository.themeJson(activeId));
    // The stored choice is left as it was.
    QCOMPARE(configuration.selection().fixedThemeId, fixedId);
    QCOMPARE(configuration.selection().darkThemeId, darkId);

    QApplication::setPalette(schemePalette(false));
}

void TestThemeManager::followsSystemAndSelectionChanges()
{
    QApplication::setPalette(schemePalette(false));
    ThemeRepository repository(":/themes", m_dir.filePath("follow-user"), "TessaryLibrary");
    repository.loadBuiltinThemes();
    repository.loadUserThemes();
    // On the heap so that the test can delete it midway; the qApp parent takes care of it if a
    // comparison returns early. The ini file has not been written, so default settings apply.
    auto *configuration = new AppearanceConfiguration(m_dir.filePath("follow.ini"), qApp);

    ThemeManager &manager = ThemeManager::instance();
    startThemeManager(configuration, &repository);
    QCOMPARE(manager.currentTheme().meta.id, QStringLiteral("builtin/light"));

    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    // The palette change alone must trigger the switch, and at once: nothing calls resolveTheme()
    // or runs the event loop before the count is compared.
    QApplication::setPalette(schemePalette(true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(manager.currentTheme().meta.id, QStringLiteral("builtin/dark"));

    // Another dark palette is no change of scheme.
    QPalette otherDark = schemePalette(true);
    // Changes the palette without touching the window, base and text colours that decide darkness.
    otherDark.setColor(QPalette::Highlight, Qt::red);
    QApplication::setPalette(otherDark);
    QCOMPARE(changed.count(), 1);

    // Dark is active, so a new dark id takes effect immediately. Setting the same id again must
    // not emit a second signal.
    configuration->setDarkThemeId("builtin/dark2");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(manager.currentTheme().meta.id, QStringLiteral("builtin/dark2"));
    configuration->setDarkThemeId("builtin/dark2");
    QCOMPARE(changed.count(), 2);

    QApplication::setPalette(schemePalette(false));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(manager.currentTheme().meta.id, QStringLiteral("builtin/light"));

    // Once the configuration is gone, nothing resolves any more.
    delete configuration;
    QApplication::setPalette(schemePalette(true));
    // Covers both routes after deletion, the palette change and the direct call. The count must
    // stay at 3.
    manager.resolveTheme();
    QCOMPARE(changed.count(), 3);
    QApplication::setPalette(schemePalette(false));
}

void TestThemeManager::themableLifecycle()
{
    ThemeManager &manager = ThemeManager::instance();
    // Set before any probe exists. A later widget gets only the latest theme, once, not the
    // earlier ones.
    manager.setTheme(namedTheme("one"));
    manager.setTheme(namedTheme("two"));
    manager.setTheme(namedTheme("three"));

    QStringList log;
    auto *first = new ProbeWidget(&log, "first");
    QCOMPARE(first->applied, 1);
    QCOMPARE(first->currentCopy().meta.displayName, QStringLiteral("three"));
    auto *second = new ProbeWidget(&log, "second");

    log.clear();
    manager.setTheme(namedTheme("four"));
    // Widgets are notified in the order they were created. The inner parentheses keep the list's
    // commas from splitting the macro arguments.
    QCOMPARE(log, (QStringList { "first:four", "second:four" }));
    QCOMPARE(first->applied, 2);
    QCOMPARE(second->currentCopy().meta.displayName, QStringLiteral("four"));

    // Destroying a widget must end its registration, or the next setTheme() would reach a deleted
    // object.
    delete first;
    log.clear();
    manager.setTheme(namedTheme("five"));
    QCOMPARE(log, (QStringList { "second:five" }));
    delete second;
    manager.setTheme(namedTheme("six"));
    // The log was not cleared, so its single entry is still "second:five".
    QCOMPARE(log.size(), 1);
}

void TestThemeManager::previewLeavesTheColorScheme()
{
    const QString file = m_dir.filePath("preview.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Appearance/ThemeMode", "Light");
    }
    ThemeRepository repository(":/themes", m_dir.filePath("preview-user"), "TessaryLibrary");
    repository.loadBuiltinThemes();
    AppearanceConfiguration configuration(file);
    ThemeManager &manager = ThemeManager::instance();
    manager.initialize(&configuration, &repository);
    manager.resolveTheme();
    QCOMPARE(manager.requestedColorScheme(), ThemeColorScheme::Light);

    QStringList log;
    // Declared after the log, so it is destroyed first and never holds a dangling pointer. Its
    // construction already logs one entry, hence log.last() below.
    ProbeWidget probe(&log, "probe");
    QJsonObject edited = repository.themeJson("builtin/classic");
    // toObject() returns a copy, so the changed block has to be inserted back into the theme.
    QJsonObject meta = edited.value("meta").toObject();
    meta.insert("displayName", "Edited classic");
    edited.insert("meta", meta);
    manager.applyThemeJson(edited);

    QCOMPARE(log.last(), QStringLiteral("probe:Edited classic"));
    // Shows that the dark classic theme is really in use, while the requested scheme and the
    // stored mode both remain Light.
    QCOMPARE(manager.currentTheme().meta.variant, ThemeVariant::Dark);
    QCOMPARE(manager.currentThemeJson(), edited);
    QCOMPARE(manager.requestedColorScheme(), ThemeColorScheme::Light);
    QCOMPARE(configuration.selection().mode, ThemeMode::Light);
}

// Supplies the application object that palettes and widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestThemeManager)
#include "tst_thememanager.moc"
