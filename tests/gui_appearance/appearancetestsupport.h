/*
 * Puts an appearance page together with everything it works on, inside one temporary folder that
 * disappears with the fixture. A test first prepares the folder with store() and addUserTheme()
 * and sets the switches and functions, then calls open(), which reads all of that once and builds
 * the page. The finders go through the page, so they can be used only after open(); stored() and
 * userFiles() look at the disk instead. The theme manager is one shared instance that outlives the
 * fixture and is detached in its destructor.
 */
#pragma once

#include "gui/themetestsupport.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/appearancetabwidget.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>

#include <memory>

// The appearance page as the library manager's options hand it over: over
// an appearance configuration on a settings file of its own, the built-in
// themes and a user themes folder, and the theme manager started on both,
// so that what the page stores is what the manager applies. Controls are
// found the way a person finds them, by their texts.
namespace AppearanceTest {

// Starts from a complete built-in theme, so the file has all its colours, and replaces the whole
// meta object. A variant other than "light" takes the dark theme as its base.
inline QJsonObject themeFile(const QString &displayName, const QString &variant, const QString &id = {},
                             const QString &targetApp = QStringLiteral("TessaryLibrary"))
{
    QJsonObject theme = ThemeTestSupport::builtinThemeJson(variant == QLatin1String("light") ? QStringLiteral("light")
                                                                                             : QStringLiteral("dark"));
    QJsonObject meta{{QStringLiteral("displayName"), displayName},
                     {QStringLiteral("variant"), variant},
                     {QStringLiteral("targetApp"), targetApp}};
    // Without an id the key is left out, which leaves the choice of an id to the code that reads
    // the file.
    if (!id.isEmpty())
        meta.insert(QStringLiteral("id"), id);
    theme.insert(QStringLiteral("meta"), meta);
    return theme;
}

// Members are destroyed from the last to the first: the page goes before the repository and the
// configuration it was given as plain pointers, and the folder goes last. Keep this order when
// adding members.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppearanceConfiguration> configuration;
    std::unique_ptr<ThemeRepository> repository;
    std::unique_ptr<AppearanceTabWidget> tab;

    // Read by open(), so set it before. False gives the page a null pointer, while the theme
    // manager still gets the real object.
    bool withConfiguration = true;
    bool withRepository = true;
    // Passed to the page by open(); a test that wants other behaviour replaces it before that
    // call.
    AppearanceTabWidget::CurrentThemeJsonFunction currentThemeJson = [] {
        return ThemeManager::instance().currentThemeJson();
    };
    AppearanceTabWidget::ApplyThemeJsonFunction applyThemeJson = [](const QJsonObject &json) {
        ThemeManager::instance().applyThemeJson(json);
    };

    ~Fixture()
    {
        // The page is closed first, and then the manager lets go of the configuration and the
        // repository, because both are destroyed right after this body.
        tab.reset();
        ThemeManager::instance().initialize(nullptr, nullptr);
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("TessaryLibrary.ini")); }
    QString userDir() const { return dir.filePath(QStringLiteral("themes/user")); }

    // Appearance keys as the file holds them before the page opens.
    void store(const QVariantMap &appearance)
    {
        // A local object: its destructor writes the file out, so the keys are there when open()
        // reads it.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Appearance"));
        for (auto it = appearance.cbegin(); it != appearance.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }

    // A user theme file, there before the page opens; its id.
    QString addUserTheme(const QString &displayName, const QString &variant)
    {
        // The same id goes into the file name, without its five characters "user/", and into the
        // meta data. Call this before open(), which loads the user folder.
        const QString id = QStringLiteral("user/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ThemeTestSupport::writeFile(userDir() + QLatin1Char('/') + id.mid(5) + QStringLiteral(".json"),
                                    QJsonDocument(themeFile(displayName, variant, id)).toJson());
        return id;
    }

    void open()
    {
        // An earlier page has to go before the objects it points to are replaced below.
        tab.reset();
        configuration = std::make_unique<AppearanceConfiguration>(settingsPath());
        repository = std::make_unique<ThemeRepository>(QStringLiteral(":/themes"), userDir(),
                                                       QStringLiteral("TessaryLibrary"));
        repository->loadBuiltinThemes();
        repository->loadUserThemes();
        // Comes after the themes are loaded, so that the manager can find the chosen one, and
        // before the page is built.
        startThemeManager(configuration.get(), repository.get());
        tab = std::make_unique<AppearanceTabWidget>(withConfiguration ? configuration.get() : nullptr,
                                                    withRepository ? repository.get() : nullptr, currentThemeJson,
                                                    applyThemeJson);
    }

    // What the file holds now, as another reader sees it.
    QVariant stored(const QString &key) const
    {
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        // A key that was never written gives an invalid QVariant; tests use that to show that
        // nothing was stored.
        return settings.value(QStringLiteral("Appearance/") + key);
    }

    // Rows go by the accessible name of their combo box: "Light", "Dark" or "Custom". Another name
    // gives null, which the helpers below would follow at once.
    QComboBox *combo(const QString &row) const
    {
        const QList<QComboBox *> combos = tab->findChildren<QComboBox *>();
        for (QComboBox *candidate : combos) {
            if (candidate->accessibleName() == row)
                return candidate;
        }
        return nullptr;
    }
    QPushButton *removeButton(const QString &row) const
    {
        // The Remove buttons all have the same text, so the right one is found through the row
        // widget it shares with the combo box.
        return combo(row)->parentWidget()->findChild<QPushButton *>();
    }
    // isVisible() would be false for every row as long as the page itself is not shown; isHidden()
    // tells whether the row was hidden.
    bool rowShown(const QString &row) const { return !combo(row)->parentWidget()->isHidden(); }
    QString currentId(const QString &row) const { return combo(row)->currentData().toString(); }
    QStringList ids(const QString &row) const
    {
        QStringList result;
        for (int i = 0; i < combo(row)->count(); ++i)
            result << combo(row)->itemData(i).toString();
        return result;
    }

    // The text has to match exactly. The button class matters as well: the scheme buttons are tool
    // buttons, the others push buttons.
    template<typename Button>
    Button *byText(const QString &text) const
    {
        const QList<Button *> buttons = tab->findChildren<Button *>();
        for (Button *candidate : buttons) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }
    QToolButton *modeButton(const QString &text) const { return byText<QToolButton>(text); }
    QPushButton *button(const QString &text) const { return byText<QPushButton>(text); }

    QStringList userFiles() const
    {
        // A folder that does not exist yet gives an empty list.
        return QDir(userDir()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }
};

} // namespace AppearanceTest
