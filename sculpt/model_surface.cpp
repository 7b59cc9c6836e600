/*
 * Reads an object's drawn triangles and bounding box, and carries decoded map positions back into
 * that box by the low corner and longest side stored with it.
 */
#include "model_surface.h"

#include <algorithm>
#include <cmath>

model_surface read_model_surface(ac_object *object)
{
    ac_object *drawn = ac_object_is_subdivided(object) ? ac_object_get_subdivision(object) : object;
    const host_object_geometry geometry = host_object_triangles(drawn);
    model_surface surface;

    // The first vertex seeds both corners, since starting from the origin would stretch the box to
    // reach it. Without vertices longest stays 0, and assess_map then measures nothing.
    bool first = true;
    point3 low = {0, 0, 0}, high = {0, 0, 0};
    for (const ac_point3 &v : geometry.vertices) {
        if (first) {
            low = high = {v.x, v.y, v.z};
            first = false;
        }
        low = {std::min<double>(low.x, v.x), std::min<double>(low.y, v.y), std::min<double>(low.z, v.z)};
        high = {std::max<double>(high.x, v.x), std::max<double>(high.y, v.y), std::max<double>(high.z, v.z)};
    }
    surface.frame.low = low;
    surface.frame.extent = {high.x - low.x, high.y - low.y, high.z - low.z};
    surface.frame.longest = std::max(
        {surface.frame.extent.x, surface.frame.extent.y, surface.frame.extent.z});

    surface.triangles.reserve(geometry.triangles.size());
    for (const host_triangle_corner &c : geometry.triangles)
        surface.triangles.push_back({c.x, c.y, c.z});
    return surface;
}

point3 model_point(const model_frame &frame, sculpt_vec3 local)
{
    // Red 0 decodes to local.x = -0.5 and gives x = 1, one longest side from the low corner.
    const double x = 0.5 - double(local.x), z = double(local.y) + 0.5, y = double(local.z) + 0.5;
    return {frame.low.x + x * frame.longest, frame.low.y + y * frame.longest,
            frame.low.z + z * frame.longest};
}
