// Models for the fit's tests, made in code as other modellers make them:
// vertices shared between faces, texture layouts that are not a sculpt
// sheet (faces sharing texture space, islands) or none at all.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct mesh_model {
    struct point {
        double x, y, z;
    };
    std::vector<point> points;
    std::vector<std::vector<int>> faces;  // counter-clockwise seen from outside, from 0
    // Optional: one texture coordinate per face corner, in face order.
    std::vector<std::vector<std::pair<double, double>>> uvs;

    int add(double x, double y, double z)
    {
        points.push_back({x, y, z});
        return int(points.size()) - 1;
    }
    // Adds `other`, moved by (dx, dy, dz), as a separate piece.
    void append(const mesh_model &other, double dx = 0, double dy = 0, double dz = 0)
    {
        const int base = int(points.size());
        for (const point &p : other.points)
            add(p.x + dx, p.y + dy, p.z + dz);
        for (const auto &f : other.faces) {
            faces.push_back(f);
            for (int &i : faces.back())
                i += base;
        }
        uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    }
};

inline void write_obj(const std::string &path, const mesh_model &model, const std::string &name)
{
    std::ofstream out(path);
    out << "o " << name << "\n";
    char line[200];
    for (const auto &p : model.points) {
        std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
        out << line;
    }
    const bool textured = model.uvs.size() == model.faces.size();
    int next_uv = 1;
    for (size_t f = 0; f < model.faces.size(); ++f) {
        if (textured)
            for (const auto &[u, v] : model.uvs[f]) {
                std::snprintf(line, sizeof line, "vt %.9g %.9g\n", u, v);
                out << line;
            }
        out << "f";
        for (size_t k = 0; k < model.faces[f].size(); ++k) {
            out << " " << model.faces[f][k] + 1;
            if (textured)
                out << "/" << next_uv++;
        }
        out << "\n";
    }
}

constexpr double FIT_PI = 3.14159265358979323846;

// A grid of (columns + 1) x (rows + 1) points from `at(i, j)`, its quads
// wound as the grid runs; `wrap` joins the last column to the first.
inline void add_grid(mesh_model *m, int columns, int rows, bool wrap,
                     const std::function<mesh_model::point(int, int)> &at, std::vector<int> *ids = nullptr)
{
    const int across = wrap ? columns : columns + 1;
    std::vector<int> index;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < across; ++i) {
            const mesh_model::point p = at(i, j);
            index.push_back(m->add(p.x, p.y, p.z));
        }
    auto id = [&](int i, int j) { return index[size_t(j) * across + (i % across)]; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            m->faces.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    if (ids)
        *ids = index;
}

// The default cube of a modeller: eight corners, six quads, every face
// laid over the whole texture square.
inline mesh_model cube_model(double side)
{
    mesh_model m;
    const double h = side / 2;
    for (int i = 0; i < 8; ++i)
        m.add(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    m.faces = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (size_t f = 0; f < m.faces.size(); ++f)
        m.uvs.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    return m;
}

// A tube round the y axis, `segments` round and `rings` along, its
// points from `radius(j)` and `height(j)` for rings 0 to `rings`; with
// `caps` each end closed by a fan to a middle vertex.
inline mesh_model lathe_model(int segments, int rings, const std::function<double(int)> &radius,
                              const std::function<double(int)> &height, bool caps)
{
    mesh_model m;
    std::vector<int> ids;
    // Counter-clockwise seen from outside: round the y axis from +x to -z.
    add_grid(&m, segments, rings, true, [&](int i, int j) {
        const double a = 2 * FIT_PI * i / segments;
        return mesh_model::point{radius(j) * std::cos(a), height(j), -radius(j) * std::sin(a)};
    }, &ids);
    if (caps) {
        const int bottom = m.add(0, height(0), 0), top = m.add(0, height(rings), 0);
        for (int i = 0; i < segments; ++i) {
            m.faces.push_back({bottom, ids[size_t((i + 1) % segments)], ids[size_t(i)]});
            m.faces.push_back({top, ids[size_t(rings) * segments + i],
                               ids[size_t(rings) * segments + (i + 1) % segments]});
        }
    }
    return m;
}

// A UV sphere whose pole fans are cut at `open_rings` rings from the
// north pole (0: closed).
inline mesh_model sphere_model(int segments, int rings, double radius, int open_rings = 0)
{
    mesh_model m;
    const auto r = [&](int j) { return radius * std::sin(FIT_PI * (j + 1) / (rings + 1)); };
    const auto y = [&](int j) { return -radius * std::cos(FIT_PI * (j + 1) / (rings + 1)); };
    m = lathe_model(segments, rings - 1 - open_rings, r, y, false);
    const int south = m.add(0, -radius, 0);
    for (int i = 0; i < segments; ++i)
        m.faces.push_back({south, (i + 1) % segments, i});
    if (open_rings == 0) {
        const int north = m.add(0, radius, 0), last = (rings - 1) * segments;
        for (int i = 0; i < segments; ++i)
            m.faces.push_back({north, last + i, last + (i + 1) % segments});
    }
    return m;
}

// A torus round the y axis, its quads laid out in texture space as
// islands: each band of the tube its own strip, spread over the square.
inline mesh_model torus_model(int segments, int sides, double major, double minor)
{
    mesh_model m;
    add_grid(&m, segments, sides, true, [&](int i, int j) {
        const double a = 2 * FIT_PI * i / segments, b = 2 * FIT_PI * j / sides;
        const double r = major + minor * std::cos(b);
        return mesh_model::point{r * std::cos(a), minor * std::sin(b), -r * std::sin(a)};
    });
    // The grid's rows wrap too: join the last row to the first.
    for (auto &f : m.faces)
        for (int &k : f)
            if (k >= sides * segments)
                k -= sides * segments;
    m.points.resize(size_t(sides) * segments);
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const int band = int(f) / segments, i = int(f) % segments;
        const double u0 = double(i) / segments, v0 = (band % 4) * 0.25 + 0.02, h = 0.2 / (sides / 4.0);
        const double v = v0 + (band / 4) * h;
        m.uvs.push_back({{u0, v}, {u0 + 1.0 / segments, v}, {u0 + 1.0 / segments, v + h}, {u0, v + h}});
    }
    return m;
}

