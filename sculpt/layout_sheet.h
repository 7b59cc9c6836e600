// Whether an object's texture layout lays its surface out as one sheet
// over the texture square, the way a sculpted prim's grid lies: then a bake
// that follows the layout gives the prim the creator laid out, and the
// layout is kept.  Faces sharing texture space (a modeller's default cube),
// islands leaving parts of the square empty, and faces turned over in it
// make the layout no sheet.
#pragma once

#include "textured_surface.h"

struct layout_sheet_figures {
    double covered = 0;   // the triangles' texture-space area, each counted whole (the square is 1)
    double net = 0;       // the same, faces turned over in it counted against
    // The share of `covered` that the largest island holds: triangles
    // joined through edges they share both on the surface and in texture
    // space.
    double largest_island = 0;
};
layout_sheet_figures measure_layout_sheet(const textured_surface &surface);

// A sheet is one island that covers the square about once, with next to
// nothing turned over or lying twice; a little less where its poles are fans whose tips take
// one point of their rows each (half of each pole's row left bare: a
// quarter of the square on a sphere of four rings).
constexpr double SHEET_COVER_LOW = 0.75;
constexpr double SHEET_COVER_HIGH = 1.1;
constexpr double SHEET_NET_SHARE = 0.98;
constexpr double SHEET_ISLAND_SHARE = 0.98;
bool layout_is_one_sheet(const layout_sheet_figures &figures);

// A bake by such a layout whose prim strays further than this from its
// object (largest, percent of its longest side) does not follow it: more
// than the colour steps and the grid's facets cost a smooth object, the
// point past which check tells that the layout is no sheet.
constexpr double SHEET_LARGEST_PERCENT = 3;
