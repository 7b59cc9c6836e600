// Splitting and joining file names the way the host does: '/' separates on
// every platform, and '\' too on Windows, where a leading drive ("C:") is
// part of the directory.
//
// Plain C string code, so that the Windows test host, built on the minimal
// runtime in windows/crt, compiles this same file: the two hosts split and
// join names alike by construction.
#include "host/ac_host.h"

#include <string.h>

namespace {

#if defined(_WIN32)
const char SEPARATOR = '\\';
#else
const char SEPARATOR = '/';
#endif

bool is_separator(char c)
{
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Length of a leading drive such as "C:" (Windows only), else 0.
size_t drive_length(const char *name)
{
#if defined(_WIN32)
    const char c = name[0];
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':')
        return 2;
#else
    (void)name;
#endif
    return 0;
}

// Copies `length` bytes of `from` and a terminator into a part buffer.  A
// part too long for the buffer the interface promises is cut to fit: for
// names of fewer than AC_FILENAME_PART_MAX characters it never is.
void put_part(char *to, const char *from, size_t length)
{
    if (length > AC_FILENAME_PART_MAX - 1)
        length = AC_FILENAME_PART_MAX - 1;
    memmove(to, from, length);
    to[length] = '\0';
}

// Index just past the last separator, or past the drive when there is none.
size_t file_start(const char *name)
{
    size_t start = drive_length(name);
    for (size_t i = start; name[i]; ++i)
        if (is_separator(name[i]))
            start = i + 1;
    return start;
}

}  // namespace

extern "C" {

void ac_filename_get_path(const char *name, char *path)
{
    if (!path)
        return;
    if (!name) {
        path[0] = '\0';
        return;
    }
    const size_t drive = drive_length(name);
    size_t end = file_start(name);
    // Drop the separators before the file part, but keep the one that
    // stands for the root ("/x" lies in "/").
    while (end > drive + 1 && is_separator(name[end - 1]))
        --end;
    put_part(path, name, end);
}

void ac_filename_get_file(const char *name, char *file)
{
    if (!file)
        return;
    if (!name) {
        file[0] = '\0';
        return;
    }
    const size_t start = file_start(name);
    put_part(file, name + start, strlen(name + start));
}

void ac_filename_concat_path_file(const char *path, const char *file, char *result)
{
    if (!result)
        return;
    if (!path)
        path = "";
    if (!file)
        file = "";
    const size_t path_length = strlen(path);
    const size_t file_length = strlen(file);
    // No separator after an empty directory (the name stays relative), one
    // that ends in a separator already, or a bare drive.
    const bool add_separator = path_length > 0 && !is_separator(path[path_length - 1])
                               && path_length != drive_length(path) && file_length > 0
                               && !is_separator(file[0]);
    memmove(result, path, path_length);
    size_t at = path_length;
    if (add_separator)
        result[at++] = SEPARATOR;
    memmove(result + at, file, file_length);
    result[at + file_length] = '\0';
}

}  // extern "C"
