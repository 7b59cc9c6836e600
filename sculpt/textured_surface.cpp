#include "textured_surface.h"

#include "standin/standin.h"

#include <algorithm>

textured_surface read_textured_surface(ac_object *object)
{
    ac_object *drawn = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;
    const host_object_geometry geometry = host_object_triangles(drawn);
    textured_surface surface;
    for (const ac_point3 &v : geometry.vertices) {
        const point3 p = {v.x, v.y, v.z};
        if (!surface.has_box) {
            surface.low = surface.high = p;
            surface.has_box = true;
        }
        surface.low = {std::min(surface.low.x, p.x), std::min(surface.low.y, p.y),
                       std::min(surface.low.z, p.z)};
        surface.high = {std::max(surface.high.x, p.x), std::max(surface.high.y, p.y),
                        std::max(surface.high.z, p.z)};
    }
    surface.corners.reserve(geometry.triangles.size());
    for (const host_triangle_corner &c : geometry.triangles)
        surface.corners.push_back({{c.x, c.y, c.z}, c.u, c.v});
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
