#include "texture_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct uv {
    double u, v;
};

double cross(uv a, uv b)
{
    return a.u * b.v - a.v * b.u;
}
uv sub(uv a, uv b)
{
    return {a.u - b.u, a.v - b.v};
}
double dot(uv a, uv b)
{
    return a.u * b.u + a.v * b.v;
}

// The triangle number is widened before it is tripled: as an int, the product would overflow above
// triangle 715,827,882.
uv corner_uv(const textured_surface &s, int triangle, int k)
{
    const textured_corner &c = s.corners[3 * size_t(triangle) + k];
    return {c.u, c.v};
}

// Twice the signed area; the sign tells which way the corners wind in texture space, so callers
// that want size take the magnitude.
double texture_area2(const textured_surface &s, int triangle)
{
    const uv a = corner_uv(s, triangle, 0);
    return cross(sub(corner_uv(s, triangle, 1), a), sub(corner_uv(s, triangle, 2), a));
}

// Points on an edge, whose weights come out a rounding error below zero,
// count as covered.
constexpr double EDGE_TOLERANCE = 1e-9;

struct weights {
    double a, b, c;
};

// Each weight is a ratio of two signed areas, so the winding cancels out. The triangle must have
// area, which the index sees to by listing only usable ones. With corners (0,0), (1,0), (0,1) and
// p = (0.25, 0.5), wb is 0.25, wc is 0.5 and wa the remaining 0.25. *w is written only when the
// point is covered.
bool barycentric_inside(const textured_surface &s, int triangle, uv p, weights *w)
{
    const uv a = corner_uv(s, triangle, 0), b = corner_uv(s, triangle, 1), c = corner_uv(s, triangle, 2);
    const double area = cross(sub(b, a), sub(c, a));
    const double wb = cross(sub(p, a), sub(c, a)) / area;
    const double wc = cross(sub(b, a), sub(p, a)) / area;
    const double wa = 1 - wb - wc;
    if (wa < -EDGE_TOLERANCE || wb < -EDGE_TOLERANCE || wc < -EDGE_TOLERANCE)
        return false;
    *w = {wa, wb, wc};
    return true;
}

// The point of triangle abc nearest to p, as weights of its corners
// (Ericson, Real-Time Collision Detection, 5.1.5, in the plane).
weights nearest_weights(uv p, uv a, uv b, uv c)
{
    const uv ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return {1, 0, 0};
    const uv bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return {0, 1, 0};
    const double vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab: p projects between its ends, on the side away from c. For corners (0,0),
    // (1,0), (0,1) and p = (0.25, -1), d1 is 0.25 and d3 is -0.75, so t is 0.25 and the weights
    // are 0.75, 0.25, 0.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double t = d1 / (d1 - d3);
        return {1 - t, t, 0};
    }
    const uv cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return {0, 0, 1};
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double t = d2 / (d2 - d6);
        return {1 - t, 0, t};
    }
    const double va = d3 * d6 - d5 * d4;
    // Edge bc has no dot products of its own; the differences d4 - d3 and d5 - d6 measure p along
    // it from b and from c. In the same triangle p = (1, 1) gives 1 and 1, hence t = 0.5, the
    // middle of the edge.
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {0, 1 - t, t};
    }
    // No corner or edge region took p, so it lies inside, and the three partial areas divided by
    // their sum are its weights.
    const double sum = va + vb + vc;
    return {va / sum, vb / sum, vc / sum};
}

point3 interpolate(const textured_surface &s, int triangle, weights w)
{
    const point3 a = s.corners[3 * size_t(triangle)].position;
    const point3 b = s.corners[3 * size_t(triangle) + 1].position;
    const point3 c = s.corners[3 * size_t(triangle) + 2].position;
    // A weight of exactly 1 gives the corner itself, bit for bit.
    if (w.a == 1)
        return a;
    if (w.b == 1)
        return b;
    if (w.c == 1)
        return c;
    return {w.a * a.x + w.b * b.x + w.c * c.x, w.a * a.y + w.b * b.y + w.c * c.y,
            w.a * a.z + w.b * b.z + w.c * c.z};
}

