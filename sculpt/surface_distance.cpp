#include "surface_distance.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

point3 sub(point3 a, point3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(point3 a, point3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
point3 along(point3 a, point3 d, double k)
{
    return {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z};
}

// The closest point of triangle abc to p, by the regions of the triangle's
// plane (Ericson, Real-Time Collision Detection, 5.1.5).
point3 closest_on_triangle(point3 p, point3 a, point3 b, point3 c)
{
    const point3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const point3 bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return along(a, ab, d1 / (d1 - d3));
    const point3 cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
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

struct builder {
    std::vector<point3> &corners;
    std::vector<surface_index::node> &nodes;
    std::vector<int> order;

    point3 centre(int triangle) const
    {
        const point3 a = corners[3 * triangle], b = corners[3 * triangle + 1], c = corners[3 * triangle + 2];
        return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    }

    int build(int first, int count)
    {
        const int index = int(nodes.size());
        nodes.push_back({});
        point3 low = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int i = first; i < first + count; ++i)
            for (int k = 0; k < 3; ++k) {
                const point3 q = corners[3 * order[i] + k];
                low = {std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z)};
                high = {std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z)};
            }
        nodes[index].low = low;
        nodes[index].high = high;
        if (count <= 4) {
            nodes[index].first = first;
            nodes[index].count = count;
            return index;
        }
        // Split at the median along the box's longest side.
        const point3 extent = sub(high, low);
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        auto key = [&](int t) {
            const point3 c = centre(t);
            return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
        };
        const int half = count / 2;
        std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                         [&](int a, int b) { return key(a) < key(b); });
        const int left = build(first, half);
        const int right = build(first + half, count - half);
        nodes[index].count = 0;
        nodes[index].left = left;
        nodes[index].right = right;
        return index;
    }
};

void nearest(const surface_index &s, int index, point3 p, double &best)
{
    const surface_index::node &n = s.nodes[index];
    if (n.count > 0) {
        for (int i = n.first; i < n.first + n.count; ++i) {
            const point3 q = closest_on_triangle(p, s.corners[3 * i], s.corners[3 * i + 1],
                                                 s.corners[3 * i + 2]);
            best = std::min(best, dot(sub(p, q), sub(p, q)));
        }
        return;
    }
    int first = n.left, second = n.right;
    double d_first = squared_distance_to_box(p, s.nodes[first].low, s.nodes[first].high);
    double d_second = squared_distance_to_box(p, s.nodes[second].low, s.nodes[second].high);
    if (d_second < d_first) {
        std::swap(first, second);
        std::swap(d_first, d_second);
    }
    if (d_first < best)
        nearest(s, first, p, best);
    if (d_second < best)
        nearest(s, second, p, best);
}

}  // namespace

surface_index build_surface_index(std::vector<point3> corners)
{
    assert(corners.size() % 3 == 0);
    surface_index index;
    const int triangles = int(corners.size() / 3);
    if (triangles == 0)
        return index;
    builder b{corners, index.nodes, {}};
    for (int i = 0; i < triangles; ++i)
        b.order.push_back(i);
    b.build(0, triangles);
    // Store the triangles in leaf order, so that each leaf's range is theirs.
    index.corners.reserve(corners.size());
    for (int t : b.order)
        index.corners.insert(index.corners.end(), corners.begin() + 3 * t, corners.begin() + 3 * t + 3);
    return index;
}

double distance_to_surface(const surface_index &surface, point3 p)
{
    if (surface.nodes.empty())
        return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    nearest(surface, 0, p, best);
    return std::sqrt(best);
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
        double best = std::numeric_limits<double>::infinity();
        if (started) {
            const point3 step = sub(p, last);
            const double bound = (last_distance + std::sqrt(dot(step, step))) * (1 + 1e-12);
            best = bound * bound;
        }
        nearest(to, 0, p, best);
        started = true;
        last = p;
        last_distance = std::sqrt(best);
        return last_distance;
    }
};

double triangle_area(point3 a, point3 b, point3 c)
{
    const point3 ab = sub(b, a), ac = sub(c, a);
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
        const point3 a = from[i], ab = sub(from[i + 1], a), ac = sub(from[i + 2], a);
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
        const point3 a = from[i], ab = sub(from[i + 1], a), ac = sub(from[i + 2], a);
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
