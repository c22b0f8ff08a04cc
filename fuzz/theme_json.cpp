// The theme file reader, on a theme file a user imports: parsed as the
// repository parses files, read into parameters and built into a theme (which
// writes the recoloured icons under the temporary data folder).
#include "fuzzsupport.h"

#include "gui/themes/themeid.h"
#include "gui/themes/themereader.h"
#include "gui/themes/themerepository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(TessaryFuzz::bytes(data, size), &error);
    if (!document.isObject())
        return 0;
    const QJsonObject json = document.object();

    const ThemeMeta meta = readThemeMeta(json);
    const QString id = usableThemeId(meta.id);
    TESSARY_FUZZ_CHECK(id.isEmpty() ? meta.id.isEmpty() : isAcceptedThemeId(id));
    const QJsonObject normalized = normalizeThemeJson(json);
    TESSARY_FUZZ_CHECK(normalized.keys() == json.keys());

    const ThemeParams params = themeParamsFromJson(json);
    (void)params;
    const Theme theme = themeFromJson(json);
    TESSARY_FUZZ_CHECK(theme.sourceJson == json);
    return 0;
}
