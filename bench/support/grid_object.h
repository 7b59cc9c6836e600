// The grid the extrusion and tool benchmarks build: a side x side grid of
// unit squares in the plane z = 0, facing +z, with texture coordinates
// spanning the unit square.
#pragma once

#include "host/ac_host.h"
#include "standin/standin.h"

#include <cstddef>
#include <vector>

// A new mesh object holding the grid, in no scene; its surfaces, row by
// row, go into *surfaces when given.
inline ac_object *grid_object(int side, std::vector<ac_surface *> *surfaces = nullptr)
{
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    std::vector<ac_vertex *> v;
    v.reserve(static_cast<size_t>((side + 1) * (side + 1)));
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i) {
            v.push_back(host_add_vertex(object, static_cast<float>(i), static_cast<float>(j), 0));
        }
    if (surfaces)
        surfaces->reserve(static_cast<size_t>(side * side));
    auto at = [&](int i, int j) { return v[static_cast<size_t>(j * (side + 1) + i)]; };
    const float s = static_cast<float>(side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            ac_surface *f = new_surface();
            surface_add_vertex(f, at(i, j), i / s, j / s);
            surface_add_vertex(f, at(i + 1, j), (i + 1) / s, j / s);
            surface_add_vertex(f, at(i + 1, j + 1), (i + 1) / s, (j + 1) / s);
            surface_add_vertex(f, at(i, j + 1), i / s, (j + 1) / s);
            host_add_surface(object, f);
            if (surfaces)
                surfaces->push_back(f);
        }
    return object;
}
