/*
 * Flattens a host object into plain triangle corners with texture coordinates, measuring two boxes
 * on the way: one over the vertices, one over the triangles' corners. A second function strips the
 * result to bare positions.
 */
#include "textured_surface.h"

#include "standin/standin.h"

#include <algorithm>

namespace {

// The first point replaces both ends; otherwise the zeros they start from would pull the origin
// into the box. A lone point (5, 5, 5) gives a box of no size there.
void widen(point3 *low, point3 *high, bool *has_box, point3 p)
{
    if (!*has_box) {
        *low = *high = p;
        *has_box = true;
    }
    *low = {std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z)};
    *high = {std::max(high->x, p.x), std::max(high->y, p.y), std::max(high->z, p.z)};
}

}  // namespace

textured_surface read_textured_surface(ac_object *object)
{
    ac_object *drawn = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;
    const host_object_geometry geometry = host_object_triangles(drawn);
    textured_surface surface;
    for (const ac_point3 &v : geometry.vertices)
        widen(&surface.low, &surface.high, &surface.has_box, {v.x, v.y, v.z});
    surface.corners.reserve(geometry.triangles.size());
    for (const host_triangle_corner &c : geometry.triangles) {
        surface.corners.push_back({{c.x, c.y, c.z}, c.u, c.v});
        widen(&surface.drawn_low, &surface.drawn_high, &surface.has_drawn_box, {c.x, c.y, c.z});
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
