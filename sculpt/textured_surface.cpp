#include "textured_surface.h"

#include <algorithm>

namespace {

textured_corner corner_of(ac_svertex *corner)
{
    const ac_vertex *v = corner->vertex;
    return {{v->x, v->y, v->z}, corner->u, corner->v};
}

void add_triangle(std::vector<textured_corner> &out, ac_surface *surface, int a, int b, int c)
{
    for (int k : {a, b, c})
        out.push_back(corner_of(surface_get_svertex_at(surface, k)));
}

}  // namespace

textured_surface read_textured_surface(ac_object *object)
{
    ac_object *geometry = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;
    textured_surface surface;
    for (ac_list *node = ac_object_get_vertexlist(geometry); node; node = node->next) {
        const ac_vertex *v = static_cast<const ac_vertex *>(node->item);
        if (!v)
            continue;
        const point3 p = {v->x, v->y, v->z};
        if (!surface.has_box) {
            surface.low = surface.high = p;
            surface.has_box = true;
        }
        surface.low = {std::min(surface.low.x, p.x), std::min(surface.low.y, p.y),
                       std::min(surface.low.z, p.z)};
        surface.high = {std::max(surface.high.x, p.x), std::max(surface.high.y, p.y),
                        std::max(surface.high.z, p.z)};
    }
    // The same cut as the exporter's: triangles as they are, quads fanned
    // from their first corner, anything else through the host.
    for (ac_list *node = ac_object_get_surfacelist(geometry); node; node = node->next) {
        ac_surface *s = static_cast<ac_surface *>(node->item);
        const int count = list_count(s->vertices);
        if (count == 3) {
            add_triangle(surface.corners, s, 0, 1, 2);
        } else if (count == 4) {
            add_triangle(surface.corners, s, 0, 1, 2);
            add_triangle(surface.corners, s, 0, 2, 3);
        } else {
            ac_list *pieces = surface_get_triangulations(s);
            for (ac_list *piece = pieces; piece; piece = piece->next)
                add_triangle(surface.corners, static_cast<ac_surface *>(piece->item), 0, 1, 2);
            ac_surfacelist_free(&pieces);
        }
    }
    return surface;
}

std::vector<point3> surface_triangles(const textured_surface &surface)
{
    std::vector<point3> points;
    points.reserve(surface.corners.size());
    for (const textured_corner &c : surface.corners)
        points.push_back(c.position);
    return points;
}
