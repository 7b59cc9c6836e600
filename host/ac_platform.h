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
// MSVC never exports or imports run-time type information: each module
// carries its own descriptors of the classes it uses, and the runtime
// matches them by their decorated names.  So a host class needs no mark.
#define AC_HOST_CLASS
#else
#define AC_HOST_API      __attribute__((visibility("default")))
#define AC_PLUGIN_EXPORT __attribute__((visibility("default")))
// A host class's type information is defined once, by the host, beside its
// key function (the first virtual member defined out of line); the plug-in
// refers to it from its own classes' type information, and that reference,
// too, has to be left to the loader.
#define AC_HOST_CLASS    __attribute__((visibility("default")))
#endif
