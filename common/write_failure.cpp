// Why a write failed, beyond the system's reason (write_failure.h).
#include "write_failure.h"

#include "printable.h"
#include "replace_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder part of `path` ("." for a bare name, "/" for one at the
// root), in memory the caller frees; null when there is no memory.
static char *folder_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (!slash)
        return strdup(".");
    const size_t length = slash == path ? 1 : (size_t)(slash - path);
    char *folder = (char *)malloc(length + 1);
    if (folder) {
        memcpy(folder, path, length);
        folder[length] = '\0';
    }
    return folder;
}

// `text` into `hint`, with `name` quoted printable where it holds "%s".
static size_t put(char *hint, const char *text, const char *name)
{
    char shown[PRINTABLE_ROOM(300)];
    printable_text(name ? name : "", name ? strlen(name) : 0, 300, shown, sizeof shown);
    const int written = snprintf(hint, WRITE_FAILURE_HINT_MAX, text, shown);
    return written < 0 ? 0 : (size_t)written;
}

// The hint for a folder that is known (write_failure_hint below).
static size_t hint_in(const char *path, int error, const char *folder, char *hint)
{
    struct stat target;
    const bool exists = lstat(path, &target) == 0;
    if (error == EACCES) {
        char link[4096];
        if (replace_file_refused_link(path, link, sizeof link))
            return put(hint,
                       "'%s' is a link another user made in a sticky folder that everyone may write to, which "
                       "is followed only when it is yours or the folder owner's: remove the link, or write "
                       "elsewhere",
                       link);
    }
    struct stat info;
    if (error == ENXIO && stat(path, &info) == 0 && S_ISFIFO(info.st_mode))
        return put(hint, "no program is reading the pipe: start the reader first", nullptr);
    switch (error) {
        case EISDIR:
            return put(hint, "a folder has that name: give the name of a file, e.g. with -o", nullptr);
        case ENOENT:
        case ENOTDIR:
            // A link whose target is gone leads nowhere the file can be made.
            if (exists && S_ISLNK(target.st_mode) && stat(path, &info) != 0)
                return put(hint,
                           "it is a link to a file that does not exist, in a folder that does not: remove the "
                           "link or choose another name",
                           nullptr);
            return put(hint, "the folder '%s' does not exist: create it or choose another", folder);
        case EACCES:
        case EPERM:
            if (exists && !S_ISDIR(target.st_mode) && access(path, W_OK) != 0 && access(folder, W_OK) == 0)
                return put(hint, "the file is read-only: make it writable or choose another name", nullptr);
            return put(hint, "you may not create files in the folder '%s': choose a folder of your own", folder);
        case EROFS:
            return put(hint, "that file system is mounted read-only: choose a folder elsewhere", nullptr);
        case ENOSPC:
        case EDQUOT:
            // A device (/dev/full) reports it as its own answer; a disk needs room.
            if (exists && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode))
                return 0;
            return put(hint, "free some space there, or choose a folder on another disk", nullptr);
        case ENAMETOOLONG:
            return put(hint, "choose a shorter name", nullptr);
        default:
            return 0;
    }
}

size_t write_failure_hint(const char *path, int error, char *hint)
{
    hint[0] = '\0';
    char *folder = folder_of(path);
    const size_t length = folder ? hint_in(path, error, folder, hint) : 0;
    free(folder);
    return length;
}
