#pragma once

#include "gui/themes/thememeta.h"

#include <QJsonObject>
#include <QMetaType>

// The viewer's resolved theme, as far as the shared theme manager reads it:
// the file's meta block and the object itself. The viewer's sections and
// their builder join this record with the viewer.
struct Theme
{
    ThemeMeta meta;
    QJsonObject sourceJson;
};

Q_DECLARE_METATYPE(Theme)

// The record of a viewer theme file's object: meta read, sourceJson the
// object itself.
Theme themeFromJson(const QJsonObject &json);
