// Models written for the bake tests as Wavefront files: grids whose
// texture layout is the sculpted prim's own grid, and a sphere laid out as
// common modellers lay out theirs.
#pragma once

#include "sculpt/sculpt_decode.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct grid_model {
    int columns = 0, rows = 0;        // quads: T across (u), S up (v)
    std::vector<sculpt_vec3> points;  // (columns + 1) x (rows + 1), as the reader stores them
    const sculpt_vec3 &at(int t, int s) const { return points[size_t(s) * (columns + 1) + t]; }
};

// The shape of each stitching type, each axis of its own length so that a
// bake's per-axis ranges show: a closed sphere (its first and last rows on
// the poles), a torus closed both ways, a plane with a bump, an open tube.
inline sculpt_vec3 shape_point(sculpt_type type, double u, double v)
{
    const double pi = 3.14159265358979323846;
    const double a = 2 * pi * u;
    switch (type) {
        case SCULPT_SPHERE: {
            const double polar = pi * v;
            // Rows 0 and S sit exactly on the poles, whatever sin gives.
            const double ring = v == 0 || v == 1 ? 0 : std::sin(polar);
            return {float(1.5 * ring * std::cos(a)), float(-0.7 * std::cos(polar)),
                    float(0.4 * ring * std::sin(a))};
        }
        case SCULPT_TORUS: {
            const double b = 2 * pi * v;
            const double r = 1 + 0.3 * std::cos(b);
            return {float(r * std::cos(a)), float(0.3 * std::sin(b)), float(2 * r * std::sin(a))};
        }
        case SCULPT_PLANE:
            return {float(3 * u - 1), float(0.2 * std::sin(pi * u) * std::sin(pi * v)), float(-2 * v + 0.25)};
        case SCULPT_CYLINDER:
            return {float(0.5 * std::cos(a)), float(4 * v - 1), float(0.9 * std::sin(a))};
    }
    return {0, 0, 0};
}

// Writes the grid as quads, one vertex per grid point (the seam's points
// repeated, as their positions are equal), each at (t / T, s / S).
inline grid_model write_grid_model(const std::string &path, sculpt_type type, int columns, int rows)
{
    grid_model model;
    model.columns = columns;
    model.rows = rows;
    std::ofstream out(path);
    out << "o grid\n";
    for (int s = 0; s <= rows; ++s)
        for (int t = 0; t <= columns; ++t) {
            // Wrapped points take the exact position of the point they meet.
            const bool wrap_u = type != SCULPT_PLANE && t == columns;
            const bool wrap_v = type == SCULPT_TORUS && s == rows;
            const sculpt_vec3 p = shape_point(type, wrap_u ? 0 : double(t) / columns,
                                              wrap_v ? 0 : double(s) / rows);
            model.points.push_back(p);
            char line[160];
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
            out << line;
        }
    for (int s = 0; s <= rows; ++s)
        for (int t = 0; t <= columns; ++t) {
            char line[80];
            std::snprintf(line, sizeof line, "vt %.9g %.9g\n", double(t) / columns, double(s) / rows);
            out << line;
        }
    for (int s = 0; s < rows; ++s)
        for (int t = 0; t < columns; ++t) {
            const int a = s * (columns + 1) + t + 1, b = a + 1, c = b + columns + 1, d = a + columns + 1;
            out << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << " " << d << "/"
                << d << "\n";
        }
    return model;
}

// A UV sphere as common modellers make it: `segments` around, `rings`
// from pole to pole, the rings' seam split in texture space (u = 0 and 1),
// and each pole a fan of triangles whose tips sit at the middle of their
// segment's span of u, on v = 0 or 1.
inline void write_fan_sphere(const std::string &path, int segments, int rings, double radius)
{
    const double pi = 3.14159265358979323846;
    std::ofstream out(path);
    out << "o ball\n";
    out << "v 0 " << -radius << " 0\n";  // 1: south pole
    for (int j = 1; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const double lat = pi * j / rings - pi / 2, lon = 2 * pi * i / segments;
            char line[160];
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", radius * std::cos(lat) * std::cos(lon),
                          radius * std::sin(lat), -radius * std::cos(lat) * std::sin(lon));
            out << line;
        }
    out << "v 0 " << radius << " 0\n";
    const int north = 2 + (rings - 1) * segments;
    auto ring_vertex = [&](int i, int j) { return 2 + (j - 1) * segments + i % segments; };
    // Texture coordinates: the ring grid (segments + 1 a row), then the tips.
    for (int j = 1; j < rings; ++j)
        for (int i = 0; i <= segments; ++i)
            out << "vt " << double(i) / segments << " " << double(j) / rings << "\n";
    auto ring_uv = [&](int i, int j) { return (j - 1) * (segments + 1) + i + 1; };
    const int tips = (rings - 1) * (segments + 1) + 1;
    for (int i = 0; i < segments; ++i)
        out << "vt " << (i + 0.5) / segments << " 0\n";
    for (int i = 0; i < segments; ++i)
        out << "vt " << (i + 0.5) / segments << " 1\n";
    for (int i = 0; i < segments; ++i) {
        out << "f 1/" << tips + i << " " << ring_vertex(i + 1, 1) << "/" << ring_uv(i + 1, 1) << " "
            << ring_vertex(i, 1) << "/" << ring_uv(i, 1) << "\n";
        out << "f " << north << "/" << tips + segments + i << " " << ring_vertex(i, rings - 1) << "/"
            << ring_uv(i, rings - 1) << " " << ring_vertex(i + 1, rings - 1) << "/"
            << ring_uv(i + 1, rings - 1) << "\n";
    }
    for (int j = 1; j < rings - 1; ++j)
        for (int i = 0; i < segments; ++i)
            out << "f " << ring_vertex(i, j) << "/" << ring_uv(i, j) << " " << ring_vertex(i + 1, j) << "/"
                << ring_uv(i + 1, j) << " " << ring_vertex(i + 1, j + 1) << "/" << ring_uv(i + 1, j + 1)
                << " " << ring_vertex(i, j + 1) << "/" << ring_uv(i, j + 1) << "\n";
}
