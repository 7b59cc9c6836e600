#include "crease_snap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

struct segment {
    double u0, v0, u1, v1;
};

point3 normal_of(const surface_piece &piece, const std::array<int, 3> &t)
{
    const point3 a = piece.positions[size_t(t[0])], b = piece.positions[size_t(t[1])],
                 c = piece.positions[size_t(t[2])];
    const point3 e = {b.x - a.x, b.y - a.y, b.z - a.z}, f = {c.x - a.x, c.y - a.y, c.z - a.z};
    point3 n = {e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0)
        n = {n.x / length, n.y / length, n.z / length};
    return n;
}

// The sharp edges' images in the parameters, each from one of its triangles.
std::vector<segment> crease_segments(const surface_piece &piece, const surface_parameterization &map)
{
    std::unordered_map<uint64_t, int> half_edge;
    half_edge.reserve(piece.triangles.size() * 3);
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k)
            half_edge[key(piece.triangles[f][k], piece.triangles[f][(k + 1) % 3])] = int(f);
    const double limit = std::cos(CREASE_DEGREES * 3.14159265358979323846 / 180);
    std::vector<segment> creases;
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[f][k], b = piece.triangles[f][(k + 1) % 3];
            if (a > b)
                continue;  // once an edge, from the triangle that runs it a -> b
            const auto twin = half_edge.find(key(b, a));
            if (twin == half_edge.end())
                continue;
            const size_t ca = f * 3 + k, cb = f * 3 + (k + 1) % 3;
            if (map.pole[ca] || map.pole[cb])
                continue;
            const point3 n = normal_of(piece, piece.triangles[f]),
                         m = normal_of(piece, piece.triangles[size_t(twin->second)]);
            if (n.x * m.x + n.y * m.y + n.z * m.z < limit)
                creases.push_back({map.u[ca], map.v[ca], map.u[cb], map.v[cb]});
        }
    return creases;
}

// Where the grid line p -> q crosses the segment, as the share of the way
// from p; false when it does not.
bool crossing(double pu, double pv, double qu, double qv, const segment &s, double *share)
{
    const double du = qu - pu, dv = qv - pv, eu = s.u1 - s.u0, ev = s.v1 - s.v0;
    const double d = du * ev - dv * eu;
    if (!(std::fabs(d) > 1e-300))
        return false;
    const double a = ((s.u0 - pu) * ev - (s.v0 - pv) * eu) / d;
    const double b = ((s.u0 - pu) * dv - (s.v0 - pv) * du) / d;
    if (a < 0 || a > 1 || b < 0 || b > 1)
        return false;
    *share = a;
    return true;
}

}  // namespace

