#pragma once

#include "gui/themes/thememeta.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>

// Every theme file a windowed program can use: the built-in themes compiled
// into its resources and the user themes kept as JSON files in its data
// folder. Reads only the "meta" block of a file; the rest is opaque here.
// Main thread only; no signals, nothing watches the folders.

struct ThemeEntry
{
    QString id;
    QString path; // absolute file path, or a resource path for a built-in
    ThemeMeta meta; // meta.id always equals id
};

struct ThemeListItem
{
    QString id;
    QString displayName;
    ThemeVariant variant = ThemeVariant::Dark;
    bool builtin = false;
};

class ThemeRepository
{
    Q_DECLARE_TR_FUNCTIONS(ThemeRepository)

public:
    // builtinDir is normally ":/themes", userDir the local data folder +
    // "/themes/user" (defaultUserThemesFolderPath), targetApp "TessaryLibrary"
    // or "Tessary".
    ThemeRepository(QString builtinDir, QString userDir, QString targetApp);

    // Rebuild the lists from disk. Files that cannot be read, do not parse or
    // hold an empty object are skipped silently, and so are built-in files
    // whose "targetApp" names another program.
    void loadBuiltinThemes();
    void loadUserThemes();

    // Built-ins in built-in order, then user themes in folder order.
    QList<ThemeListItem> availableThemes() const;
    bool contains(const QString &id) const;
    // Reads the theme's file; an empty object for an unknown id.
    QJsonObject themeJson(const QString &id) const;

    // Writes the theme as a user theme (colours upper-cased, keys sorted,
    // four-space indent), reloads the user list and returns the id. A theme
    // without a user id of its own becomes a new user theme; built-in themes
    // are never changed. A write failure is not reported: the id is then not
    // among the reloaded themes.
    QString saveUserTheme(QJsonObject theme);
    // Copies a theme file into the user themes under a new id; empty and a
    // message in *error when the file is unreadable or for another program.
    QString importTheme(const QString &filePath, QString *error = nullptr);

    const QList<ThemeEntry> &userThemes() const { return m_userThemes; }
    const QList<ThemeEntry> &builtinThemes() const { return m_builtinThemes; }

    const QString &builtinDir() const { return m_builtinDir; }
    const QString &userDir() const { return m_userDir; }
    const QString &targetApp() const { return m_targetApp; }

private:
    QString m_builtinDir;
    QString m_userDir;
    QString m_targetApp;
    QList<ThemeEntry> m_builtinThemes;
    QList<ThemeEntry> m_userThemes;
};

// The local data folder + "/themes/user". Creates nothing.
QString defaultUserThemesFolderPath();

// "builtin_dark1.json" -> "dark1": a trailing ".json" and then a leading
// "builtin_" removed (case-sensitive).
QString themeNameFromFileName(const QString &fileName);
// "classic" 0, "light" 1, "dark" 2, anything else 3.
int builtinThemeRank(const QString &name);
// Rank first, then the names in UTF-16 code-unit order.
bool builtinThemeLessThan(const QString &fileNameA, const QString &fileNameB);
// The file's top-level object; empty when it cannot be read or parsed, or
// holds an array. Touches the disk.
QJsonObject readJsonObjectFromFile(const QString &path);
// The "meta" block; "variant" reads as Light only when exactly "light".
ThemeMeta readThemeMeta(const QJsonObject &theme);
// "#" and exactly 3, 6 or 8 hexadecimal digits.
bool isColorString(const QString &text);
// A deep copy with every colour string (at any depth, arrays too) upper-cased.
QJsonObject normalizeThemeJson(const QJsonObject &theme);
