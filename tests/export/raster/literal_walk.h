// The rasterizer's rules walked literally, as a yardstick for the guarded
// walk: no shortcut of any kind, and a budget of steps after which it gives
// up (a literal walk over huge coordinates would take hours).
#pragma once

#include "export/rasterizer.h"

// Each returns false when the budget (rows plus samples) ran out; the raster
// is then only partly drawn.
bool literal_draw_triangle(corner_record a, corner_record b, corner_record c, unsigned char *map, int width,
                           int height, long long &budget);
bool literal_fill_triangle_half(corner_record p0, corner_record p1, corner_record p2, unsigned char *map,
                                int width, int height, long long &budget);
