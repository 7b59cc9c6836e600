// Why a write failed, beyond the system's reason: one rule for every
// writer of the stand-in and the tool, so that the same failure reads the
// same whichever command met it.
#include "standin/standin.h"

#include "export/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string folder_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string write_failure_hint(const std::string &path, int error)
{
    struct stat target;
    const bool exists = lstat(path.c_str(), &target) == 0;
    const std::string folder = "'" + printable(folder_of(path)) + "'";
    if (error == EACCES) {
        char link[4096];
        if (replace_file_refused_link(path.c_str(), link, sizeof link))
            return "'" + printable(link)
                   + "' is a link another user made in a sticky folder that everyone may write to, which "
                     "is followed only when it is yours or the folder owner's: remove the link, or write "
                     "elsewhere";
    }
    struct stat info;
    if (error == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
        return "no program is reading the pipe: start the reader first";
    switch (error) {
        case EISDIR:
            return "a folder has that name: give the name of a file, e.g. with -o";
        case ENOENT:
        case ENOTDIR:
            // A link whose target is gone leads nowhere the file can be made.
            if (exists && S_ISLNK(target.st_mode) && stat(path.c_str(), &info) != 0)
                return "it is a link to a file that does not exist, in a folder that does not: remove the "
                       "link or choose another name";
            return "the folder " + folder + " does not exist: create it or choose another";
        case EACCES:
        case EPERM:
            if (exists && !S_ISDIR(target.st_mode) && access(path.c_str(), W_OK) != 0
                && access(folder_of(path).c_str(), W_OK) == 0)
                return "the file is read-only: make it writable or choose another name";
            return "you may not create files in the folder " + folder + ": choose a folder of your own";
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
