/*
 * Finds the edges where a surface bends sharply and gives their images in parameter space, then
 * tests lines there against such images. One pass records which triangle runs each directed edge,
 * and a second looks up the reversed edge to compare the two faces' normals. The crossing test is
 * separate plane geometry and shares no state with that search.
 */
#include "sharp_edges.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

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

}  // namespace

std::vector<param_segment> crease_segments(const surface_piece &piece, const surface_parameterization &map)
{
    // Filled completely before any lookup, since an edge's twin may belong to a later triangle.
    std::unordered_map<uint64_t, int> half_edge;
    half_edge.reserve(piece.triangles.size() * 3);
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k)
            half_edge[key(piece.triangles[f][k], piece.triangles[f][(k + 1) % 3])] = int(f);
    const double limit = std::cos(CREASE_DEGREES * 3.14159265358979323846 / 180);
    std::vector<param_segment> creases;
    for (size_t f = 0; f < piece.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[f][k], b = piece.triangles[f][(k + 1) % 3];
            if (a > b)
                continue;  // once an edge, from the triangle that runs it a -> b
            const auto twin = half_edge.find(key(b, a));
            // No triangle runs the edge b -> a: a border, or neighbours wound inconsistently, so
            // there is no angle to measure.
            if (twin == half_edge.end())
                continue;
            // The map is indexed by triangle corner, not by vertex.
            const size_t ca = f * 3 + k, cb = f * 3 + (k + 1) % 3;
            if (map.pole[ca] || map.pole[cb])
                continue;
            const point3 n = normal_of(piece, piece.triangles[f]),
                         m = normal_of(piece, piece.triangles[size_t(twin->second)]);
            // Unit normals 45 degrees apart give 0.707, below the limit of about 0.866, so the
            // edge is kept; 20 degrees gives 0.94 and is not.
            if (n.x * m.x + n.y * m.y + n.z * m.z < limit)
                creases.push_back({map.u[ca], map.v[ca], map.u[cb], map.v[cb]});
        }
    return creases;
}

bool segment_crossing(double pu, double pv, double qu, double qv, const param_segment &s, double *share)
{
    const double du = qu - pu, dv = qv - pv, eu = s.u1 - s.u0, ev = s.v1 - s.v0;
    const double d = du * ev - dv * eu;
    // Parallel or zero-length input has no single crossing; the negated test also rejects NaN.
    if (!(std::fabs(d) > 1e-300))
        return false;
    // From (0,0) to (4,0) against (1,-1)-(1,1), d is 8, a is 0.25 and b is 0.5. Touching an end
    // counts as crossing.
    const double a = ((s.u0 - pu) * ev - (s.v0 - pv) * eu) / d;
    const double b = ((s.u0 - pu) * dv - (s.v0 - pv) * du) / d;
    if (a < 0 || a > 1 || b < 0 || b > 1)
        return false;
    *share = a;
    return true;
}
