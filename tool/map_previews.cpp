/*
 * Finds which maps a run has written and draws a preview picture for each. A snapshot of the
 * folder is taken before the run and compared with a second scan afterwards, since what tells the
 * new maps is a change in the files themselves. The list that comes out can then go to
 * write_map_previews, which chooses a picture name for each map and refuses one that would replace
 * a sculpt map.
 */
#include "map_previews.h"

#include "pictures/preview_picture.h"
#include "pictures/render_picture.h"
#include "sculpt/sculpt_image.h"
#include "standin/standin.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// For "prim.tga" both that name and "ball_prim.tga" match, but "ballprim.tga" does not. An
// unrelated "old_prim.tga" matches as well; comparing the snapshots leaves it out if it has not
// changed.
bool is_map_name(const std::string &name, const std::string &file)
{
    if (name == file)
        return true;
    const std::string tail = "_" + file;
    // An object with an empty name gives "_FILE" itself.
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

void scan(map_snapshot &snapshot)
{
    // A folder that cannot be opened leaves `seen` empty, so any map found there later counts as
    // new.
    DIR *dir = opendir(snapshot.folder.c_str());
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!is_map_name(name, snapshot.file))
            continue;
        struct stat info;
        // stat follows symbolic links, so a link to a regular file is kept; folders, devices and
        // files that have just vanished are passed over.
        if (stat((snapshot.folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // The two values cover both ways of writing: a file replaced by a rename has another
        // inode, and one rewritten in place has a later time, kept to the nanosecond so that quick
        // runs differ.
        snapshot.seen[name] = {static_cast<unsigned long long>(info.st_ino),
                               static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL
                                   + info.st_mtim.tv_nsec};
    }
    closedir(dir);
}

}  // namespace

std::string picture_name(const std::string &map)
{
    const size_t slash = map.find_last_of('/');
    // The last dot counts only if it lies in the file part and does not begin it: "out.d/ball"
    // becomes "out.d/ball.png", while "out/ball.TGA" becomes "out/ball.png". A map that is itself
    // a .png gets "-preview", or the picture would take its name.
    const size_t dot = map.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1))
        return map + ".png";
    std::string extension = map.substr(dot);
    for (char &c : extension)
        c = char(std::tolower((unsigned char)c));
    return map.substr(0, dot) + (extension == ".png" ? "-preview.png" : ".png");
}

bool picture_would_replace_map(const std::string &picture, const std::vector<std::string> &maps)
{
    std::error_code ignored;
    // Equal names are caught even when no file exists; equivalent() also catches links and other
    // spellings of one file, and gives false when it fails.
    for (const std::string &map : maps)
        if (picture == map || std::filesystem::equivalent(picture, map, ignored))
            return true;
    if (!std::filesystem::exists(picture, ignored))
        return false;
    sculpt_image image;
    std::string error;
    // The width tells an earlier preview from a map: an image as wide as the pictures drawn here
    // may be overwritten, and one of any other width is kept.
    return read_regular_sculpt_image(picture, &image, &error) && image.width != SCULPT_PICTURE_WIDTH;
}

std::string picture_over_map_text(const std::string &picture)
{
    return "not writing the picture '" + printable(picture)
           + "': a sculpt map is there, which it would replace (move that map away, or name the map "
             "otherwise)";
}

map_snapshot snapshot_maps(const std::string &chosen)
{
    map_snapshot snapshot;
    const size_t slash = chosen.find_last_of('/');
    // "prim.tga" scans "." but has an empty prefix, so names come back as "ball_prim.tga" without
    // "./"; "/prim.tga" scans "/" itself.
    snapshot.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : chosen.substr(0, slash);
    snapshot.prefix = slash == std::string::npos ? "" : chosen.substr(0, slash + 1);
    snapshot.file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    scan(snapshot);
    return snapshot;
}

std::vector<std::string> maps_written_since(const map_snapshot &before)
{
    // The copy carries over folder, prefix and file, so that both scans look for the same names;
    // only `seen` starts again.
    map_snapshot after = before;
    after.seen.clear();
    scan(after);
    std::vector<std::string> written;
    // Reports names that are new or whose inode or time has changed; a map deleted since the
    // snapshot is not mentioned.
    for (const auto &[name, identity] : after.seen) {
        const auto old = before.seen.find(name);
        if (old == before.seen.end() || old->second != identity)
            written.push_back(before.prefix + name);
    }
    return written;  // std::map keeps the names sorted
}

// The picture's name (see picture_name), unless a file of the run has that
// name: then with "-preview" before ".png", or "-preview-2", ... until the
// name is no map's.
std::string unique_picture_name(const std::string &map, const std::vector<std::string> &maps)
{
    const std::string plain = picture_name(map);
    auto taken = [&](const std::string &name) {
        for (const std::string &other : maps)
            if (other == name)
                return true;
        return false;
    };
    if (!taken(plain))
        return plain;
    // picture_name ends in ".png" whichever way it goes, so the last four characters can be cut
    // off unseen.
    const std::string stem = plain.substr(0, plain.size() - 4);
    // Ends without a limit, as `maps` is finite and each number gives a new name.
    for (int number = 1;; ++number) {
        const std::string name = stem + "-preview" + (number > 1 ? "-" + std::to_string(number) : "")
                                 + ".png";
        if (!taken(name))
            return name;
    }
}

// `types` runs parallel to `maps` and needs an entry for each. A map that fails is reported and
// passed over, and the result is true only if every picture was written.
bool write_map_previews(const std::vector<std::string> &maps, const std::vector<sculpt_type> &types, bool advised)
{
    bool all = true;
    for (size_t i = 0; i < maps.size(); ++i) {
        const std::string &map = maps[i];
        sculpt_options options;
        options.type = types[i];
        preview_result result;
        std::string error;
        const std::string png = unique_picture_name(map, maps);
        if (picture_would_replace_map(png, maps)) {
            std::fprintf(stderr, "qelmprims: %s\n", picture_over_map_text(png).c_str());
            all = false;
            continue;
        }
        // The picture is written only when the drawing succeeded; `error` then belongs to
        // whichever of the two steps failed.
        if (!preview_sculpt_map(map, options, &result, &error)
            || !write_preview_png(result, map, options, {1, 1, 1}, png, &error)) {
            std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
            all = false;
            continue;
        }
        if (advised)
            std::printf("wrote %s (drawn as a %s, the type check advises)\n", printable(png).c_str(),
                        sculpt_type_name(options.type));
        else
            std::printf("wrote %s\n", printable(png).c_str());
    }
    return all;
}
