// Which pixels of the exporter's 512 x 512 drawing a model's texture
// layout covers, block by block: a map pixel whose 8 x 8 block is only
// partly covered averages the undrawn black in, and its vertex is pulled
// towards the prim's corner.
#pragma once

#include "textured_surface.h"

#include <vector>

// Each block's count of drawn pixels (0 to 64), 64 x 64 blocks, row 0 at
// v = 0, as the sculpt map's pixels lie.  The triangles are drawn by the
// exporter's own rasterizer in its two passes, so the coverage is the one
// the exporter's map has.
constexpr int EXPORTER_BLOCK_PIXELS = 64;
std::vector<int> exporter_block_coverage(const textured_surface &surface);
