// Marking a file read-only and writable again, as a user would with the
// file's properties (Windows) or chmod (elsewhere).
#include "host_libc.h"

#ifdef _WIN32

extern "C" {
// msvcrt's permission flags: only the owner's read and write bits exist.
enum {
    HOST_S_IWRITE = 0x0080,
    HOST_S_IREAD = 0x0100
};
int __cdecl _chmod(const char *path, int mode);
}

int host_set_read_only(const char *path, int read_only)
{
    return _chmod(path, read_only ? HOST_S_IREAD : HOST_S_IREAD | HOST_S_IWRITE) == 0 ? 0 : -1;
}

#else

#include <sys/stat.h>

int host_set_read_only(const char *path, int read_only)
{
    return chmod(path, read_only ? 0444 : 0644) == 0 ? 0 : -1;
}

#endif
