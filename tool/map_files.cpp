/*
 * Forms the names of a run's maps, writes a map's bytes, and warns about names that do not fit the
 * Targa data in them. The names are worked out for the whole list at once, because each depends on
 * those already taken by earlier objects. Writing takes one path at a time and reports through
 * `error`, while the warnings go straight to standard error and stop nothing.
 */
#include "map_files.h"
#include "tool_common.h"
#include "write_failure.h"

#include "common/output_name.h"
#include "common/replace_file.h"
#include "standin/standin.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

bool map_file_names(const std::vector<ac_object *> &objects, bool per_object_names, const std::string &chosen,
                    std::vector<std::string> *names, std::string *error)
{
    names->clear();
    // The names taken, each with the number its numbered forms are tried
    // from, as the exporter keeps them.
    std::unordered_map<std::string, int> taken;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The exporter's own naming, numbers after a name an earlier map
        // has taken included.
        char name[OUTPUT_NAME_MAX];
        bool formed = form_output_name(objects[i], chosen.c_str(), per_object_names, name);
        // Without per-object names the lookup is skipped, so `chosen` is never numbered.
        const auto earlier = per_object_names && formed ? taken.find(name) : taken.end();
        if (earlier != taken.end()) {
            // Three objects named ball with "prim.tga" give ball_prim.tga, ball-2_prim.tga and
            // ball-3_prim.tga: the second starts at 2 and stores 3, where the third begins. A
            // failed forming ends the loop as well and is reported below.
            int number = earlier->second;
            while ((formed = form_numbered_output_name(objects[i], chosen.c_str(), per_object_names, number,
                                                       name))
                   && taken.count(name))
                ++number;
            // Stored before the emplace below, which may rehash the table and leave this iterator
            // invalid.
            earlier->second = number + 1;
        }
        if (!formed) {
            *error = "the map of object " + std::to_string(i + 1) + " would be named '" + printable(name)
                     + "', which is too long: choose a shorter file name or folder";
            return false;
        }
        // Numbered names are recorded too, so an object really called ball-2 finds its name taken
        // and gets a number of its own.
        taken.emplace(name, 2);
        names->push_back(name);
    }
    return true;
}

bool write_map_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    if (replace_file_noted(path.c_str(), bytes.data(), bytes.size(), host_note_save_in_progress))
        return true;
    *error = write_failure_text("", path, errno);
    return false;
}

bool foreign_map_extension(const std::string &name)
{
    // The folder is cut off first, so that the dot in "out.d/map" is not taken for an extension.
    const size_t slash = name.find_last_of('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return false;  // no extension (a leading dot is a hidden file's name)
    return !has_extension(file, ".tga") && !has_extension(file, ".png");
}

namespace {

void warn_targa_named(const std::vector<std::string> &named, const char *others, const char *advice)
{
    if (named.empty())
        return;
    // With three names this reads "'a.png' and the 2 other .png maps hold Targa images"; `others`
    // therefore has to begin with a space.
    const std::string which = named.size() == 1 ? "'" + printable(named[0]) + "' holds a Targa image"
                                                : "'" + printable(named[0]) + "' and the "
                                                      + std::to_string(named.size() - 1) + others
                                                      + " hold Targa images";
    std::fprintf(stderr, "qelmprims: warning: %s: the exporter writes Targa whatever the name; %s\n",
                 which.c_str(), advice);
}

}  // namespace

void warn_targa_named_png(const std::vector<std::string> &maps)
{
    std::vector<std::string> png, foreign;
    // A name in .tga, or with no extension at all, falls in neither list and gets no warning.
    for (const std::string &map : maps)
        if (has_extension(map, ".png"))
            png.push_back(map);
        else if (foreign_map_extension(map))
            foreign.push_back(map);
    warn_targa_named(png, " other .png maps", "name it .tga, or use qelmprims bake for a PNG");
    warn_targa_named(foreign, " other maps not named .tga",
                     "name it .tga, as the world takes a sculpt map by its extension");
}
