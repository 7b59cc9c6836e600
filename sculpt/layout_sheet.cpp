#include "layout_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace {

int find_root(std::vector<int> &parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// A corner as the layout has it: its position and texture coordinate.
uint64_t corner_hash(const textured_corner &c)
{
    const double values[5] = {c.position.x + 0.0, c.position.y + 0.0, c.position.z + 0.0, c.u + 0.0, c.v + 0.0};
    uint64_t h = 1469598103934665603ull;
    for (double value : values) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

}  // namespace

layout_sheet_figures measure_layout_sheet(const textured_surface &surface)
{
    layout_sheet_figures figures;
    const size_t triangles = surface.corners.size() / 3;
    std::vector<double> areas(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const textured_corner &a = surface.corners[3 * t], &b = surface.corners[3 * t + 1],
                              &c = surface.corners[3 * t + 2];
        const double area = 0.5 * ((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
        areas[t] = std::fabs(area);
        figures.covered += areas[t];
        figures.net += area;
    }
    // Islands: triangles joined where an edge's two corners are alike in
    // both (hashes stand for the corners; a clash only joins more).
    std::vector<int> parent(triangles);
    std::iota(parent.begin(), parent.end(), 0);
    std::unordered_map<uint64_t, int> edge_owner;
    edge_owner.reserve(triangles * 3);
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            uint64_t a = corner_hash(surface.corners[3 * t + k]), b = corner_hash(surface.corners[3 * t + (k + 1) % 3]);
            if (a > b)
                std::swap(a, b);
            const uint64_t key = a * 0x9E3779B97F4A7C15ull ^ b;
            const auto [at, added] = edge_owner.emplace(key, int(t));
            if (!added) {
                const int x = find_root(parent, at->second), y = find_root(parent, int(t));
                if (x != y)
                    parent[y] = x;
            }
        }
    std::unordered_map<int, double> island;
    double largest = 0;
    for (size_t t = 0; t < triangles; ++t)
        largest = std::max(largest, island[find_root(parent, int(t))] += areas[t]);
    figures.largest_island = figures.covered > 0 ? largest / figures.covered : 0;
    return figures;
}

bool layout_is_one_sheet(const layout_sheet_figures &figures)
{
    // A layout wound the other way round is a sheet all the same, so the
    // net area counts by its size.
    return figures.covered >= SHEET_COVER_LOW && figures.covered <= SHEET_COVER_HIGH
           && std::fabs(figures.net) >= SHEET_NET_SHARE * figures.covered
           && figures.largest_island >= SHEET_ISLAND_SHARE;
}
