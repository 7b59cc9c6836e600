// How a declaration of the host interface is bound on each platform.
//
// The plug-in never defines a host symbol; it only refers to them, and the
// loader resolves those references against the host executable (Windows) or
// against the stand-in host already in the process (Linux).  The plug-in is
// built with hidden visibility, so every host declaration has to say
// explicitly that it names a symbol from outside: otherwise the linker would
// treat the reference as hidden and refuse to leave it to the loader.
#pragma once

#if defined(_WIN32)
#if defined(AC_HOST_BUILDING_HOST)
#define AC_HOST_API __declspec(dllexport)
#else
// Calls go through the import library's thunks; the undo entry's virtual
// table can then hold the host members' addresses as constants.
#define AC_HOST_API
#endif
#define AC_PLUGIN_EXPORT __declspec(dllexport)
#else
#define AC_HOST_API      __attribute__((visibility("default")))
#define AC_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
