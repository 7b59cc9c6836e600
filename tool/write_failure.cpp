#include "write_failure.h"

#include "standin/standin.h"

#include "standin/standin.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The hint that fits the reason, or "" where the reason says it all (a
// device's own error, say).
std::string hint_for(const std::string &path, int error)
{
    const std::string cause = write_failure_hint(path, error);
    if (!cause.empty())
        return cause;
    struct stat target;
    const bool exists = lstat(path.c_str(), &target) == 0;
    const std::string folder = printable(folder_of(path));
    switch (error) {
        case EISDIR:
            return "a folder has that name: give the name of a file, e.g. with -o";
        case ENOENT:
        case ENOTDIR:
            return "the folder " + folder + " does not exist: create it or choose another";
        case EACCES:
        case EPERM:
            if (exists && !S_ISDIR(target.st_mode) && access(path.c_str(), W_OK) != 0)
                return "the file is read-only: make it writable or choose another name";
            return "you may not create files in " + folder + ": choose a folder of your own";
        case EROFS:
            return "that file system is mounted read-only: choose a folder elsewhere";
        case ENOSPC:
        case EDQUOT:
            // A device (/dev/full) reports it as its own answer; a disk needs room.
            if (exists && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode))
                return "";
            return "free some space there, or choose a folder on another disk";
        case ENAMETOOLONG:
            return "choose a shorter name";
        default:
            return "";
    }
}

}  // namespace

std::string write_failure_text(const std::string &what, const std::string &path, int error)
{
    const std::string hint = hint_for(path, error);
    return "cannot write " + what + "'" + path + "': " + std::strerror(error)
           + (hint.empty() ? "" : " (" + hint + ")");
}
