// From a sculpt map file to what the viewer shows: decoding, the viewer's
// acceptance test and its placeholder, and the picture or mesh written out.
#pragma once

#include "sculpt/sculpt_area.h"
#include "sculpt/sculpt_decode.h"
#include "sculpt/viewer_path.h"

#include <string>

struct preview_result {
    sculpt_mesh mesh;        // what the viewer shows (the placeholder if refused)
    double area = 0;         // the decoded grid's area in the unit cube, at the level shown
    viewer_verdict verdict;  // the viewer's verdict on the map, the one check and bake give
    // The viewer shows its placeholder at the level shown: the map is
    // refused and that is not the lowest level, which the viewer builds
    // from whatever the map gives.
    bool refused = false;
    int width = 0, height = 0;  // the file's
    // What the way to the viewer changes of the map (viewer_path.h), as a
    // clause; empty when the viewer reads it as it is.  The mesh is built
    // from what the viewer reads.
    std::string path_text;
};

// Reads and decodes `map_path`; false with `error` set when it cannot be read.
bool preview_sculpt_map(const std::string &map_path, const sculpt_options &options, preview_result *result,
                        std::string *error);

// Why the viewer refuses the map and what it shows, as one sentence; empty
// when it accepts the map.
std::string refusal_text(const preview_result &result);

// Writes the shaded picture (PNG) of a previewed map, for a prim of `size`
// (per axis, in the model's units).
bool write_preview_png(const preview_result &result, const std::string &map_name,
                       const sculpt_options &options, sculpt_vec3 size, const std::string &png_path,
                       std::string *error);
