// Finding the point of a model's surface at a texture coordinate.
//
// The triangles are laid out by their corners' texture coordinates (u, v),
// and a uniform grid of cells over that plane lists, for each cell, the
// triangles whose texture box meets it, in surface order.  A query looks at
// its own cell first, and outward ring by ring only when no triangle there
// covers it.
#pragma once

#include "textured_surface.h"

#include <vector>

struct texture_index {
    const textured_surface *surface = nullptr;
    double u0 = 0, v0 = 0;          // the grid's low corner
    double cell_u = 1, cell_v = 1;  // a cell's size
    int columns = 0, rows = 0;
    std::vector<int> cell_start;  // columns * rows + 1 offsets into `cells`
    std::vector<int> cells;       // triangle numbers, ascending within a cell
    int usable = 0;               // triangles of some area in texture space
};

// `surface` must outlive the index.  Triangles without area in texture
// space (all three corners on one line) cover no point and are left out.
texture_index build_texture_index(const textured_surface &surface);

struct texture_hit {
    point3 position;
    int triangle = -1;     // -1 when the surface has no usable triangle
    bool covered = false;  // false: the nearest covered point stood in
};

// The surface's point at (u, v): inside the first triangle, in surface
// order, that covers it (its edges and corners count), by barycentric
// interpolation of the corners' positions; where none covers it, the point
// of the triangles nearest to (u, v) in texture space (the first of those
// at the same distance).
texture_hit surface_point_at(const texture_index &index, double u, double v);

// Whether the surface has a texture layout to sample: a face of some area
// in texture space.  A surface of no faces (lines, points) counts as laid
// out, having nothing to lay out.
bool has_texture_layout(const textured_surface &surface);
