// How faithfully a sculpt map, as the viewer builds it, reproduces the
// model it was exported from.
#pragma once

#include "black_pixels.h"
#include "model_surface.h"
#include "sculpt_decode.h"

struct map_fidelity {
    // Distance from the decoded surface, carried back into model space, to
    // the model's surface, in percent of the model's longest side.  The
    // decoded triangles are sampled densely (see measure_deviation).
    double largest_percent = 0;
    double rms_percent = 0;
    bool measured = false;  // false when the model or the map has no extent

    double area = 0;        // the viewer's area, at the highest level
    bool rejected = false;  // the viewer shows its placeholder instead
    black_pixel_count black;
};

map_fidelity assess_map(const sculpt_image &map, const model_surface &model, sculpt_type type);
