/*
 * Finds the surface point for a (u, v) coordinate by locating the triangle whose image holds it
 * and applying the same barycentric weights to the triangle's positions. build_parameter_lookup
 * sorts the triangles into a grid of buckets, and surface_point_at searches the coordinate's
 * bucket and then rings around it. Both rely on the same origin and cell size, and both treat the
 * u of a pole corner as free, so a change to either must keep them in step.
 */
#include "parameter_lookup.h"

#include <algorithm>
#include <cmath>

namespace {

struct corner_uv {
    double u[3], v[3];
};

// The triangle's image, its pole corners (if any) moved to the u asked for:
// a pole fan's triangle then covers the strip below its rim edge, and the
// point found runs straight from the pole to that edge.
corner_uv image_of(const parameter_lookup &lookup, int f, double u)
{
    corner_uv c;
    for (int k = 0; k < 3; ++k) {
        // The map's arrays run by triangle corner, not by vertex: triangle 5 has entries 15 to 17.
        const size_t i = size_t(f) * 3 + k;
        c.u[k] = lookup.map->pole[i] ? u : lookup.map->u[i];
        c.v[k] = lookup.map->v[i];
    }
    return c;
}

// Barycentric coordinates of (u, v) in the image; false for an image of no area.
bool barycentric(const corner_uv &c, double u, double v, double b[3])
{
    const double d = (c.u[1] - c.u[0]) * (c.v[2] - c.v[0]) - (c.u[2] - c.u[0]) * (c.v[1] - c.v[0]);
    // The divisor is twice the signed area, so either winding works. Written as a negation, the
    // test also turns away NaN.
    if (!(std::fabs(d) > 1e-300))
        return false;
    b[1] = ((u - c.u[0]) * (c.v[2] - c.v[0]) - (c.u[2] - c.u[0]) * (v - c.v[0])) / d;
    b[2] = ((c.u[1] - c.u[0]) * (v - c.v[0]) - (u - c.u[0]) * (c.v[1] - c.v[0])) / d;
    // The weights sum to one by construction, so a point outside the image shows as a negative
    // weight.
    b[0] = 1 - b[1] - b[2];
    return true;
}

point3 blend(const surface_piece &piece, int f, const double b[3])
{
    const auto &t = piece.triangles[size_t(f)];
    point3 p = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const point3 q = piece.positions[size_t(t[k])];
        p = {p.x + b[k] * q.x, p.y + b[k] * q.y, p.z + b[k] * q.z};
    }
    return p;
}

// The clamp takes in the far edge: with low_u 0, cell_u 0.25 and four columns, u = 1 gives 4 and
// becomes column 3.
int bucket_column(const parameter_lookup &l, double u)
{
    return std::clamp(int(std::floor((u - l.low_u) / l.cell_u)), 0, l.columns - 1);
}
int bucket_row(const parameter_lookup &l, double v)
{
    return std::clamp(int(std::floor((v - l.low_v) / l.cell_v)), 0, l.rows - 1);
}

}  // namespace

parameter_lookup build_parameter_lookup(const surface_piece &piece, const surface_parameterization &map)
{
    parameter_lookup l;
    l.piece = &piece;
    l.map = &map;
    l.wrap_u = map.type != SCULPT_PLANE;
    l.wrap_v = map.type == SCULPT_TORUS;
    const size_t count = piece.triangles.size();
    double high_u = -INFINITY, high_v = -INFINITY;
    l.low_u = l.low_v = INFINITY;
    for (size_t c = 0; c < count * 3; ++c) {
        // A pole's u is replaced by the query's in image_of, so it must not widen the range; its v
        // is real and counts.
        if (!map.pole[c]) {
            l.low_u = std::min(l.low_u, map.u[c]);
            high_u = std::max(high_u, map.u[c]);
        }
        l.low_v = std::min(l.low_v, map.v[c]);
        high_v = std::max(high_v, map.v[c]);
    }
    // No corner off the poles leaves the range inverted; a unit range keeps low_u finite.
    if (!(high_u >= l.low_u)) {
        l.low_u = 0;
        high_u = 1;
    }
    // About one triangle a bucket.
    const int side = std::clamp(int(std::sqrt(double(count))), 1, 4096);
    // 900 triangles give 30 columns and 30 rows; the clamp above caps the side at 4096 for very
    // large pieces.
    l.columns = l.rows = side;
    // The floor keeps the cell above zero when all corners share one u, since bucket_column
    // divides by it.
    l.cell_u = std::max(high_u - l.low_u, 1e-12) / side;
    l.cell_v = std::max(high_v - l.low_v, 1e-12) / side;
    std::vector<int> counts(size_t(side) * side + 1, 0);
    // Visits the buckets that the triangle's bounding rectangle touches. The counting and filling
    // passes both use it, so they agree on the buckets; the origin and cell sizes must be set
    // first.
    auto each_bucket = [&](size_t f, auto &&visit) {
        double lu = INFINITY, hu = -INFINITY, lv = INFINITY, hv = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const size_t c = f * 3 + k;
            if (!map.pole[c]) {
                lu = std::min(lu, map.u[c]);
                hu = std::max(hu, map.u[c]);
            }
            lv = std::min(lv, map.v[c]);
            hv = std::max(hv, map.v[c]);
        }
        for (int r = bucket_row(l, lv); r <= bucket_row(l, hv); ++r)
            for (int q = bucket_column(l, lu); q <= bucket_column(l, hu); ++q)
                visit(size_t(r) * side + q);
    };
    // Counted one slot ahead, so that the running sum gives each bucket's start: counts of 2, 0
    // and 3 are stored as 0, 2, 0, 3 and sum to 0, 2, 2, 5.
    for (size_t f = 0; f < count; ++f)
        each_bucket(f, [&](size_t b) { ++counts[b + 1]; });
    for (size_t b = 1; b < counts.size(); ++b)
        counts[b] += counts[b - 1];
    // Copied before the fill, which moves counts[b] along as its write position.
    l.first = counts;
    l.triangles.resize(size_t(counts.back()));
    for (size_t f = 0; f < count; ++f)
        each_bucket(f, [&](size_t b) { l.triangles[size_t(counts[b]++)] = int(f); });
    return l;
}

