/*
 * Turns the user's theme selection and the system's light or dark state into the current theme.
 * startThemeManager wires it up: a change of the selection or of the system scheme runs
 * resolveTheme, which chooses an id, loads that theme or a fallback, asks Qt for a matching colour
 * scheme and emits themeChanged. What the system scheme can tell depends on the Qt version, so
 * older versions infer it from the palette.
 */
#include "gui/themes/thememanager.h"

#include "gui/themes/themerepository.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

ThemeColorScheme systemColorScheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return ThemeColorScheme::Dark;
    case Qt::ColorScheme::Light:
        return ThemeColorScheme::Light;
    default:
        return ThemeColorScheme::Unknown;
    }
#else
    return ThemeColorScheme::Unknown;
#endif
}

// Text lighter than its background means dark: a window lightness of 40 under text of 230 returns
// true. The Base and Text pair is tried only if the first says light, and equal values count as
// light.
bool paletteLooksDark(const QPalette &palette)
{
    const auto lightness
            = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role).lightness(); };
    if (lightness(QPalette::Window) < lightness(QPalette::WindowText))
        return true;
    return lightness(QPalette::Base) < lightness(QPalette::Text);
}

bool systemIsDark()
{
    switch (systemColorScheme()) {
    case ThemeColorScheme::Dark:
        return true;
    case ThemeColorScheme::Light:
        return false;
    case ThemeColorScheme::Unknown:
        break;
    }
    return paletteLooksDark(QGuiApplication::palette());
}

// The dark flag does not alter the chosen id; themeForId uses it to pick the fallback. A forced
// theme says nothing of its own variant here, so the system state stands in for it.
ThemeChoice chooseTheme(const ThemeSelection &selection, bool systemDark)
{
    switch (selection.mode) {
    case ThemeMode::Light:
        return { selection.lightThemeId, false };
    case ThemeMode::Dark:
        return { selection.darkThemeId, true };
    case ThemeMode::ForcedTheme:
        return { selection.fixedThemeId, systemDark };
    case ThemeMode::FollowSystem:
        break;
    }
    return { systemDark ? selection.darkThemeId : selection.lightThemeId, systemDark };
}

// Only a forced theme depends on the variant of the theme that was built. Following the system
// gives Unknown, which asks Qt for no scheme of its own.
ThemeColorScheme colorSchemeForMode(ThemeMode mode, ThemeVariant builtVariant)
{
    switch (mode) {
    case ThemeMode::Light:
        return ThemeColorScheme::Light;
    case ThemeMode::Dark:
        return ThemeColorScheme::Dark;
    case ThemeMode::ForcedTheme:
        return builtVariant == ThemeVariant::Dark ? ThemeColorScheme::Dark : ThemeColorScheme::Light;
    case ThemeMode::FollowSystem:
        break;
    }
    return ThemeColorScheme::Unknown;
}

ThemeManager &ThemeManager::instance()
{
    static ThemeManager manager;
    return manager;
}

ThemeManager::ThemeManager()
{
    registerThemeMetaType();
}

void ThemeManager::initialize(AppearanceConfiguration *configuration, ThemeRepository *repository)
{
    m_configuration = configuration;
    m_repository = repository;
}

// Shows a theme without touching the selection or the requested colour scheme, so the next
// resolveTheme replaces it.
void ThemeManager::setTheme(const Theme &theme)
{
    m_currentTheme = theme;
    emit themeChanged();
}

void ThemeManager::applyThemeJson(const QJsonObject &json)
{
    setTheme(themeFromJson(json));
}

void ThemeManager::resolveTheme()
{
    if (!m_configuration)
        return;
    const ThemeSelection selection = m_configuration->selection();
    const ThemeChoice choice = chooseTheme(selection, systemIsDark());
    // Built before the scheme is requested, because a forced theme's variant is known only from
    // its contents.
    Theme theme = themeForId(choice.id, choice.dark);
    requestColorScheme(colorSchemeForMode(selection.mode, theme.meta.variant));
    m_currentTheme = std::move(theme);
    emit themeChanged();
}

// An unknown id and one whose JSON comes back empty are treated alike: the built-in dark or light
// theme is tried next, and a default Theme is the last resort, so the caller gets a theme even
// without a repository.
Theme ThemeManager::themeForId(const QString &id, bool dark) const
{
    if (m_repository && m_repository->contains(id)) {
        const QJsonObject json = m_repository->themeJson(id);
        if (!json.isEmpty())
            return themeFromJson(json);
    }
    const QString fallback = dark ? QStringLiteral("builtin/dark") : QStringLiteral("builtin/light");
    if (m_repository && m_repository->contains(fallback)) {
        const QJsonObject json = m_repository->themeJson(fallback);
        if (!json.isEmpty())
            return themeFromJson(json);
    }
    return Theme();
}

void ThemeManager::requestColorScheme(ThemeColorScheme scheme)
{
    // Recorded on all Qt versions; only from 6.8 on is it also passed to the style hints, whose
    // setter does not exist before.
    m_requestedColorScheme = scheme;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const Qt::ColorScheme qtScheme = scheme == ThemeColorScheme::Dark ? Qt::ColorScheme::Dark
            : scheme == ThemeColorScheme::Light                       ? Qt::ColorScheme::Light
                                                                      : Qt::ColorScheme::Unknown;
    QGuiApplication::styleHints()->setColorScheme(qtScheme);
#endif
}

// From Qt 6.5 on the style hints' signal is passed straight on. Before that the event filter calls
// check(), which compares with the m_dark taken here.
SystemColorSchemeWatcher::SystemColorSchemeWatcher(QObject *parent)
    : QObject(parent)
    , m_dark(systemIsDark())
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            &SystemColorSchemeWatcher::colorSchemeChanged);
#else
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
#endif
}

bool SystemColorSchemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The application object receives ApplicationPaletteChange once per
    // change; ThemeChange goes to every window, and check() only signals when
    // the inferred scheme really changed.
    if ((event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        || event->type() == QEvent::ThemeChange)
        check();
    // The event is only observed and still goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void SystemColorSchemeWatcher::check()
{
    const bool dark = systemIsDark();
    if (dark == m_dark)
        return;
    // Stored before the signal, so a check made while listeners react sees no further change.
    m_dark = dark;
    emit colorSchemeChanged();
}

// Meant to run once, as each call adds another watcher and more connections. The manager must be
// initialised before resolveTheme, which returns at once without a configuration.
void startThemeManager(AppearanceConfiguration *configuration, ThemeRepository *repository)
{
    ThemeManager &manager = ThemeManager::instance();
    manager.initialize(configuration, repository);
    // Owned by the configuration, which lives as long as the application.
    auto *watcher = new SystemColorSchemeWatcher(configuration);
    QObject::connect(watcher, &SystemColorSchemeWatcher::colorSchemeChanged, &manager, &ThemeManager::resolveTheme);
    QObject::connect(configuration, &AppearanceConfiguration::selectionChanged, &manager, &ThemeManager::resolveTheme);
    manager.resolveTheme();
}
