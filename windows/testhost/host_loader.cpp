// Loading the plug-in and looking into the loaded image.
#include "host_libc.h"

#ifdef _WIN32

extern "C" {
__declspec(dllimport) void *__stdcall LoadLibraryA(const char *name);
__declspec(dllimport) void *__stdcall GetProcAddress(void *module, const char *name);
__declspec(dllimport) int __stdcall FreeLibrary(void *module);
__declspec(dllimport) void *__stdcall GetModuleHandleA(const char *name);
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
int __cdecl _mkdir(const char *path);
}

int host_make_directory(const char *path)
{
    if (_mkdir(path) == 0)
        return 0;
    FILE *probe = fopen(path, "rb");  // a directory does not open as a file
    if (probe) {
        fclose(probe);
        return -1;
    }
    return 0;
}

void *host_load_library(const char *path)
{
    return LoadLibraryA(path);
}
void *host_find_symbol(void *library, const char *name)
{
    return GetProcAddress(library, name);
}
int host_free_library(void *library)
{
    return FreeLibrary(library) != 0;
}

const char *host_loader_error(void)
{
    static char text[48];
    snprintf(text, sizeof text, "Windows error %lu", GetLastError());
    return text;
}

// A module handle is the address of its image; the PE header gives the
// image's size (SizeOfImage at offset 0x50 of the optional header).
int host_address_in_library(void *library, const void *address)
{
    const unsigned char *base = (const unsigned char *)library;
    uint32_t pe_offset;
    memcpy(&pe_offset, base + 0x3c, 4);
    uint32_t image_size;
    memcpy(&image_size, base + pe_offset + 24 + 0x38, 4);
    const unsigned char *at = (const unsigned char *)address;
    return at >= base && at < base + image_size;
}

// lld's thunk for an imported function is an indirect jump through the
// import slot, FF 25 and 32 bits: on 32-bit x86 the slot's address, on x64
// its distance from the end of the 6-byte instruction.  The slot holds the
// bound address.
const void *host_follow_import_thunk(const void *address)
{
    const unsigned char *code = (const unsigned char *)address;
    if (code[0] != 0xff || code[1] != 0x25)
        return address;
    const void *const *slot;
#ifdef _WIN64
    int32_t distance;
    memcpy(&distance, code + 2, sizeof distance);
    slot = (const void *const *)(code + 6 + distance);
#else
    memcpy(&slot, code + 2, sizeof slot);
#endif
    return *slot;
}

void *host_own_export(const char *name)
{
    return GetProcAddress(GetModuleHandleA(0), name);
}

#else

#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>

int host_make_directory(const char *path)
{
    if (mkdir(path, 0777) == 0 || errno == EEXIST)
        return 0;
    return -1;
}

void *host_load_library(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
void *host_find_symbol(void *library, const char *name)
{
    return dlsym(library, name);
}
int host_free_library(void *library)
{
    return dlclose(library) == 0;
}
const char *host_loader_error(void)
{
    const char *text = dlerror();
    return text ? text : "unknown error";
}
int host_address_in_library(void *, const void *)
{
    return 1;
}
const void *host_follow_import_thunk(const void *address)
{
    return address;
}
void *host_own_export(const char *name)
{
    return dlsym(RTLD_DEFAULT, name);
}

#endif
