// The position map: the working raster of one export.
//
// 512 by 512 pixels of 3 bytes, rows one after another.  Column X follows
// the texture coordinate u and row Y follows v; byte k of a pixel holds
// colour channel k.  Exactly 8 by 8 map pixels make one sculpt-map pixel.
#pragma once

#include "../host/ac_host.h"

enum {
    POSITION_MAP_SIZE = 512,
    POSITION_MAP_ROW_BYTES = POSITION_MAP_SIZE * 3,
    POSITION_MAP_BYTES = POSITION_MAP_ROW_BYTES * POSITION_MAP_SIZE,  // 786,432
};

// Draws every surface of `object` (or of its subdivided form) into `map`,
// which the caller has zeroed, by texture coordinate, with the normalised
// surface position as colour.
void sample_position_map(ac_object *object, unsigned char *map);

// The box over the vertices of `object`; 1 when it has a vertex list, else
// 0 with both corners at the origin.
int object_bounding_box(ac_object *object, float max_corner[3], float min_corner[3]);