// An open tube bent along a quarter circle of radius `bend` in the x-y
// plane, its ends open.
inline mesh_model bent_tube_model(int segments, int rings, double bend, double radius)
{
    mesh_model m;
    add_grid(&m, segments, rings, true, [&](int i, int j) {
        const double s = 0.5 * FIT_PI * j / rings, a = 2 * FIT_PI * i / segments;
        // The centre line and its normal in the x-y plane; the binormal is z.
        const double cx = bend * (1 - std::cos(s)), cy = bend * std::sin(s);
        const double nx = std::cos(s), ny = -std::sin(s);
        const double r = radius * std::cos(a), z = -radius * std::sin(a);
        return mesh_model::point{cx + r * nx, cy + r * ny, z};
    });
    return m;
}

// A displaced terrain: a square sheet of `n` x `n` quads whose height
// rolls in hills, laid out in texture space by its own x and z.
inline mesh_model terrain_model(int n, double side, double height)
{
    mesh_model m;
    add_grid(&m, n, n, false, [&](int i, int j) {
        const double x = side * (double(i) / n - 0.5), z = -side * (double(j) / n - 0.5);
        const double y = height * (std::sin(3 * x / side * FIT_PI) * std::cos(2 * z / side * FIT_PI)
                                   + 0.5 * std::sin(7 * (x + z) / side));
        return mesh_model::point{x, y, z};
    });
    return m;
}

// A lathed vase with its inside: a profile up the outside from the middle
// of the bottom, over a flat lip, and down the inside to the middle of the
// inner bottom, turned round the y axis; closed, so a sphere whose grid
// must fold down into it.
inline mesh_model vase_model(int segments, int rings)
{
    const auto along = [rings](int j) { return double(j) / rings; };
    return lathe_model(
        segments, rings,
        [&](int j) {
            const double t = along(j);
            if (t < 0.5)
                return 0.3 + 0.4 * std::sin(FIT_PI * t / 0.5 * 0.9);
            return 0.25 + 0.35 * std::sin(FIT_PI * (1 - (t - 0.5) / 0.5) * 0.9);
        },
        [&](int j) {
            const double t = along(j);
            return t < 0.5 ? 2.0 * t / 0.5 : 2.0 - 1.8 * (t - 0.5) / 0.5;
        },
        true);
}

// A head, roughly: a tall ball with a nose, two ears, a brow and a mouth
// pressed in, its bumps and hollows for the grid to follow.
inline mesh_model head_model()
{
    mesh_model h = sphere_model(64, 48, 1);
    auto bump = [](double x, double y, double z, double sharpness) {
        return std::exp(-(x * x + y * y + z * z) * sharpness);
    };
    for (auto &p : h.points) {
        const double nose = bump(p.x, p.y, p.z - 1, 20);
        const double ears = bump(p.x - 1, p.y - 0.2, p.z, 30) + bump(p.x + 1, p.y - 0.2, p.z, 30);
        const double brow = std::exp(-(p.y - 0.35) * (p.y - 0.35) * 40) * std::max(p.z, 0.0);
        const double mouth = std::exp(-(p.x * p.x * 4 + (p.y + 0.4) * (p.y + 0.4) * 60 + (p.z - 0.9) * (p.z - 0.9) * 20));
        const double k = 1 + 0.35 * nose + 0.3 * ears + 0.1 * brow - 0.08 * mouth;
        p = {p.x * k, p.y * k * 1.2, p.z * k};
    }
    return h;
}
