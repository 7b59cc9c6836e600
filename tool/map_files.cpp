#include "map_files.h"

#include "export/output_name.h"
#include "standin/standin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The object's name with the file part of the chosen name, joined to its
// folder by the host's own file-name functions, as the exporter joins them.
std::string join(const std::string &object_name, const std::string &chosen)
{
    char directory[NAME_PART_MAX] = {};
    char file[NAME_PART_MAX] = {};
    ac_filename_get_path(chosen.c_str(), directory);
    ac_filename_get_file(chosen.c_str(), file);
    std::string safe = object_name;
    make_file_name_safe(safe.data(), safe.size());
    const std::string combined = safe + "_" + file;
    std::vector<char> joined(std::strlen(directory) + combined.size() + 2);
    ac_filename_concat_path_file(directory, combined.c_str(), joined.data());
    return joined.data();
}

}  // namespace

bool map_file_names(const std::vector<ac_object *> &objects, bool per_object_names, const std::string &chosen,
                    std::vector<std::string> *names, std::string *error)
{
    names->clear();
    if (!per_object_names) {
        names->assign(objects.size(), chosen);
        return true;
    }
    if (chosen.size() >= NAME_PART_MAX) {
        *error = "the file name '" + chosen + "' is too long to put object names before (at most "
                 + std::to_string(NAME_PART_MAX - 1) + " characters)";
        return false;
    }
    std::set<std::string> taken;
    for (ac_object *object : objects) {
        const char *own = ac_object_get_name(object);
        const std::string base = own ? own : "object";
        std::string name = join(base, chosen);
        for (int k = 2; taken.count(name); ++k)
            name = join(base + "-" + std::to_string(k), chosen);
        taken.insert(name);
        names->push_back(name);
    }
    return true;
}

bool write_map_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    auto fail = [&](const char *step) {
        *error = "cannot write '" + path + "': " + step + ": " + std::strerror(errno);
        return false;
    };
    struct stat existing;
    const bool exists = stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        *error = "cannot write '" + path + "': something other than a file has that name";
        return false;
    }
    if (exists && access(path.c_str(), W_OK) != 0)
        return fail("it may not be replaced");

    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail("cannot create a file beside it");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            close(fd);
            unlink(temp.c_str());
            errno = saved ? saved : ENOSPC;
            return fail("writing failed");
        }
        done += size_t(n);
    }
    // mkstemp makes the file private; a map takes the bits of the one it
    // replaces, or those a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? existing.st_mode & 07777 : 0666 & ~mask);
    if (close(fd) != 0) {
        const int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return fail("writing failed");
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return fail("cannot put the new file in place");
    }
    return true;
}
