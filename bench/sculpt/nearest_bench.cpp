// Nearest points on a surface, the project's index beside CGAL's AABB tree
// (the peer) on the same triangles and the same points.  Reading:
// - Build/*: the index made from the triangles.
// - Query/*: 10,000 points, each one's distance to the surface; the points
//   lie one after another along a path through the surface's box, as the
//   samples of a deviation do, and each query is on its own (no bound
//   carried over), so that the two indexes answer the same question.
// Surfaces: a soup of N triangles whose corners are random in a unit cube
// (every triangle crosses most others: the case an index of whole
// triangles cannot prune), and a sphere of N triangles (the even case).
#include "sculpt/surface_distance.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#ifdef QELMPRIMS_WITH_CGAL
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace {

struct random_numbers {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return double(state >> 11) / double(uint64_t(1) << 53);
    }
};

std::vector<point3> soup(int triangles)
{
    random_numbers r;
    std::vector<point3> corners;
    for (int i = 0; i < 3 * triangles; ++i)
        corners.push_back({r.next(), r.next(), r.next()});
    return corners;
}

std::vector<point3> sphere(int triangles)
{
    const int n = std::max(2, int(std::sqrt(triangles / 2.0)));
    const double pi = std::acos(-1.0);
    auto at = [&](int i, int j) {
        const double lon = 2 * pi * i / n, lat = pi * j / n - pi / 2;
        return point3{0.5 + 0.5 * std::cos(lat) * std::cos(lon), 0.5 + 0.5 * std::sin(lat),
                      0.5 + 0.5 * std::cos(lat) * std::sin(lon)};
    };
    std::vector<point3> corners;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const point3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            corners.insert(corners.end(), {a, b, c, a, c, d});
        }
    return corners;
}

// A winding path through the unit cube, 10,000 steps.
const std::vector<point3> &queries()
{
    static const std::vector<point3> points = [] {
        std::vector<point3> p;
        for (int k = 0; k < 10000; ++k) {
            const double t = k / 10000.0;
            p.push_back({0.5 + 0.45 * std::sin(37 * t), 0.5 + 0.45 * std::cos(23 * t), t});
        }
        return p;
    }();
    return points;
}

std::vector<point3> surface_of(int kind, int triangles)
{
    return kind == 0 ? soup(triangles) : sphere(triangles);
}

void arguments(benchmark::internal::Benchmark *b)
{
    // A soup's queries cost the peer about its whole triangle count each,
    // so the soups stop at 20,000 triangles.
    for (int triangles : {2000, 20000})
        b->Args({0, triangles});
    for (int triangles : {2000, 20000, 500000})
        b->Args({1, triangles});
    b->ArgNames({"sphere", "triangles"})->Unit(benchmark::kMillisecond);
}

void Build_ours(benchmark::State &state)
{
    const std::vector<point3> corners = surface_of(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(build_surface_index(corners));
}
BENCHMARK(Build_ours)->Apply(arguments);

void Query_ours(benchmark::State &state)
{
    const surface_index index = build_surface_index(surface_of(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        double sum = 0;
        for (const point3 &p : queries())
            sum += distance_to_surface(index, p);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Query_ours)->Apply(arguments);

#ifdef QELMPRIMS_WITH_CGAL
using kernel = CGAL::Simple_cartesian<double>;
using triangle = kernel::Triangle_3;
using primitive = CGAL::AABB_triangle_primitive<kernel, std::vector<triangle>::const_iterator>;
using tree = CGAL::AABB_tree<CGAL::AABB_traits<kernel, primitive>>;

std::vector<triangle> cgal_triangles(const std::vector<point3> &corners)
{
    std::vector<triangle> out;
    for (size_t i = 0; i < corners.size(); i += 3) {
        auto p = [&](size_t k) { return kernel::Point_3(corners[k].x, corners[k].y, corners[k].z); };
        out.emplace_back(p(i), p(i + 1), p(i + 2));
    }
    return out;
}

void Build_cgal(benchmark::State &state)
{
    const std::vector<triangle> triangles = cgal_triangles(surface_of(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        tree t(triangles.begin(), triangles.end());
        t.accelerate_distance_queries();
        benchmark::DoNotOptimize(t.size());
    }
}
BENCHMARK(Build_cgal)->Apply(arguments);

void Query_cgal(benchmark::State &state)
{
    const std::vector<triangle> triangles = cgal_triangles(surface_of(int(state.range(0)), int(state.range(1))));
    tree t(triangles.begin(), triangles.end());
    t.accelerate_distance_queries();
    for (auto _ : state) {
        double sum = 0;
        for (const point3 &p : queries())
            sum += std::sqrt(t.squared_distance(kernel::Point_3(p.x, p.y, p.z)));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Query_cgal)->Apply(arguments);
#endif

}  // namespace

BENCHMARK_MAIN();
