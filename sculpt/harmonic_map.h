// A piece of surface laid out over the sculpted prim's texture square by
// harmonic maps: the grid's coordinate (u, v) given to every point of the
// surface so that the prim's grid can be placed on it.
//
// - plane (one boundary loop): the loop goes round the square's edge by
//   arc length, its four corners at the loop's sharpest turns (or evenly
//   spaced where it has none), and u and v are harmonic inside (Tutte's
//   embedding with cotangent weights, clamped positive so that no triangle
//   folds).
// - cylinder (two loops): v harmonic from one loop (0) to the other (1);
//   u harmonic with a jump of 1 across a cut between the loops and no flux
//   through them, the discrete harmonic conjugate of v up to its scale
//   (Gu and Yau's holomorphic one-forms on an annulus).
// - sphere (closed): two poles where the surface's longest axis meets it
//   first and last take v = 0 and 1, v harmonic between them; u as for the cylinder, on
//   the surface less the poles' fans, cut from pole to pole.
// - torus (closed, one handle): u and v harmonic one-forms whose periods
//   round the handle's two loops (found by a tree-cotree split) are 1 and
//   0, the pair of them reduced to the shortest by their energies, so that
//   one runs round the hole and the other round the tube (Gortler, Gotsman
//   and Thurston: such a map of a torus onto the flat square folds nothing).
//
// u runs so that the model's triangles wind counter-clockwise in (u, v),
// as the prim's quads wind in its grid.
#pragma once

#include "sculpt_decode.h"
#include "surface_pieces.h"

#include <string>
#include <utility>
#include <vector>

struct surface_parameterization {
    sculpt_type type = SCULPT_SPHERE;
    // Per triangle corner, three a triangle: (u, v), u of a periodic type
    // unwrapped within each triangle, so that a triangle crossing the seam
    // has corners past 1 (or below 0).
    std::vector<double> u, v;
    // Corners standing on a sphere's pole: their u is the point's own
    // (every u meets there), which the lookup supplies.
    std::vector<char> pole;
};

// False, with `error` saying why, when the piece lacks the shape for the
// type (its loops, or a handle for the torus) or the solve fails.
bool parameterize_piece(const surface_piece &piece, sculpt_type type, surface_parameterization *out,
                        std::string *error);

// Pairs of poles for a sphere fit (v = 0 and 1): the vertices nearest to
// where each of the surface's principal axes, through its middle, meets it
// first and last, the longest axis first and
// the others only where they are nearly as long (a cube or a ball has no
// one longest axis); then the two vertices farthest apart along the
// surface.  Which fits best is for the measure to pick; parameterize_piece
// takes the first.
constexpr double POLE_AXIS_SHARE = 0.8;
std::vector<std::pair<int, int>> sphere_pole_candidates(const surface_piece &piece);

// The sphere fit with the poles given.
bool parameterize_sphere_between(const surface_piece &piece, int south, int north, surface_parameterization *out,
                                 std::string *error);
