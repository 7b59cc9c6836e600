// The DLL entry point the loader calls on load and unload.
//
// Loading brings up the only run-time support a module built on this layer
// has, its static initialisers; unloading has nothing to tear down, since
// no module built on it registers destructors (a static object with one
// would leave atexit unresolved at link time).
#include "static_init.h"

enum {
    DLL_PROCESS_DETACH = 0,
    DLL_PROCESS_ATTACH = 1
};

extern "C" int __stdcall _DllMainCRTStartup(void *, unsigned long reason, void *)
{
    if (reason == DLL_PROCESS_ATTACH)
        run_static_initialisers();
    return 1;
}
