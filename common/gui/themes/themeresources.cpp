#include "gui/themes/themeresources.h"

#include <QtGlobal>

static void initThemesResource()
{
    Q_INIT_RESOURCE(themes);
}

void initThemeResources()
{
    static const bool done = [] {
        initThemesResource();
        return true;
    }();
    Q_UNUSED(done);
}