void snap_to_creases(const surface_piece &piece, const surface_parameterization &map, grid_warp *warp)
{
    const std::vector<segment> creases = crease_segments(piece, map);
    if (creases.empty())
        return;
    const bool wrap_u = map.type != SCULPT_PLANE, wrap_v = map.type == SCULPT_TORUS;

    // Buckets of the segments over the parameter square, periodic copies
    // placed where they reach into it.
    constexpr int SIDE = 64;
    std::vector<std::vector<int>> buckets(size_t(SIDE) * SIDE);
    auto cell = [](double x) { return std::clamp(int(std::floor(x * SIDE)), 0, SIDE - 1); };
    for (size_t i = 0; i < creases.size(); ++i) {
        const segment &s = creases[i];
        for (int du = wrap_u ? -1 : 0; du <= (wrap_u ? 1 : 0); ++du)
            for (int dv = wrap_v ? -1 : 0; dv <= (wrap_v ? 1 : 0); ++dv) {
                const double lu = std::min(s.u0, s.u1) + du, hu = std::max(s.u0, s.u1) + du;
                const double lv = std::min(s.v0, s.v1) + dv, hv = std::max(s.v0, s.v1) + dv;
                if (hu < 0 || lu > 1 || hv < 0 || lv > 1)
                    continue;
                for (int r = cell(lv); r <= cell(hv); ++r)
                    for (int c = cell(lu); c <= cell(hu); ++c)
                        buckets[size_t(r) * SIDE + c].push_back(int(i) * 9 + (du + 1) * 3 + (dv + 1));
            }
    }
    auto shifted = [&](int entry) {
        segment s = creases[size_t(entry / 9)];
        const double du = (entry % 9) / 3 - 1, dv = entry % 3 - 1;
        return segment{s.u0 + du, s.v0 + dv, s.u1 + du, s.v1 + dv};
    };

    const int columns = warp->size.t + 1, rows = warp->size.s + 1;
    const int last_t = warp->size.t, last_s = warp->size.s;
    // Whether vertex (t, s) may move along a row (`along_row`) or a column.
    // Poles stay; a border or a loop's vertex moves only along it; a
    // seam's first column (or a torus's first row) moves along itself, its
    // twin on the far side following; the twin itself waits for it.
    auto movable = [&](int t, int s, bool along_row) {
        const bool edge_t = t == 0 || t == last_t, edge_s = s == 0 || s == last_s;
        switch (map.type) {
            case SCULPT_PLANE:
                return !(edge_t && along_row) && !(edge_s && !along_row);
            case SCULPT_SPHERE:
                return !edge_s && !(edge_t && (along_row || t == last_t));
            case SCULPT_CYLINDER:
                return !(edge_s && !along_row) && !(edge_t && (along_row || t == last_t));
            case SCULPT_TORUS:
                return !(edge_t && (along_row || t == last_t)) && !(edge_s && (!along_row || s == last_s));
        }
        return false;
    };
    const std::vector<double> u = warp->u, v = warp->v;
    std::vector<double> best(u.size(), 0.5);  // share of the line's way moved; under a half
    std::vector<double> to_u = u, to_v = v;
    std::vector<int> seen;
    auto line = [&](int from, int to, bool along_row) {
        const double pu = u[size_t(from)], pv = v[size_t(from)], qu = u[size_t(to)], qv = v[size_t(to)];
        seen.clear();
        for (int r = cell(std::min(pv, qv)); r <= cell(std::max(pv, qv)); ++r)
            for (int c = cell(std::min(pu, qu)); c <= cell(std::max(pu, qu)); ++c)
                for (int entry : buckets[size_t(r) * SIDE + c]) {
                    if (std::find(seen.begin(), seen.end(), entry) != seen.end())
                        continue;
                    seen.push_back(entry);
                    double share;
                    if (!crossing(pu, pv, qu, qv, shifted(entry), &share))
                        continue;
                    // The nearer end moves, if the type lets it.
                    const bool first = share < 0.5;
                    const int moved = first ? from : to;
                    const double way = first ? share : 1 - share;
                    const int t = moved % columns, s = moved / columns;
                    if (!movable(t, s, along_row) || way >= best[size_t(moved)])
                        continue;
                    best[size_t(moved)] = way;
                    to_u[size_t(moved)] = pu + share * (qu - pu);
                    to_v[size_t(moved)] = pv + share * (qv - pv);
                }
    };
    for (int s = 0; s < rows; ++s)
        for (int t = 0; t < columns; ++t) {
            const int at = s * columns + t;
            if (t + 1 < columns)
                line(at, at + 1, true);
            if (s + 1 < rows)
                line(at, at + columns, false);
        }
    // The twins on the far side of the seams follow their first ones.
    if (map.type != SCULPT_PLANE)
        for (int s = 0; s < rows; ++s) {
            to_u[size_t(s) * columns + last_t] = to_u[size_t(s) * columns] + 1;
            to_v[size_t(s) * columns + last_t] = to_v[size_t(s) * columns];
        }
    if (map.type == SCULPT_TORUS)
        for (int t = 0; t < columns; ++t) {
            to_u[size_t(last_s) * columns + t] = to_u[size_t(t)];
            to_v[size_t(last_s) * columns + t] = to_v[size_t(t)] + 1;
        }
    warp->u = to_u;
    warp->v = to_v;
}
