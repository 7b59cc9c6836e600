/*
 * Sums the area of a decoded grid and tests it against the viewer's bounds. The verdict decodes
 * the same map afresh at each level above the lowest, because a coarser grid reads fewer pixels
 * and can differ in area. The placeholder reshapes a refused grid into a sphere.
 */
#include "sculpt_area.h"

#include <cmath>

namespace {

// Half the length of the edges' cross product, so a collapsed triangle adds 0.
double triangle_area(const sculpt_vec3 &a, const sculpt_vec3 &b, const sculpt_vec3 &c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

}  // namespace

double sculpt_surface_area(const sculpt_mesh &mesh)
{
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    double area = 0;
    for (size_t i = 0; i < triangles.size(); i += 3)
        area += triangle_area(mesh.positions[triangles[i]], mesh.positions[triangles[i + 1]],
                              mesh.positions[triangles[i + 2]]);
    return area;
}

bool sculpt_area_rejected(double area, int level)
{
    if (level == SCULPT_LOWEST_LEVEL)
        return false;
    return area < SCULPT_MIN_AREA || area > SCULPT_MAX_AREA;
}

viewer_verdict viewer_verdict_for(const sculpt_image &map, sculpt_type type)
{
    viewer_verdict verdict;
    sculpt_options options;
    options.type = type;
    // The loop runs on after a refusal, because the area reported is the highest level's, while
    // the refusal kept is the first.
    for (int level = SCULPT_LOWEST_LEVEL + 1; level <= SCULPT_HIGHEST_LEVEL; ++level) {
        options.level = level;
        const double area = sculpt_surface_area(decode_sculpt_map(map, options));
        if (level == SCULPT_HIGHEST_LEVEL)
            verdict.area = area;
        if (!verdict.refused && sculpt_area_rejected(area, level)) {
            verdict.refused = true;
            verdict.refused_level = level;
            verdict.refused_area = area;
        }
    }
    return verdict;
}

sculpt_mesh sculpt_placeholder(const sculpt_mesh &refused)
{
    const double pi = 3.14159265358979323846;
    const double radius = 0.3;  // small enough to sit well inside the prim
    // The copy keeps the segment counts and texture coordinates; only positions change, so they
    // must already fill the grid.
    sculpt_mesh sphere = refused;
    for (int s = 0; s <= sphere.s_segments; ++s)
        for (int t = 0; t <= sphere.t_segments; ++t) {
            // Column t runs from pole to pole and row s around the axis. With 32 segments, t = 16
            // gives z = 0, the equator, and row 32 meets row 0.
            const double around = 2 * pi * s / sphere.s_segments;
            const double down = pi * t / sphere.t_segments;
            sphere.positions[sphere.index(t, s)] = {float(std::sin(down) * std::cos(around) * radius),
                                                    float(std::sin(down) * std::sin(around) * radius),
                                                    float(std::cos(down) * radius)};
        }
    return sphere;
}
