#include "run_outputs.h"

#include "standin/standin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

enum {
    LINK_HOPS_MAX = 40,  // the kernel's own limit on links followed in one name
};

// Where `path` leads when it does not exist: a dangling link's last
// component is followed to the name the file would be created under, the
// rest made absolute and normal (std::filesystem resolves the links of the
// part that exists).
std::string eventual_name(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path name = fs::absolute(path, ignored);
    for (int hop = 0; hop < LINK_HOPS_MAX; ++hop) {
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        const fs::path link = fs::read_symlink(name, ignored);
        if (ignored)
            break;
        name = link.is_absolute() ? link : name.parent_path() / link;
    }
    const fs::path normal = fs::weakly_canonical(name, ignored);
    return (ignored ? name.lexically_normal() : normal).string();
}

// What makes a file itself: its device and inode when it exists, else
// the name it would be created under.
std::string file_identity(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return "name " + eventual_name(path);
}

}  // namespace

bool same_file(const std::string &a, const std::string &b)
{
    return file_identity(a) == file_identity(b);
}

bool outputs_are_separate(const char *command, const std::string &model,
                          const std::vector<run_output> &outputs)
{
    const std::string model_identity = file_identity(model);
    // Each identity once, with the first output that has it: one look at
    // each file however many maps a model gives.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const run_output &output = outputs[i];
        const std::string identity = file_identity(output.path);
        if (identity == model_identity && !output.may_be_the_model) {
            std::fprintf(stderr,
                         "%s: not writing anything: %s '%s' is the model '%s' itself, which it would "
                         "replace; choose another name for it\n",
                         command, output.what.c_str(), printable(output.path).c_str(),
                         printable(model).c_str());
            return false;
        }
        if (!output.against_others)
            continue;
        const auto [earlier, added] = seen.emplace(identity, i);
        if (added)
            continue;
        const run_output &first = outputs[earlier->second];
        std::fprintf(stderr,
                     "%s: not writing anything: %s '%s' and %s '%s' are the same file, so one would "
                     "replace the other; give them different names\n",
                     command, first.what.c_str(), printable(first.path).c_str(), output.what.c_str(),
                     printable(output.path).c_str());
        return false;
    }
    return true;
}
