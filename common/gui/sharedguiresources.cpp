#include "gui/sharedguiresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function, which it may not do inside a
// namespace.
static void initSharedGuiQrc()
{
    Q_INIT_RESOURCE(shared_gui);
#if defined(TESSARY_GUI_VIEWER)
    Q_INIT_RESOURCE(viewer_files);
#endif
}

void initSharedGuiResources()
{
    static const bool done = [] {
        initSharedGuiQrc();
        return true;
    }();
    Q_UNUSED(done);
}
