// An object's geometry handed out as plain values (host_object_triangles).
#include "standin/scene/scene.h"
#include "standin/standin.h"

namespace {

// The position comes from the vertex, which surfaces may share, while u and v belong to the
// corner, so one vertex can carry different texture coordinates in each surface.
host_triangle_corner corner_of(const ac_list *node)
{
    const ac_svertex *c = static_cast<const ac_svertex *>(node->item);
    return {c->vertex->x, c->vertex->y, c->vertex->z, c->u, c->v};
}

// Pushes three corners in the order given, which keeps the surface's winding; `out` has no index
// list, so every three entries are one triangle.
void add_triangle(std::vector<host_triangle_corner> &out, const ac_list *const *corners, int a, int b, int c)
{
    for (int k : {a, b, c})
        out.push_back(corner_of(corners[k]));
}

}  // namespace

host_object_geometry host_object_triangles(ac_object *object)
{
    host_object_geometry geometry;
    if (!object)
        return geometry;
    geometry.vertices.reserve(static_cast<size_t>(object->num_vertices));
    for (const ac_list *n = object->vertices; n; n = n->next) {
        const ac_vertex *v = static_cast<const ac_vertex *>(n->item);
        geometry.vertices.push_back({v->x, v->y, v->z});
    }
    for (const ac_list *n = object->surfaces; n; n = n->next) {
        ac_surface *surface = static_cast<ac_surface *>(n->item);
        // Counted only as far as telling a triangle or a quad from the rest.
        const ac_list *corners[4] = {};
        int count = 0;
        // Stops at five, so a count of 5 means five or more, and `corners` never takes a fifth
        // node.
        for (const ac_list *c = surface->vertices; c && count < 5; c = c->next, ++count)
            if (count < 4)
                corners[count] = c;
        if (count == 3) {
            add_triangle(geometry.triangles, corners, 0, 1, 2);
        } else if (count == 4) {
            // Corners 0 1 2 3 become 0 1 2 and 0 2 3, sharing the diagonal from 0 to 2.
            add_triangle(geometry.triangles, corners, 0, 1, 2);
            add_triangle(geometry.triangles, corners, 0, 2, 3);
        } else {
            // Surfaces with fewer than three corners come here too. Each piece must have at least
            // three corners, as the links are followed unchecked.
            ac_list *pieces = surface_get_triangulations(surface);
            for (const ac_list *piece = pieces; piece; piece = piece->next) {
                const ac_list *c = static_cast<ac_surface *>(piece->item)->vertices;
                const ac_list *three[3] = {c, c->next, c->next->next};
                add_triangle(geometry.triangles, three, 0, 1, 2);
            }
            // The corners were copied out as values, so the result keeps no pointer into the
            // pieces.
            ac_surfacelist_free(&pieces);
        }
    }
    return geometry;
}