// Values off either end go to the border cell: with four cells of 0.25 from 0, the value 1 gives k
// = 4 and lands in cell 3. The negated test also sends NaN to cell 0, and the comparison with
// count comes before the cast, so a huge k is never converted to int.
int clamp_cell(double at, double origin, double size, int count)
{
    const double k = std::floor((at - origin) / size);
    if (!(k >= 0))
        return 0;
    return k >= count ? count - 1 : int(k);
}

// A box in texture space, grown corner by corner.
struct uv_box {
    double lu = HUGE_VAL, lv = HUGE_VAL, hu = -HUGE_VAL, hv = -HUGE_VAL;

    void add(uv c)
    {
        lu = std::min(lu, c.u);
        lv = std::min(lv, c.v);
        hu = std::max(hu, c.u);
        hv = std::max(hv, c.v);
    }
};

// The cells a triangle's texture box meets: columns c0 to c1, rows r0 to r1.
struct cell_range {
    int c0, c1, r0, r1;
};
cell_range cells_of(const textured_surface &surface, const texture_index &index, int t)
{
    uv_box b;
    for (int k = 0; k < 3; ++k)
        b.add(corner_uv(surface, t, k));
    return {clamp_cell(b.lu, index.u0, index.cell_u, index.columns),
            clamp_cell(b.hu, index.u0, index.cell_u, index.columns),
            clamp_cell(b.lv, index.v0, index.cell_v, index.rows), clamp_cell(b.hv, index.v0, index.cell_v, index.rows)};
}

}  // namespace

texture_index build_texture_index(const textured_surface &surface)
{
    texture_index index;
    index.surface = &surface;
    const int triangles = int(surface.corners.size() / 3);

    // The grid spans the unit square, where every query falls, and every
    // usable triangle's texture box.
    uv_box span;
    span.add({0, 0});
    span.add({1, 1});
    std::vector<char> usable(size_t(triangles), 0);
    for (int t = 0; t < triangles; ++t) {
        const double area = texture_area2(surface, t);
        if (!(std::fabs(area) > 0) || !std::isfinite(area))
            continue;
        usable[t] = 1;
        ++index.usable;
        for (int k = 0; k < 3; ++k)
            span.add(corner_uv(surface, t, k));
    }
    const double low_u = span.lu, low_v = span.lv, high_u = span.hu, high_v = span.hv;
    // About one triangle a cell over the unit square, within bounds that
    // keep the grid's memory small whatever the layout.  A triangle is
    // listed in every cell its texture box meets, so large overlapping
    // triangles (a soup laid out at random) would list each in most cells:
    // the grid is made coarser until the lists hold at most a budget of
    // entries (eight a triangle, and a million besides).  Which triangle a
    // query finds does not depend on the grid, only how fast it finds it.
    int side = std::clamp(int(std::sqrt(double(std::max(index.usable, 1)))), 1, 2048);
    const double budget = 8.0 * index.usable + double(1 << 20);
    for (;;) {
        // Clamped before the conversion: coordinates of any size (1e30)
        // give spans no int holds.
        auto cells_across = [side](double span) {
            const double wanted = std::ceil(side * span);
            return wanted >= 4.0 * side ? 4 * side : wanted >= 1 ? int(wanted) : 1;
        };
        index.columns = cells_across(high_u - low_u);
        index.rows = cells_across(high_v - low_v);
        index.u0 = low_u;
        index.v0 = low_v;
        index.cell_u = (high_u - low_u) / index.columns;
        index.cell_v = (high_v - low_v) / index.rows;
        if (side == 1)
            break;
        double entries = 0;
        for (int t = 0; t < triangles && entries <= budget; ++t)
            if (usable[t]) {
                const cell_range r = cells_of(surface, index, t);
                entries += double(r.c1 - r.c0 + 1) * double(r.r1 - r.r0 + 1);
            }
        if (entries <= budget)
            break;
        side /= 2;
    }

    // Two passes: count each cell's triangles, then place them, so that
    // each cell's list comes out in surface order.
    const size_t cell_count = size_t(index.columns) * index.rows;
    std::vector<int> count(cell_count + 1, 0);
    auto for_each_cell = [&](int t, auto &&visit) {
        const cell_range range = cells_of(surface, index, t);
        for (int r = range.r0; r <= range.r1; ++r)
            for (int c = range.c0; c <= range.c1; ++c)
                visit(size_t(r) * index.columns + c);
    };
    for (int t = 0; t < triangles; ++t)
        if (usable[t])
            for_each_cell(t, [&](size_t cell) { ++count[cell + 1]; });
    for (size_t i = 0; i < cell_count; ++i)
        count[i + 1] += count[i];
    index.cell_start = count;
    index.cells.resize(size_t(count[cell_count]));
    for (int t = 0; t < triangles; ++t)
        if (usable[t])
            for_each_cell(t, [&](size_t cell) { index.cells[size_t(count[cell]++)] = t; });
    return index;
}

