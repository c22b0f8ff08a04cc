#pragma once

#include <QString>

// Shared by every program that reads theme files: the "meta" block of a theme.

enum class ThemeVariant : int { Light = 0, Dark = 1 };

struct ThemeMeta
{
    QString id; // "builtin/" + name or "user/" + UUID
    QString displayName;
    ThemeVariant variant = ThemeVariant::Light;
    QString targetApp; // the program the file was made for
    QString version;
};
