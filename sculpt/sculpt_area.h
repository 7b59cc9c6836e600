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

// What the viewer shows instead of a refused shape: a sphere of the same
// grid size.
sculpt_mesh sculpt_placeholder(const sculpt_mesh &refused);
