// Grid vertices moved onto the surface's sharp edges: a grid laid over a
// cube's edge with its vertices either side of it cuts the edge off, a
// tooth at each quad; a vertex on the edge keeps it.  Each vertex near a
// sharp edge that one of its grid lines crosses (within half the line's
// step) moves along that line onto the edge; where three sharp edges meet
// (a cube's corner), the nearest vertex moves onto the corner.  Vertices that the type holds
// in place (poles, the seam's column, a plane's border) stay.
#pragma once

#include "grid_spacing.h"
#include "sharp_edges.h"

void snap_to_creases(const std::vector<param_segment> &creases, sculpt_type type, grid_warp *warp);
