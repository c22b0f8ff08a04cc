/*
 * Keeps the theme mode and three theme ids in memory as a copy of the settings file. Loading fills
 * the copy and signals nothing. A setter compares with the copy, changes it, writes its key and
 * signals last, so a listener that calls selection() already gets the new value.
 */
#include "gui/themes/appearanceconfiguration.h"

#include <QSettings>

namespace {

const QString group = QStringLiteral("Appearance");

} // namespace

AppearanceConfiguration::AppearanceConfiguration(QString settingsFilePath, QObject *parent)
    : QObject(parent)
    , m_settingsFilePath(std::move(settingsFilePath))
{
    load();
}

void AppearanceConfiguration::load()
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    settings.beginGroup(group);
    const QString mode = settings.value(QStringLiteral("ThemeMode"), QStringLiteral("FollowSystem")).toString();
    // The comparison is exact, case included: "light" falls through to FollowSystem, just as a
    // missing key does.
    if (mode == QLatin1String("Light"))
        m_mode = ThemeMode::Light;
    else if (mode == QLatin1String("Dark"))
        m_mode = ThemeMode::Dark;
    else if (mode == QLatin1String("ForcedTheme"))
        m_mode = ThemeMode::ForcedTheme;
    else
        m_mode = ThemeMode::FollowSystem;
    // Each id falls back on the value already held: "builtin/light" here on the first load, the
    // current id on a later one. The mode has no such memory and falls back on FollowSystem.
    m_lightThemeId = settings.value(QStringLiteral("LightThemeId"), m_lightThemeId).toString();
    m_darkThemeId = settings.value(QStringLiteral("DarkThemeId"), m_darkThemeId).toString();
    m_fixedThemeId = settings.value(QStringLiteral("FixedThemeId"), m_fixedThemeId).toString();
    settings.endGroup();
}

ThemeSelection AppearanceConfiguration::selection() const
{
    return { m_mode, m_lightThemeId, m_darkThemeId, m_fixedThemeId };
}

void AppearanceConfiguration::setMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    writeValue(QStringLiteral("ThemeMode"), themeModeName(mode));
    emit selectionChanged();
}

void AppearanceConfiguration::setLightThemeId(const QString &id)
{
    setId(m_lightThemeId, "LightThemeId", id);
}

void AppearanceConfiguration::setDarkThemeId(const QString &id)
{
    setId(m_darkThemeId, "DarkThemeId", id);
}

void AppearanceConfiguration::setFixedThemeId(const QString &id)
{
    setId(m_fixedThemeId, "FixedThemeId", id);
}

void AppearanceConfiguration::setId(QString &field, const char *key, const QString &id)
{
    if (id == field)
        return;
    field = id;
    writeValue(QLatin1String(key), id);
    emit selectionChanged();
}

void AppearanceConfiguration::writeValue(const QString &key, const QString &value)
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

QString themeModeName(ThemeMode mode)
{
    // There is no default label, so a compiler can warn when a new mode is left out. The texts
    // have to match those compared in load(), or a stored mode would not be read back.
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("Light");
    case ThemeMode::Dark:
        return QStringLiteral("Dark");
    case ThemeMode::ForcedTheme:
        return QStringLiteral("ForcedTheme");
    case ThemeMode::FollowSystem:
        break;
    }
    return QStringLiteral("FollowSystem");
}
