#include "gui/themes/viewertheme.h"

#include "gui/themes/themerepository.h"

Theme themeFromJson(const QJsonObject &json)
{
    Theme theme;
    theme.meta = readThemeMeta(json);
    theme.sourceJson = json;
    return theme;
}
