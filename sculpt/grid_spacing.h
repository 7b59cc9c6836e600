// Spreading the prim's grid evenly over the surface: a harmonic map keeps
// angles but not lengths (a bulge or a narrow neck takes few rows, a long
// flat side many), so the grid's lines are moved, each along itself on the
// surface, until their vertices stand at even steps of length.
//
// The columns (lines of one u) are placed first, at equal shares of the
// surface's length across them, summed over many rows of one v so that a
// long row counts for more than a short one near a pole; then each
// column's vertices at equal shares of that column's own length.  Both are
// measured along the surface, several samples a grid step.  Columns stay
// in order and each column's vertices too, so the grid cannot fold in the
// parameters; the lines' ends stay (the poles, the seam, the square's
// corners and sides), so the type's edges hold.
#pragma once

#include "parameter_lookup.h"
#include "sharp_edges.h"
#include "sculpt_decode.h"

#include <vector>

struct grid_warp {
    sculpt_grid_size size = {0, 0};
    // (u, v) in the parameterization for each grid vertex (t, s), at
    // t + s * (size.t + 1).
    std::vector<double> u, v;
};

// Where nearly every column (or row) crosses the sharp edges `creases`
// alike, the k-th crossing gets a whole row (or column) at its mean share,
// and the steps between are even: a cube's edges become grid lines.
grid_warp even_grid_warp(const parameter_lookup &lookup, sculpt_grid_size size,
                         const std::vector<param_segment> &creases);

// The parameterization's (u, v) at the grid coordinate (gu, gv), each 0 to
// 1, interpolated between the warp's vertices.
void warp_at(const grid_warp &warp, double gu, double gv, double *u, double *v);
