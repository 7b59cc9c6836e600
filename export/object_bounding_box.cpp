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
    for (node = node->next; node; node = node->next) {
        if (!node->item)
            continue;
        const ac_vertex *v = (const ac_vertex *)node->item;
        const float p[3] = {v->x, v->y, v->z};
        for (int i = 0; i < 3; ++i) {
            if (p[i] > max_corner[i])
                max_corner[i] = p[i];
            if (p[i] < min_corner[i])
                min_corner[i] = p[i];
        }
    }
    return 1;
}
