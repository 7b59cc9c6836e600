#include "model_surface.h"

#include <algorithm>
#include <cmath>

namespace {

point3 position_of(ac_svertex *corner)
{
    return {corner->vertex->x, corner->vertex->y, corner->vertex->z};
}

void add_triangle(std::vector<point3> &out, ac_list *corners, int a, int b, int c)
{
    for (int k : {a, b, c})
        out.push_back(position_of(static_cast<ac_svertex *>(list_get_item(corners, k))));
}

}  // namespace

model_surface read_model_surface(ac_object *object)
{
    ac_object *geometry = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;
    model_surface surface;

    bool first = true;
    point3 low = {0, 0, 0}, high = {0, 0, 0};
    for (ac_list *node = ac_object_get_vertexlist(geometry); node; node = node->next) {
        const ac_vertex *v = static_cast<ac_vertex *>(node->item);
        if (!v)
            continue;
        if (first) {
            low = high = {v->x, v->y, v->z};
            first = false;
        }
        low = {std::min<double>(low.x, v->x), std::min<double>(low.y, v->y), std::min<double>(low.z, v->z)};
        high = {std::max<double>(high.x, v->x), std::max<double>(high.y, v->y),
                std::max<double>(high.z, v->z)};
    }
    surface.frame.low = low;
    surface.frame.extent = {high.x - low.x, high.y - low.y, high.z - low.z};
    surface.frame.longest = std::max(
        {surface.frame.extent.x, surface.frame.extent.y, surface.frame.extent.z});

    for (ac_list *node = ac_object_get_surfacelist(geometry); node; node = node->next) {
        ac_surface *s = static_cast<ac_surface *>(node->item);
        ac_list *corners = s->vertices;
        const int count = list_count(corners);
        if (count == 3) {
            add_triangle(surface.triangles, corners, 0, 1, 2);
        } else if (count == 4) {
            add_triangle(surface.triangles, corners, 0, 1, 2);
            add_triangle(surface.triangles, corners, 0, 2, 3);
        } else {
            ac_list *pieces = surface_get_triangulations(s);
            for (ac_list *piece = pieces; piece; piece = piece->next)
                add_triangle(surface.triangles, static_cast<ac_surface *>(piece->item)->vertices, 0, 1, 2);
            ac_surfacelist_free(&pieces);
        }
    }
    return surface;
}

point3 model_point(const model_frame &frame, sculpt_vec3 local)
{
    const double x = 0.5 - double(local.x), z = double(local.y) + 0.5, y = double(local.z) + 0.5;
    return {frame.low.x + x * frame.longest, frame.low.y + y * frame.longest,
            frame.low.z + z * frame.longest};
}
