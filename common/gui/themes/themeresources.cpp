#include "gui/themes/themeresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initImagesResource()
{
    Q_INIT_RESOURCE(theme_images);
}

#if defined(TESSARY_GUI_LIBRARY)
static void initBuiltinThemesResource()
{
    Q_INIT_RESOURCE(themes);
}
#elif defined(TESSARY_GUI_VIEWER)
static void initBuiltinThemesResource()
{
    Q_INIT_RESOURCE(viewer_themes);
}
#endif

void initThemeResources()
{
    static const bool done = [] {
        initImagesResource();
        initBuiltinThemesResource();
        return true;
    }();
    Q_UNUSED(done);
}
