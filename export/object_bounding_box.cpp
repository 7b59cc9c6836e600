// The box over an object's vertices, as 32-bit floats.
//
// The box stays in floats, compared as floats: its corners are positions
// the host stores, and the scale computed from them must round exactly as
// a float does for the written bytes to come out the same.
#include "position_map.h"

int object_bounding_box(ac_object *object, float max_corner[3], float min_corner[3])
{
    for (int i = 0; i < 3; ++i)
        max_corner[i] = min_corner[i] = 0;
    ac_list *node = ac_object_get_vertexlist(object);
    if (!node)
        return 0;
    if (node->item) {
        const ac_vertex *v = (const ac_vertex *)node->item;
        max_corner[0] = min_corner[0] = v->x;
        max_corner[1] = min_corner[1] = v->y;
        max_corner[2] = min_corner[2] = v->z;
    }
    // The running box in locals, which no store through a vertex can
    // change, so that each comparison becomes a selection (x86's maximum
    // and minimum, which select exactly as the comparisons written: the
    // old value where they are false, not-a-number included).
    float high_x = max_corner[0], high_y = max_corner[1], high_z = max_corner[2];
    float low_x = min_corner[0], low_y = min_corner[1], low_z = min_corner[2];
    //
    // The walk waits on each node for the next; a host that makes the
    // records of consecutive vertices one after another (from a pool, as
    // a model is read) has the next few a short way ahead in memory, and
    // asking for the line 512 bytes on lets the wait be on the nearest
    // cache.  Only a hint: where the nodes lie elsewhere it costs one
    // instruction a vertex, and nothing read changes.
    for (node = node->next; node; node = node->next) {
        __builtin_prefetch((const char *)node + 512);
        if (!node->item)
            continue;
        const ac_vertex *v = (const ac_vertex *)node->item;
        const float x = v->x, y = v->y, z = v->z;
        high_x = x > high_x ? x : high_x;
        high_y = y > high_y ? y : high_y;
        high_z = z > high_z ? z : high_z;
        low_x = x < low_x ? x : low_x;
        low_y = y < low_y ? y : low_y;
        low_z = z < low_z ? z : low_z;
    }
    max_corner[0] = high_x;
    max_corner[1] = high_y;
    max_corner[2] = high_z;
    min_corner[0] = low_x;
    min_corner[1] = low_y;
    min_corner[2] = low_z;
    return 1;
}
