// Where bake puts its maps: the names export gives its own, and the
// replace that leaves either the old file or the whole new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ac_object;

// The file name of each object's map, in order.  With `per_object_names`
// (more than one mesh object in the model, empty ones counted, as export
// counts them) each is the object's name ("object" when it has none, its
// characters that cannot stand in a file name made '_'), an underscore and
// the file part of `chosen`, in the folder of `chosen`; a name an earlier
// map has taken gets the first free "-2", "-3", ... after the object's name
// (ball_prim.tga, ball-2_prim.tga), so that no map replaces another.  These
// are the exporter's own rules, from its own code.
// Otherwise the one map takes `chosen` itself.  False, with `error`, for a
// name too long to form.
bool map_file_names(const std::vector<ac_object *> &objects, bool per_object_names, const std::string &chosen,
                    std::vector<std::string> *names, std::string *error);

// Makes `path` hold exactly `bytes`, through the safe replace every writer
// of the project shares (see common/replace_file.h): a failure leaves any
// earlier file as it was.
// False, with `error` naming the file and the reason, on failure.
bool write_map_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error);

// Warns, on standard error, that the maps among `maps` whose names end in
// .png, or in another extension than .tga, hold Targa images all the same:
// the exporter writes Targa whatever the name (as the host's File > Export
// does), and bake writes real PNGs.
void warn_targa_named_png(const std::vector<std::string> &maps);

// Whether the file part of `name` has an extension that names neither of
// the map formats (.tga, .png, in any case): "map.jpg", not "map" or
// "/dev/null".
bool foreign_map_extension(const std::string &name);
