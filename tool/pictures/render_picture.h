// A picture of a decoded sculpted prim: the shape from four directions,
// flat-shaded, inside its prim box, with a legend giving its size.
#pragma once

#include "canvas.h"
#include "sculpt/sculpt_decode.h"

#include <string>
#include <vector>

struct picture_legend {
    std::vector<std::string> lines;  // printed under the views
    std::string warning;             // printed in red when not empty
};

// `size` is the prim's size per axis, scaling the unit cube.  Faces seen
// from their front are drawn sand-coloured, from their back blue, so a
// shape turned inside out shows at a glance.
// Every picture is this wide, whatever its legend: wider than any sculpt map
// a bake makes, so that a picture and a map are told apart.
constexpr int SCULPT_PICTURE_WIDTH = 670;
canvas render_sculpt_picture(const sculpt_mesh &mesh, sculpt_vec3 size, const picture_legend &legend);
