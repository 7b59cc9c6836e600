// Baking a sculpt map by fitting the prim's grid to a piece of surface,
// whatever its texture layout: the piece laid out over the grid's square
// by a harmonic map for the stitching type (harmonic_map.h), the grid's
// lines then spread evenly over it (grid_spacing.h), and each pixel the
// viewer reads given the surface point under its grid vertex, each axis
// coloured over the piece's own extent as every bake colours it.
#pragma once

#include "bake_map.h"
#include "surface_pieces.h"
#include "textured_surface.h"

#include <string>

// Pieces of up to this many triangles have each pair of poles that
// sphere_pole_candidates offers fitted and the closest prim kept; larger
// ones the first pair only.
constexpr size_t FIT_CANDIDATES_UP_TO = 100000;

bool fit_sculpt_map(const surface_piece &piece, const bake_request &request, baked_map *out,
                    std::string *error);

// The piece as a surface to measure a prim against, its boxes set.
textured_surface piece_surface(const surface_piece &piece);
