/*
 * Explains a failed write from its errno and a fresh look at the path, or returns an empty string.
 */
#include "standin.h"

#include "export/replace_file.h"

#include <sys/stat.h>

#include <cerrno>

std::string write_failure_hint(const std::string &path, int error)
{
    if (error == EACCES) {
        char link[4096];
        if (replace_file_refused_link(path.c_str(), link, sizeof link))
            return "'" + std::string(link)
                   + "' is a link another user made in a sticky folder that everyone may write to, which "
                     "is followed only when it is yours or the folder owner's: remove the link, or write "
                     "elsewhere";
    }
    struct stat info;
    // A nonblocking open for writing gives ENXIO on a FIFO without a reader, but other file types
    // can give it too.
    if (error == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
        return "no program is reading the pipe: start the reader first";
    return "";
}
