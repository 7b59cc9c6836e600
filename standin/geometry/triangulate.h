// Cutting a surface into triangles.
//
// The host functions surface_get_triangulations and ac_surfacelist_free
// (host/ac_host.h) are built on triangulate_polygon below, which works on
// bare points so that it can be tested and reused without surfaces.
#pragma once

#include "host/ac_records.h"

#include <vector>

// Cuts the polygon of `count` corners at `points`, in their order, into
// count - 2 triangles of its own corners, and appends each triangle's three
// corner indexes to `triangles`, in the polygon's winding.
//
// The polygon may be concave.  It is cut by ear clipping in the plane of its
// Newell normal, so a polygon that is not quite flat is cut as its best-fit
// plane sees it.  Input that is not a simple polygon (repeated or collinear
// corners, an outline touching or crossing itself, all corners on one line
// or one point) still gives count - 2 triangles and always finishes; some
// of those triangles then have no area, and for a crossing outline they may
// overlap.  Exactly three corners give the one triangle (0, 1, 2); fewer
// give nothing.
void triangulate_polygon(const ac_point3 *points, int count, std::vector<int> &triangles);
