// The surface point at a grid coordinate (u, v): the inverse of a
// parameterization, found by the triangle whose (u, v) image holds the
// coordinate, through buckets over the parameter square.
#pragma once

#include "harmonic_map.h"
#include "surface_pieces.h"

#include <vector>

struct parameter_lookup {
    const surface_piece *piece = nullptr;
    const surface_parameterization *map = nullptr;
    bool wrap_u = false, wrap_v = false;  // periodic with period 1
    double low_u = 0, low_v = 0, cell_u = 1, cell_v = 1;
    int columns = 1, rows = 1;
    std::vector<int> first;      // bucket b's triangles: triangles[first[b] .. first[b + 1])
    std::vector<int> triangles;
};

// `piece` and `map` must outlive the lookup.
parameter_lookup build_parameter_lookup(const surface_piece &piece, const surface_parameterization &map);

// The surface point at (u, v); a coordinate that no triangle's image holds
// (outside the square, or in a crack of rounding) takes the nearest point
// of the nearest image in its bucket's neighbourhood.
point3 surface_point_at(const parameter_lookup &lookup, double u, double v);
