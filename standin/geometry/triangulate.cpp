/*
 * Turns one surface into a list of separate triangle surfaces by way of corner indexes. The corner
 * records are gathered into an array, their positions are cut by triangulate_polygon, and each
 * three indexes that come back pick the corners of one new surface. The list is given back through
 * ac_surfacelist_free.
 */
#include "standin/geometry/triangulate.h"

#include "standin/geometry/polygon_cut.h"
#include "standin/scene/scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

void triangulate_polygon(const ac_point3 *points, int count, std::vector<int> &triangles)
{
    if (count < 3)
        return;
    assert(points);
    const size_t at = triangles.size();
    // Grown before data() is taken, since growing may move the storage; five corners add 9 indexes
    // after those already there.
    triangles.resize(at + 3 * static_cast<size_t>(count - 2));
    polygon_cut(points, count, triangles.data() + at);
}

extern "C" {

ac_list *surface_get_triangulations(ac_surface *surface)
{
    if (!surface)
        return nullptr;
    std::vector<ac_svertex *> corners;
    for (ac_list *node = surface->vertices; node; node = node->next)
        corners.push_back(static_cast<ac_svertex *>(node->item));
    const int n = static_cast<int>(corners.size());
    if (n < 3)
        return nullptr;

    std::vector<ac_point3> points(n);
    for (int i = 0; i < n; ++i) {
        const ac_vertex *v = corners[i]->vertex;
        points[i] = ac_point3{v->x, v->y, v->z};
    }
    std::vector<int> triangles;
    triangles.reserve(3 * (n - 2));
    triangulate_polygon(points.data(), n, triangles);

    const host_surface *from = host_of(surface);
    ac_list *list = nullptr;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        ac_surface *tri = new_surface();
        for (int k = 0; k < 3; ++k) {
            // The index counts corners, not vertices, so a vertex used by two corners keeps the u,
            // v of each.
            const ac_svertex *c = corners[triangles[t + k]];
            surface_add_vertex(tri, c->vertex, c->u, c->v);
        }
        tri->col = surface->col;
        // A triangle covers area whatever the surface was drawn as.
        host_of(tri)->flags = from->flags & ~SURFACE_TYPE_MASK;
        scene_calc_surface_normal(tri);
        list_add_item(&list, tri);
    }
    return list;
}

void ac_surfacelist_free(ac_list **list)
{
    if (!list)
        return;
    // The surfaces go first, while the nodes still lead to them.
    for (ac_list *node = *list; node; node = node->next)
        scene_delete_surface(static_cast<ac_surface *>(node->item));
    list_free(list);
}

}  // extern "C"
