// Pictures beside the maps an export has just written.
//
// The exporter names its files itself (one per mesh object, after the
// object, when there are several), so rather than repeat its naming rules
// the maps it wrote are found by what changed in the chosen folder: the
// exporter writes each map to a new file and moves it into place, so every
// map it wrote has a new file identity, even when its bytes did not change.
#pragma once

#include "sculpt/sculpt_decode.h"

#include <map>
#include <string>
#include <vector>

struct map_snapshot {
    std::string folder;
    std::string prefix;  // put before a name found there: the chosen folder as given
    std::string file;    // the chosen file part; maps are named FILE or NAME_FILE
    std::map<std::string, std::pair<unsigned long long, long long>> seen;  // name -> inode, mtime in ns
};

// Notes the maps already in the folder of `chosen` (the export's file name).
map_snapshot snapshot_maps(const std::string &chosen);

// The maps written since `before`, as paths, sorted by name.
std::vector<std::string> maps_written_since(const map_snapshot &before);

// The picture's name for MAP, in the same folder: MAP's name with its
// extension replaced by .png (added when it has none), or, for a map that
// is a PNG itself, "-preview.png" in place of ".png".
std::string picture_name(const std::string &map);

// Whether writing a picture to `picture` would replace a sculpt map: it
// names one of `maps` (or the same file), or the file already there reads
// as a sculpt map (a Targa, or a PNG that is not one of the tool's own
// pictures, which are all SCULPT_PICTURE_WIDTH wide).  A picture is never
// written over a map: the map is what the user uploads.
bool picture_would_replace_map(const std::string &picture, const std::vector<std::string> &maps);
// The message for that, naming the picture.
std::string picture_over_map_text(const std::string &picture);

// The picture's name for `map` among the maps of one run: picture_name,
// or with "-preview" (then "-preview-2", ...) before ".png" while that is
// the name of one of `maps`.
std::string unique_picture_name(const std::string &map, const std::vector<std::string> &maps);

// Writes the picture beside each map (see picture_name; MAP-preview.png
// when that is the name of one of `maps`), as the viewer would show it with
// `types` stitching (one for each map) in a unit prim, and prints each name
// (with the type, when it is the one check advises: `advised`); a picture that
// would replace a map is not written.  The export has warned about refused
// maps already.
// Returns false when a picture could not be written; it goes on with the
// rest and says why on standard error.
bool write_map_previews(const std::vector<std::string> &maps, const std::vector<sculpt_type> &types,
                        bool advised);