point3 surface_point_at(const parameter_lookup &lookup, double u, double v)
{
    // Periodic coordinates are tried once a period each way, since a
    // triangle on the seam has its image past the square's edge.
    double best_score = -INFINITY, best[3] = {1, 0, 0};
    int best_face = -1;
    const int reach_u = lookup.wrap_u ? 1 : 0, reach_v = lookup.wrap_v ? 1 : 0;
    // A wider ring is searched only while no image holds the coordinate, with a little slack for
    // rounding, and at most three buckets out.
    for (int ring = 0; ring <= 3 && !(best_score >= -1e-9); ++ring)
        for (int du = -reach_u; du <= reach_u; ++du)
            for (int dv = -reach_v; dv <= reach_v; ++dv) {
                const double qu = u + du, qv = v + dv;
                // Not clamped, unlike bucket_column: a query outside the grid keeps its distance,
                // and the bounds test below drops buckets that do not exist.
                const int column = int(std::floor((qu - lookup.low_u) / lookup.cell_u));
                const int row = int(std::floor((qv - lookup.low_v) / lookup.cell_v));
                for (int r = row - ring; r <= row + ring; ++r)
                    for (int c = column - ring; c <= column + ring; ++c) {
                        if (r < 0 || c < 0 || r >= lookup.rows || c >= lookup.columns)
                            continue;
                        if (ring > 0 && std::abs(r - row) != ring && std::abs(c - column) != ring)
                            continue;  // the inner buckets were searched already
                        const size_t b = size_t(r) * lookup.columns + c;
                        for (int i = lookup.first[b]; i < lookup.first[b + 1]; ++i) {
                            const int f = lookup.triangles[size_t(i)];
                            double w[3];
                            if (!barycentric(image_of(lookup, f, qu), qu, qv, w))
                                continue;
                            // The smallest weight is the score: 0.5, 0.3, 0.2 scores 0.2 and lies
                            // inside, while 1.1, 0.1, -0.2 scores -0.2 and lies outside.
                            const double score = std::min({w[0], w[1], w[2]});
                            if (score > best_score) {
                                best_score = score;
                                best_face = f;
                                std::copy(w, w + 3, best);
                            }
                        }
                    }
            }
    // No triangle with a usable image was near, so the first vertex stands in, or the origin when
    // there is none.
    if (best_face < 0)
        return lookup.piece->positions.empty() ? point3{0, 0, 0} : lookup.piece->positions[0];
    if (best_score < 0) {
        // Outside every image: the nearest point of the best one's, near
        // enough by clamping its weights and spreading the rest.
        double sum = 0;
        // Weights 1.1, 0.1, -0.2 become 1.1, 0.1, 0 with sum 1.2, then about 0.92, 0.08, 0.
        // Dropping negatives from a sum of one cannot bring it to zero, so the division holds.
        for (double &w : best) {
            w = std::max(w, 0.0);
            sum += w;
        }
        for (double &w : best)
            w /= sum;
    }
    return blend(*lookup.piece, best_face, best);
}
