// The surface's sharp edges as the fit sees them: their images in the
// parameters, where the grid's lines should meet them (grid_spacing puts
// whole rows and columns on them, crease_snap the vertices left near one).
#pragma once

#include "harmonic_map.h"
#include "surface_pieces.h"

#include <vector>

// Edges whose faces meet at more than this angle (degrees) are sharp.
constexpr double CREASE_DEGREES = 30;

struct param_segment {
    double u0, v0, u1, v1;
};

// Each sharp edge's image, from one of its triangles (so unwrapped with
// it); edges at a pole are left out.
std::vector<param_segment> crease_segments(const surface_piece &piece, const surface_parameterization &map);

// Where the line p -> q crosses the segment, as the share of the way from
// p; false when it does not.
bool segment_crossing(double pu, double pv, double qu, double qv, const param_segment &s, double *share);
