// A model's triangles as the fit needs them: corners at one position (to
// a ten-millionth of the model's size) taken as one vertex (a model file splits vertices where its texture layout has
// a seam, which does not open the surface), the faces joined through shared
// vertices split into separate pieces, and each piece's open edges chained
// into boundary loops.
#pragma once

#include "surface_distance.h"

#include <array>
#include <cstddef>
#include <vector>

struct surface_piece {
    std::vector<point3> positions;
    std::vector<std::array<int, 3>> triangles;  // in the model's winding
    // Each loop a chain of vertices whose consecutive pairs (the last back
    // to the first) are edges that one triangle alone has, run through in
    // that triangle's winding.
    std::vector<std::vector<int>> loops;
    double area = 0;
    // Loops spanned as if closed (see span_small_holes): how many, and the
    // area they added.
    int spanned = 0;
    double spanned_area = 0;
};

// `corners` holds three points a triangle.  Triangles with two corners at
// one position are left out.  The pieces come largest first by area.
std::vector<surface_piece> split_into_pieces(const std::vector<point3> &corners);

// The boundary loops of `piece`'s triangles, as surface_piece::loops holds them.
std::vector<std::vector<int>> boundary_loops(const surface_piece &piece);

// The area that a fan from the loop's centre over its edges spans.
double loop_span_area(const surface_piece &piece, const std::vector<int> &loop);

// Closes each loop that spans less than `share` of the piece's area with a
// fan of triangles from a new vertex at its centre (wound to match its
// neighbours), smallest first, while more than `keep` loops are left open.
void span_small_holes(surface_piece *piece, double share, int keep);

// Closes the smallest loops, whatever their size, until `keep` are left.
void span_holes_down_to(surface_piece *piece, int keep);

// Winds every triangle one way where some run against their neighbours
// (a model whose faces were turned one by one): each keeps or turns its
// winding to match the first triangle across each shared edge, and then
// the whole piece turns if most of its area (by the enclosed volume's
// sign, for a closed piece) was wound the other way at first.  False,
// leaving the piece as it was, when no winding fits every edge (a Moebius
// band) or an edge has more than two triangles.  The loops are found
// again.
bool wind_piece_one_way(surface_piece *piece);

// Cuts every triangle into four at its edges' midpoints, as often as it
// takes to reach `at_least` triangles: the surface stays as it is, but a
// coarse one (a cube of twelve triangles) gets vertices enough for a
// harmonic map to spread over.  Before that, a flat quad written as two
// triangles is cut into four round its centre, so that which diagonal
// the modeller cut it along does not show in the fit.  The loops are
// found again.
void refine_piece(surface_piece *piece, size_t at_least);

// The triangles' corners in a flat list, three a triangle.
std::vector<point3> piece_corners(const surface_piece &piece);
