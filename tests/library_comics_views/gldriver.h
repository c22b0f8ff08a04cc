#pragma once

#include <dlfcn.h>

// Mesa unloads its driver at exit, and LeakSanitizer can then name neither
// the driver nor its one-time allocations: keeping it loaded lets the
// suppression file name it. Called before the first flow is shown.
inline void keepGlDriverLoaded()
{
    for (const char *library : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}
