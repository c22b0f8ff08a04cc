#pragma once

// Makes the shared dialogs' own resources reachable: resources/shared_gui.qrc
// (the shortcut editor's buttons, the release notes of the what's-new page)
// and, in the viewer, its about and help pages. The library they are
// compiled into is static, so nothing registers them by itself. Safe to call
// more than once.
void initSharedGuiResources();
