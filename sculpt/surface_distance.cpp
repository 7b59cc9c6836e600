#include "surface_distance.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

point3 along(point3 a, point3 d, double k)
{
    return {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z};
}

// The closest point of triangle abc to p, by the regions of the triangle's
// plane (Ericson, Real-Time Collision Detection, 5.1.5).
point3 closest_on_triangle(point3 p, point3 a, point3 b, point3 c)
{
    const point3 ab = minus(b, a), ac = minus(c, a), ap = minus(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const point3 bp = minus(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return along(a, ab, d1 / (d1 - d3));
    const point3 cp = minus(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return along(b, minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    if (!(sum > 0))
        return a;  // degenerate triangle: its corners are all there is
    const double v = vb / sum, w = vc / sum;
    return along(along(a, ab, v), ac, w);
}

double squared_distance_to_box(point3 p, point3 low, point3 high)
{
    const double dx = std::max({low.x - p.x, 0.0, p.x - high.x});
    const double dy = std::max({low.y - p.y, 0.0, p.y - high.y});
    const double dz = std::max({low.z - p.z, 0.0, p.z - high.z});
    return dx * dx + dy * dy + dz * dz;
}

struct box {
    point3 low = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void add(point3 q)
    {
        low = {std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z)};
        high = {std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z)};
    }
    void add(const box &b)
    {
        add(b.low);
        add(b.high);
    }
    double extent(int axis) const
    {
        return axis == 0 ? high.x - low.x : axis == 1 ? high.y - low.y : high.z - low.z;
    }
    double longest() const { return std::max({high.x - low.x, high.y - low.y, high.z - low.z}); }
    double half_area() const
    {
        const point3 e = minus(high, low);
        return e.x * e.y + e.y * e.z + e.z * e.x;
    }
    double centre(int axis) const
    {
        return axis == 0 ? (low.x + high.x) / 2 : axis == 1 ? (low.y + high.y) / 2 : (low.z + high.z) / 2;
    }
};

// A piece of a triangle, with the box that holds it.
struct piece {
    box bounds;
    int triangle;
};

point3 midpoint(point3 a, point3 b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// How many times a triangle whose box's longest side is `longest` is cut in
// four, at its edges' midpoints, for its pieces to be no longer than
// `limit`: each cut halves every side of the pieces' boxes (the four are
// the triangle at half scale, the middle one turned about), so the pieces
// of k cuts are 4^k boxes of 1 / 2^k its size.
int cuts_for(double longest, double limit, int most)
{
    int k = 0;
    while (k < most && longest > limit) {
        longest /= 2;
        ++k;
    }
    return k;
}

// The pieces of triangle abc after `cuts` cuts.  Midpoints are rounded, so
// each piece's box is widened by a few units in the last place of the
// triangle's own size: the pieces' boxes then hold every point of the
// triangle, and a search that skips a box skips no nearer point.
void cut_triangle(point3 a, point3 b, point3 c, int cuts, int triangle, double margin, std::vector<piece> &out)
{
    if (cuts == 0) {
        piece p{{}, triangle};
        p.bounds.add(a);
        p.bounds.add(b);
        p.bounds.add(c);
        p.bounds.low = {p.bounds.low.x - margin, p.bounds.low.y - margin, p.bounds.low.z - margin};
        p.bounds.high = {p.bounds.high.x + margin, p.bounds.high.y + margin, p.bounds.high.z + margin};
        out.push_back(p);
        return;
    }
    const point3 ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    cut_triangle(a, ab, ca, cuts - 1, triangle, margin, out);
    cut_triangle(ab, b, bc, cuts - 1, triangle, margin, out);
    cut_triangle(ca, bc, c, cuts - 1, triangle, margin, out);
    cut_triangle(ab, bc, ca, cuts - 1, triangle, margin, out);
}

// Pieces for the tree.  A surface of n triangles spread over a box of side
// D has triangles about D / sqrt(n) across; one much longer than that (four
// times) overlaps others, and is cut, no finer than a budget of pieces
// allows: a few times the triangle count, and never under a quarter of a
// million, so that a small surface of long spikes is cut finely while a
// large one stays within a few times its own memory.  An even mesh stays
// whole.
std::vector<piece> cut_into_pieces(const std::vector<point3> &corners)
{
    const int triangles = int(corners.size() / 3);
    std::vector<double> longest(static_cast<size_t>(triangles));
    box scene_box;
    double scene = 0;
    for (int t = 0; t < triangles; ++t) {
        box b;
        for (int k = 0; k < 3; ++k) {
            const point3 q = corners[3 * size_t(t) + k];
            b.add(q);
            if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) {
                scene_box.add(q);
                scene = std::max({scene, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
            }
        }
        longest[size_t(t)] = std::isfinite(b.longest()) ? b.longest() : 0;
    }
    constexpr int MOST_CUTS = 8;
    const double budget = std::max(4.0 * triangles, double(1 << 18));
    const double even = 4 * scene_box.longest() / std::sqrt(double(triangles));
    auto count = [&](double at) {
        double pieces = 0;
        for (double l : longest)
            pieces += double(1 << (2 * cuts_for(l, at, MOST_CUTS)));
        return pieces;
    };
    // Halving the limit from the longest side down finds the finest cut
    // the budget allows.
    double limit = *std::max_element(longest.begin(), longest.end());
    while (limit / 2 > 0 && limit / 2 >= even && count(limit / 2) <= budget)
        limit /= 2;
    if (!(limit > 0))
        limit = HUGE_VAL;

    const double margin = 8 * std::numeric_limits<double>::epsilon() * (std::isfinite(scene) ? scene : 0);
    std::vector<piece> pieces;
    pieces.reserve(size_t(std::min(count(limit), budget + triangles)));
    for (int t = 0; t < triangles; ++t)
        cut_triangle(corners[3 * size_t(t)], corners[3 * size_t(t) + 1], corners[3 * size_t(t) + 2],
                     cuts_for(longest[size_t(t)], limit, MOST_CUTS), t, margin, pieces);
    return pieces;
}

// Top-down build by the surface area heuristic over binned centres (Wald,
// "On fast construction of SAH-based bounding volume hierarchies", 2007):
// each split is the one of 16 planes an axis that least sums each side's
// box area times its count; where no plane separates the centres, the
// median by centre splits.
struct builder {
    std::vector<piece> &pieces;
    std::vector<surface_index::node> &nodes;

    static constexpr int LEAF = 4;
    static constexpr int BINS = 16;

    // Below this depth the surface area heuristic chooses; from it on the
    // median does, so that the tree is never deeper than the searches'
    // stacks.
    static constexpr int FREE_DEPTH = 48;

    void build(int index, int first, int count, int depth)
    {
        box bounds, centres;
        for (int i = first; i < first + count; ++i) {
            bounds.add(pieces[size_t(i)].bounds);
            const box &b = pieces[size_t(i)].bounds;
            centres.add(point3{(b.low.x + b.high.x) / 2, (b.low.y + b.high.y) / 2, (b.low.z + b.high.z) / 2});
        }
        nodes[size_t(index)].low = bounds.low;
        nodes[size_t(index)].high = bounds.high;
        nodes[size_t(index)].first = first;
        nodes[size_t(index)].count = count;
        if (count <= LEAF)
            return;

        int best_axis = -1, best_bin = 0;
        double best_cost = count * bounds.half_area();
        for (int axis = 0; axis < 3 && depth < FREE_DEPTH; ++axis) {
            const double lo = axis == 0 ? centres.low.x : axis == 1 ? centres.low.y : centres.low.z;
            const double width = centres.extent(axis);
            if (!(width > 0) || !std::isfinite(width))
                continue;
            box bin_box[BINS];
            int bin_count[BINS] = {};
            for (int i = first; i < first + count; ++i) {
                const int b = bin_of(pieces[size_t(i)].bounds.centre(axis), lo, width);
                bin_box[b].add(pieces[size_t(i)].bounds);
                ++bin_count[b];
            }
            double right_area[BINS];
            int right_count[BINS];
            box right;
            int n = 0;
            for (int b = BINS - 1; b > 0; --b) {
                right.add(bin_box[b]);
                n += bin_count[b];
                right_area[b] = right.half_area();
                right_count[b] = n;
            }
            box left;
            n = 0;
            for (int b = 0; b < BINS - 1; ++b) {
                left.add(bin_box[b]);
                n += bin_count[b];
                if (n == 0 || right_count[b + 1] == 0)
                    continue;
                const double cost = n * left.half_area() + right_count[b + 1] * right_area[b + 1];
                if (cost < best_cost) {
                    best_cost = cost;
                    best_axis = axis;
                    best_bin = b;
                }
            }
        }

        int half;
        if (best_axis >= 0) {
            const double lo = best_axis == 0 ? centres.low.x : best_axis == 1 ? centres.low.y : centres.low.z;
            const double width = centres.extent(best_axis);
            piece *middle = std::partition(pieces.data() + first, pieces.data() + first + count, [&](const piece &p) {
                return bin_of(p.bounds.centre(best_axis), lo, width) <= best_bin;
            });
            half = int(middle - (pieces.data() + first));
        } else {
            // Every split costs more than the leaf, or the centres coincide:
            // a leaf while small, else halves by the longest side's order.
            if (count <= 4 * LEAF && depth < FREE_DEPTH)
                return;
            const int axis = centres.extent(0) >= centres.extent(1) && centres.extent(0) >= centres.extent(2) ? 0
                             : centres.extent(1) >= centres.extent(2)                                     ? 1
                                                                                                          : 2;
            half = count / 2;
            std::nth_element(pieces.begin() + first, pieces.begin() + first + half, pieces.begin() + first + count,
                             [&](const piece &a, const piece &b) {
                                 return a.bounds.centre(axis) < b.bounds.centre(axis);
                             });
        }
        const int children = int(nodes.size());
        nodes.push_back({});
        nodes.push_back({});
        nodes[size_t(index)].first = children;
        nodes[size_t(index)].count = 0;
        build(children, first, half, depth + 1);
        build(children + 1, first + half, count - half, depth + 1);
    }

    static int bin_of(double at, double lo, double width)
    {
        const int b = int((at - lo) / width * BINS);
        return std::clamp(b, 0, BINS - 1);
    }
};

struct search {
    const surface_index &s;
    point3 p;
    double best;  // squared
    int triangle = -1;
    point3 point = {0, 0, 0};

    void run()
    {
        // Nearer child first; a branch is left once its box lies beyond the
        // best distance found.
        int stack[128];
        double reach[128];
        int depth = 0;
        stack[depth] = 0;
        reach[depth++] = squared_distance_to_box(p, s.nodes[0].low, s.nodes[0].high);
        while (depth > 0) {
            --depth;
            if (!(reach[depth] <= best))
                continue;
            const surface_index::node &n = s.nodes[size_t(stack[depth])];
            if (n.count > 0) {
                for (int i = n.first; i < n.first + n.count; ++i)
                    test(s.refs[size_t(i)]);
                continue;
            }
            const int a = n.first, b = n.first + 1;
            const double da = squared_distance_to_box(p, s.nodes[size_t(a)].low, s.nodes[size_t(a)].high);
            const double db = squared_distance_to_box(p, s.nodes[size_t(b)].low, s.nodes[size_t(b)].high);
            const bool a_first = da <= db;
            stack[depth] = a_first ? b : a;
            reach[depth++] = a_first ? db : da;
            stack[depth] = a_first ? a : b;
            reach[depth++] = a_first ? da : db;
        }
    }

    void test(int t)
    {
        const point3 q = closest_on_triangle(p, s.corners[3 * size_t(t)], s.corners[3 * size_t(t) + 1],
                                             s.corners[3 * size_t(t) + 2]);
        const double d = dot(minus(p, q), minus(p, q));
        if (d < best || (d == best && triangle >= 0 && t < triangle)) {
            best = d;
            triangle = t;
            point = q;
        }
    }
};

}  // namespace

surface_index build_surface_index(std::vector<point3> corners)
{
    assert(corners.size() % 3 == 0);
    surface_index index;
    index.corners = std::move(corners);
    if (index.corners.empty())
        return index;
    std::vector<piece> pieces = cut_into_pieces(index.corners);
    // A tree of n leaves of up to four pieces has fewer than 2n nodes.
    index.nodes.reserve(pieces.size() / 2 + 1);
    index.nodes.push_back({});
    builder{pieces, index.nodes}.build(0, 0, int(pieces.size()), 0);
    index.refs.reserve(pieces.size());
    for (const piece &p : pieces)
        index.refs.push_back(p.triangle);
    return index;
}

surface_point nearest_on_surface(const surface_index &surface, point3 p, double bound)
{
    surface_point result;
    result.distance = bound;
    if (surface.nodes.empty())
        return result;
    search s{surface, p, bound * bound};
    s.run();
    if (s.triangle >= 0) {
        result.point = s.point;
        result.triangle = s.triangle;
        result.distance = std::sqrt(s.best);
    }
    return result;
}

double distance_to_surface(const surface_index &surface, point3 p)
{
    return nearest_on_surface(surface, p).distance;
}

namespace {

// Samples taken one after another lie close together, so the distance of
// the one before, plus the step between them, bounds the next (the
// distance to a surface changes no faster than the point moves): the
// search starts with that bound and skips every branch beyond it.  The
// bound is widened a little against rounding; where nothing lies within
// it, the bound itself is the distance, to within that margin.
struct nearest_walk {
    const surface_index &to;
    bool started = false;
    point3 last = {0, 0, 0};
    double last_distance = 0;

    double distance(point3 p)
    {
        if (to.nodes.empty())
            return std::numeric_limits<double>::infinity();
        double bound = std::numeric_limits<double>::infinity();
        if (started) {
            const point3 step = minus(p, last);
            bound = (last_distance + std::sqrt(dot(step, step))) * (1 + 1e-12);
        }
        started = true;
        last = p;
        // Nothing within the bound leaves the bound, as its square's root
        // (the search compares squares).
        const surface_point hit = nearest_on_surface(to, p, bound);
        last_distance = hit.triangle >= 0 ? hit.distance : std::sqrt(bound * bound);
        return last_distance;
    }
};

double triangle_area(point3 a, point3 b, point3 c)
{
    const point3 ab = minus(b, a), ac = minus(c, a);
    const point3 n = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    return 0.5 * std::sqrt(dot(n, n));
}

}  // namespace

surface_deviation measure_deviation(const std::vector<point3> &from, const surface_index &to, int divisions)
{
    assert(divisions >= 1 && from.size() % 3 == 0);
    surface_deviation result;
    double weighted = 0, weight = 0, unweighted = 0;
    const int per_triangle = (divisions + 1) * (divisions + 2) / 2;
    nearest_walk walk{to};
    for (size_t i = 0; i < from.size(); i += 3) {
        const point3 a = from[i], ab = minus(from[i + 1], a), ac = minus(from[i + 2], a);
        const double share = triangle_area(from[i], from[i + 1], from[i + 2]) / per_triangle;
        for (int j = 0; j <= divisions; ++j)
            for (int k = 0; j + k <= divisions; ++k) {
                const point3 p = along(along(a, ab, double(j) / divisions), ac, double(k) / divisions);
                const double d = walk.distance(p);
                result.largest = std::max(result.largest, d);
                weighted += share * d * d;
                weight += share;
                unweighted += d * d;
                ++result.samples;
            }
    }
    // A surface of no area (every triangle collapsed) still has points
    // whose distance counts; weigh them alike then.
    if (weight > 0)
        result.rms = std::sqrt(weighted / weight);
    else if (result.samples > 0)
        result.rms = std::sqrt(unweighted / result.samples);
    return result;
}

surface_deviation measure_deviation_by_area(const std::vector<point3> &from, const surface_index &to,
                                            int samples)
{
    assert(samples >= 1 && from.size() % 3 == 0);
    double total = 0;
    for (size_t i = 0; i < from.size(); i += 3)
        total += triangle_area(from[i], from[i + 1], from[i + 2]);
    if (!(total > 0))
        return measure_deviation(from, to, 1);
    // Sample n falls at (n + 1/2) spacings of area along the triangles in
    // their order, so each stands for an equal share of the area; within
    // its triangle it takes a point of the plastic-number sequence (a
    // low-discrepancy sequence in the square, folded into the triangle),
    // so that the samples of one triangle spread over it.
    const double spacing = total / samples;
    constexpr double G1 = 0.7548776662466927, G2 = 0.5698402909980532;  // 1/p, 1/p^2
    surface_deviation result;
    double squares = 0, reached = 0;
    int n = 0;
    nearest_walk walk{to};
    for (size_t i = 0; i < from.size() && n < samples; i += 3) {
        reached += triangle_area(from[i], from[i + 1], from[i + 2]);
        const point3 a = from[i], ab = minus(from[i + 1], a), ac = minus(from[i + 2], a);
        for (; n < samples && (n + 0.5) * spacing <= reached; ++n) {
            double r1 = std::fmod(0.5 + G1 * n, 1.0), r2 = std::fmod(0.5 + G2 * n, 1.0);
            if (r1 + r2 > 1) {
                r1 = 1 - r1;
                r2 = 1 - r2;
            }
            const double d = walk.distance(along(along(a, ab, r1), ac, r2));
            result.largest = std::max(result.largest, d);
            squares += d * d;
            ++result.samples;
        }
    }
    if (result.samples > 0)
        result.rms = std::sqrt(squares / result.samples);
    return result;
}
