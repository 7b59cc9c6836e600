// Cutting a polygon into triangles of its own corners, on bare points.
//
// Plain C library code, so that both hosts cut surfaces with this one
// source: the stand-in's surface_get_triangulations (triangulate.cpp) and
// the Windows test host's, built on the minimal runtime in windows/crt.
#pragma once

#include "host/ac_records.h"

// Cuts the polygon of `count` corners at `points`, in their order, into
// count - 2 triangles of its own corners, and writes each triangle's three
// corner indexes to `triangles` (room for 3 * (count - 2)), in the
// polygon's winding.  Returns the number of triangles written: count - 2,
// or 0 for fewer than three corners.
//
// The polygon may be concave.  It is cut by ear clipping in the plane of its
// Newell normal, so a polygon that is not quite flat is cut as its best-fit
// plane sees it.  Input that is not a simple polygon (repeated or collinear
// corners, an outline touching or crossing itself, all corners on one line
// or one point) still gives count - 2 triangles and always finishes; some
// of those triangles then have no area, and for a crossing outline they may
// overlap.  Exactly three corners give the one triangle (0, 1, 2).
int polygon_cut(const ac_point3 *points, int count, int *triangles);

// The same cut, by walking the ring alone, and by the index alone after the
// walk's first cut.  polygon_cut walks while that stays about linear, then
// goes on with the index (or walks to the end when the coordinates are too
// large for the index or its memory cannot be had).  The walk is quadratic
// for a polygon whose corners barely turn, such as a circle of many
// corners; the tests hold the other two to it.
int polygon_cut_by_walk(const ac_point3 *points, int count, int *triangles);
int polygon_cut_indexed(const ac_point3 *points, int count, int *triangles);
