// One half of a triangle, the half with a horizontal edge: the walk itself
// is in triangle_half_walk.h, inline for draw_triangle's calls too.
#include "rasterizer.h"
#include "triangle_half_walk.h"

namespace {

// The largest coordinate whose pixel index floor(v + 0.5) fits a 32-bit
// signed integer.  That is far below 2^52, so adding 1.0 always moves a
// value and every walk ends; a triangle beyond it is left out whole.
inline bool coordinate_in_range(double v)
{
    return v >= -2147483647.0 && v <= 2147483647.0;  // false for NaN too
}

}  // namespace

void fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map, int width,
                        int height)
{
    if (!coordinate_in_range(p0.x) || !coordinate_in_range(p0.y) || !coordinate_in_range(p1.x)
        || !coordinate_in_range(p1.y) || !coordinate_in_range(p2.x) || !coordinate_in_range(p2.y))
        return;
    const half_arrangement arrangement = half_arrangement_of(p0, p1, p2);
    if (arrangement == HALF_NEITHER)
        return;
    walk_triangle_half(p0, p1, p2, arrangement == HALF_APEX_FIRST, walk_raster_of(map, width, height));
}
