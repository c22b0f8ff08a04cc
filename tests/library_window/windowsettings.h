/*
 * Builds the settings path anew for each call and opens a short-lived QSettings on it, so the file
 * is shared state between calls. Writing and clearing sync before returning, which puts the change
 * on disk for the next reader.
 */
#pragma once

// The library window's own settings file, written and cleared by the tests
// before a window reads it.

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

inline QString windowSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

inline void writeWindowSetting(const QString &key, const QVariant &value)
{
    QSettings settings(windowSettingsPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(key, value);
    settings.sync();
}

inline QVariant readWindowSetting(const QString &key)
{
    QSettings settings(windowSettingsPath(), QSettings::IniFormat);
    // The slash prefix names the same group that beginGroup opens when writing; a missing key
    // gives an invalid QVariant.
    return settings.value(QStringLiteral("libraryConfig/") + key);
}

inline void clearWindowSettings()
{
    QSettings settings(windowSettingsPath(), QSettings::IniFormat);
    settings.remove(QStringLiteral("libraryConfig"));
    settings.sync();
}
