#pragma once

#include "gui/themes/theme.h"
#include "gui/themes/themeparams.h"

#include <QJsonObject>

// Reads a library theme JSON object into ThemeParams. Never fails: whatever the
// object lacks, or holds in the wrong form, keeps the starting value.
ThemeParams themeParamsFromJson(const QJsonObject &json);

// Reads the object and builds the Theme from it (writing the theme's
// recoloured icons); the record's sourceJson is the object itself.
Theme themeFromJson(const QJsonObject &json);
