#pragma once

#include <QObject>
#include <QString>

// The user's choice of theme, kept in the group "Appearance" of the program's
// settings file. Every read and write opens the file anew; nothing is held
// open. Main thread only.

enum class ThemeMode : int { FollowSystem = 0, Light = 1, Dark = 2, ForcedTheme = 3 };

struct ThemeSelection
{
    ThemeMode mode = ThemeMode::FollowSystem;
    QString lightThemeId;
    QString darkThemeId;
    QString fixedThemeId;
};

class AppearanceConfiguration : public QObject
{
    Q_OBJECT

public:
    // Sets the defaults and loads the file (reading only).
    explicit AppearanceConfiguration(QString settingsFilePath, QObject *parent = nullptr);

    // Reads the four keys; unknown mode text reads as FollowSystem.
    void load();
    ThemeSelection selection() const;

    // Each stores, writes its own key and signals only when the value changed.
    void setMode(ThemeMode mode);
    void setLightThemeId(const QString &id);
    void setDarkThemeId(const QString &id);
    void setFixedThemeId(const QString &id);

    // Writes one string into the group "Appearance" and closes the file, so
    // the value is on disk when the call returns. Failures are not detected.
    void writeValue(const QString &key, const QString &value);

    const QString &settingsFilePath() const { return m_settingsFilePath; }

signals:
    void selectionChanged();

private:
    void setId(QString &field, const char *key, const QString &id);

    QString m_settingsFilePath;
    ThemeMode m_mode = ThemeMode::FollowSystem;
    QString m_lightThemeId = QStringLiteral("builtin/light");
    QString m_darkThemeId = QStringLiteral("builtin/dark");
    QString m_fixedThemeId = QStringLiteral("builtin/classic");
};

// "FollowSystem", "Light", "Dark", "ForcedTheme" (FollowSystem for any other value).
QString themeModeName(ThemeMode mode);
