// The viewer's acceptance test of a decoded sculpt grid, and the stand-in
// shape it shows for a grid that fails.
#pragma once

#include "sculpt_decode.h"

// Total area of the grid's quads in the unit cube, each quad counted as its
// two faces.
double sculpt_surface_area(const sculpt_mesh &mesh);

// The viewer refuses a shape whose area lies outside these bounds, at every
// level but the lowest, where it takes whatever the map gives.
constexpr double SCULPT_MIN_AREA = 0.002;
constexpr double SCULPT_MAX_AREA = 384.0;
bool sculpt_area_rejected(double area, int level);

// The viewer's verdict on a map: it builds every level but the lowest only
// from a shape whose area lies within bounds, and shows a placeholder
// sphere for a map that fails at any of them.  The one test behind check,
// preview and bake.
struct viewer_verdict {
    bool refused = false;
    int refused_level = -1;   // the first level refused
    double refused_area = 0;  // the area there
    double area = 0;          // at the highest level
};
viewer_verdict viewer_verdict_for(const sculpt_image &map, sculpt_type type);

// What the viewer shows instead of a refused shape: a sphere of the same
// grid size.
sculpt_mesh sculpt_placeholder(const sculpt_mesh &refused);
