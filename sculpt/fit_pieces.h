// Which prims a fit makes of an object: one for each separate piece of its
// surface that holds a noticeable share of the area, each with small holes
// spanned as if closed, and each with the stitching type its shape takes.
#pragma once

#include "sculpt_decode.h"
#include "surface_pieces.h"
#include "textured_surface.h"

#include <string>
#include <vector>

// A piece under this share of the object's area gets no prim of its own.
constexpr double FIT_PIECE_SHARE = 0.01;
// A hole that a fan over its edge would span with less than this share of
// its piece's area is closed, where the piece keeps the loops its type
// needs open.
constexpr double FIT_HOLE_SHARE = 0.03;

// A piece cut coarser than this is refined (refine_piece) before its fit.
constexpr size_t FIT_MIN_TRIANGLES = 2048;

struct fit_piece {
    surface_piece piece;
    sculpt_type type = SCULPT_SPHERE;
    bool fits = false;  // false: no stitching type takes the piece's shape (`why` says)
    std::string why;
};

struct fit_plan {
    std::vector<fit_piece> pieces;  // largest first
    // The pieces too small for a prim: their shares of the object's area.
    std::vector<double> left_out;
};

// The type the piece's shape suggests, as plan_fit takes it; false when
// it suggests none.
bool piece_suggests_type(const surface_piece &piece, sculpt_type *type);

// With `automatic`, each piece takes the type its shape suggests: closed
// with no handle a sphere, with one handle a torus, one open loop a plane,
// two a cylinder; small holes closed first (a sphere with a small hole is
// a sphere), and loops past two closed from the smallest.  Else every
// piece takes `type`, its loops closed down to what the type leaves open.
fit_plan plan_fit(const textured_surface &surface, bool automatic, sculpt_type type);