texture_hit surface_point_at(const texture_index &index, double u, double v)
{
    texture_hit hit;
    if (index.usable == 0)
        return hit;
    const textured_surface &s = *index.surface;
    const uv p = {u, v};
    const int column = clamp_cell(u, index.u0, index.cell_u, index.columns);
    const int row = clamp_cell(v, index.v0, index.cell_v, index.rows);

    const size_t home = size_t(row) * index.columns + column;
    // A triangle that holds p has a box meeting p's cell, so this one list is enough, and its
    // ascending order makes the first match the lowest number.
    for (int i = index.cell_start[home]; i < index.cell_start[home + 1]; ++i) {
        weights w;
        if (barycentric_inside(s, index.cells[size_t(i)], p, &w)) {
            hit.triangle = index.cells[size_t(i)];
            hit.position = interpolate(s, hit.triangle, w);
            hit.covered = true;
            return hit;
        }
    }

    // Ring by ring outward.  Every point of a cell in ring r + 1 lies at
    // least r cells' width from p, so once the best distance is within that
    // no farther ring can hold a nearer point.
    double best = std::numeric_limits<double>::infinity();
    weights best_weights = {1, 0, 0};
    // The shorter cell side keeps the ring distance a lower bound in both directions.
    const double step = std::min(index.cell_u, index.cell_v);
    const int rings = std::max(index.columns, index.rows);
    for (int r = 0; r <= rings; ++r) {
        for (int dr = -r; dr <= r; ++dr) {
            const int y = row + dr;
            if (y < 0 || y >= index.rows)
                continue;
            const bool edge_row = dr == -r || dr == r;
            // Top and bottom rows are walked in full, the rows between only at their two ends.
            // Ring 2 thus visits 5 + 5 + 3 * 2 = 16 cells.
            for (int dc = -r; dc <= r; dc += edge_row ? 1 : 2 * r) {
                const int x = column + dc;
                if (x >= 0 && x < index.columns) {
                    const size_t cell = size_t(y) * index.columns + x;
                    for (int i = index.cell_start[cell]; i < index.cell_start[cell + 1]; ++i) {
                        const int t = index.cells[size_t(i)];
                        const uv a = corner_uv(s, t, 0), b = corner_uv(s, t, 1), c = corner_uv(s, t, 2);
                        const weights w = nearest_weights(p, a, b, c);
                        const uv q = {w.a * a.u + w.b * b.u + w.c * c.u, w.a * a.v + w.b * b.v + w.c * c.v};
                        const double d = dot(sub(p, q), sub(p, q));
                        // Squared distances are compared. Cells are not met in surface order, so a
                        // tie is settled by the lower triangle number.
                        if (d < best || (d == best && t < hit.triangle)) {
                            best = d;
                            best_weights = w;
                            hit.triangle = t;
                        }
                    }
                }
                if (r == 0)
                    break;
            }
        }
        const double reach = r * step;
        if (hit.triangle >= 0 && best <= reach * reach)
            break;
    }
    hit.position = interpolate(s, hit.triangle, best_weights);
    return hit;
}

bool has_texture_layout(const textured_surface &surface)
{
    return !surface.has_drawn_box || build_texture_index(surface).usable > 0;
}
