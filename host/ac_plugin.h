// What a plug-in library exports: the four entry points the host resolves
// by name after loading it.  `library` is the host's handle of the loaded
// library; a plug-in need not read it.
#pragma once

#include "ac_platform.h"

typedef int (*ac_plugin_init_fn)(void *library);
typedef int (*ac_plugin_exit_fn)(void *library);
typedef const char *(*ac_plugin_text_fn)(void);

extern "C" {
AC_PLUGIN_EXPORT int AC3DPluginInit(void *library);
AC_PLUGIN_EXPORT int AC3DPluginExit(void *library);
AC_PLUGIN_EXPORT const char *AC3DPluginAbout(void);
AC_PLUGIN_EXPORT const char *AC3DPluginInfo(void);
}
