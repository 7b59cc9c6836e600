#include "sculpt_decode.h"

#include <cassert>
#include <cmath>

bool parse_sculpt_type(const std::string &name, sculpt_type *type)
{
    static const sculpt_type types[] = {SCULPT_SPHERE, SCULPT_TORUS, SCULPT_PLANE, SCULPT_CYLINDER};
    for (sculpt_type candidate : types)
        if (name == sculpt_type_name(candidate)) {
            *type = candidate;
            return true;
        }
    return false;
}

const char *sculpt_type_name(sculpt_type type)
{
    switch (type) {
        case SCULPT_SPHERE:
            return "sphere";
        case SCULPT_TORUS:
            return "torus";
        case SCULPT_PLANE:
            return "plane";
        case SCULPT_CYLINDER:
            return "cylinder";
    }
    return "unknown";
}

sculpt_grid_size sculpt_level_size(int width, int height, int level)
{
    assert(level >= SCULPT_LOWEST_LEVEL && level <= SCULPT_HIGHEST_LEVEL);
    static const int sides[] = {6, 8, 16, 32};
    const int lod_vertices = sides[level] * sides[level];
    // Wide enough for the largest Targa, 65535 pixels a side.
    const long long map_vertices = (long long)width * height / 4;
    const int vertices = map_vertices > 0 && map_vertices < lod_vertices ? int(map_vertices) : lod_vertices;
    // The aspect ratio and the square root are single-precision in the
    // viewer; the grid's shape for an awkward map depends on it.
    const float ratio = width > 0 && height > 0 ? float(width) / float(height) : 1.0f;
    int s = int(std::sqrt(float(vertices) / ratio));
    if (s < 4)
        s = 4;
    int t = vertices / s;
    if (t < 4)
        t = 4;
    s = vertices / t;
    return {s, t};
}

bool sculpt_map_size_usable(int width, int height)
{
    for (int level = SCULPT_LOWEST_LEVEL; level <= SCULPT_HIGHEST_LEVEL; ++level)
        if (sculpt_level_size(width, height, level).s < 1)
            return false;
    return true;
}

sculpt_pixel sculpt_pixel_for(int t, int s, sculpt_grid_size size, int width, int height, sculpt_type type,
                              bool mirror, bool invert)
{
    // Mirroring negates X, which turns the faces inside out; reading the
    // columns backwards turns them back.  Inverting alone turns them out.
    const int column = mirror != invert ? size.t - t : t;
    // 32-bit floats, divided then multiplied, as the viewer does: the
    // product lands exactly on a whole number often enough that another
    // order or precision would pick a neighbouring pixel.
    const float fx = float(column) / float(size.t) * float(width);
    const float fy = float(s) / float(size.s) * float(height);
    int x = int(fx);
    int y = int(fy);
    if (y == 0 && type == SCULPT_SPHERE)
        x = width / 2;  // the pole: one pixel for the whole first row
    if (y == height) {
        y = type == SCULPT_TORUS ? 0 : height - 1;
        if (type == SCULPT_SPHERE)
            x = width / 2;
    }
    if (x == width)
        x = type == SCULPT_PLANE ? width - 1 : 0;
    return {x, y};
}

sculpt_mesh decode_sculpt_map(const sculpt_image &image, const sculpt_options &options)
{
    assert(image.width > 0 && image.height > 0);
    const sculpt_grid_size size = sculpt_level_size(image.width, image.height, options.level);
    assert(size.s >= 1);
    sculpt_mesh mesh;
    mesh.s_segments = size.s;
    mesh.t_segments = size.t;
    const size_t count = size_t(size.s + 1) * (size.t + 1);
    mesh.positions.reserve(count);
    mesh.u.reserve(count);
    mesh.v.reserve(count);
    for (int s = 0; s <= size.s; ++s)
        for (int t = 0; t <= size.t; ++t) {
            const sculpt_pixel p = sculpt_pixel_for(t, s, size, image.width, image.height, options.type,
                                                    options.mirror, options.invert);
            const uint8_t *rgb = image.pixel(p.x, p.y);
            sculpt_vec3 position = {rgb[0] / 255.0f - 0.5f, rgb[1] / 255.0f - 0.5f, rgb[2] / 255.0f - 0.5f};
            if (options.mirror)
                position.x = -position.x;
            mesh.positions.push_back(position);
            mesh.u.push_back(float(t) / float(size.t));
            mesh.v.push_back(float(s) / float(size.s));
        }
    return mesh;
}

std::vector<int> sculpt_mesh_triangles(const sculpt_mesh &mesh)
{
    std::vector<int> triangles;
    triangles.reserve(size_t(mesh.s_segments) * mesh.t_segments * 6);
    for (int s = 0; s < mesh.s_segments; ++s)
        for (int t = 0; t < mesh.t_segments; ++t) {
            const int a = mesh.index(t, s), b = mesh.index(t + 1, s);
            const int c = mesh.index(t + 1, s + 1), d = mesh.index(t, s + 1);
            triangles.insert(triangles.end(), {a, b, c, a, c, d});
        }
    return triangles;
}
