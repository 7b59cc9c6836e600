// Point-to-surface distance in each region around a triangle, and the
// deviation of one surface from another at a known offset.
#include "sculpt/surface_distance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The right triangle (0,0,0), (1,0,0), (0,1,0) in the plane z = 0.
const std::vector<point3> TRIANGLE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(surface_distance, is_to_the_nearest_face_edge_or_corner)
{
    const surface_index index = build_surface_index(TRIANGLE);
    const struct {
        point3 p;
        double distance;
        const char *region;
    } cases[] = {
        {{0.25, 0.25, 2}, 2, "above the face"},
        {{0.25, 0.25, -0.5}, 0.5, "below the face"},
        {{0.5, -3, 4}, 5, "beyond the edge on y = 0"},
        {{1, 1, 0}, std::sqrt(0.5), "beyond the slanted edge"},
        {{-3, -4, 0}, 5, "beyond the corner at the origin"},
        {{2, -1, 0}, std::sqrt(2.0), "beyond the corner (1, 0, 0)"},
        {{0, 1, 0}, 0, "on a corner"},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(distance_to_surface(index, c.p), c.distance, 1e-12) << c.region;

    const surface_index degenerate = build_surface_index({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_NEAR(distance_to_surface(degenerate, {1, 1, 3}), 2, 1e-12);
    EXPECT_TRUE(std::isinf(distance_to_surface(build_surface_index({}), {0, 0, 0})));
}

TEST(surface_distance, tree_finds_the_same_nearest_triangle_as_a_search_of_all)
{
    // A bumpy sheet of many triangles: enough for the tree to have levels.
    std::vector<point3> sheet;
    auto height = [](int i, int j) { return 0.3 * std::sin(i * 0.7) * std::cos(j * 0.4); };
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const point3 a = {double(i), double(j), height(i, j)}, b = {i + 1.0, double(j), height(i + 1, j)};
            const point3 c = {i + 1.0, j + 1.0, height(i + 1, j + 1)},
                         d = {double(i), j + 1.0, height(i, j + 1)};
            sheet.insert(sheet.end(), {a, b, c, a, c, d});
        }
    // A soup of long triangles across a box, every one crossing many
    // others: the tree cuts them into pieces.  Some are repeated, so that
    // several triangles lie at the same distance.
    std::vector<point3> soup;
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double(state >> 8) / double(1u << 24);
    };
    for (int t = 0; t < 300; ++t)
        for (int k = 0; k < 3; ++k)
            soup.push_back({20 * next(), 20 * next(), 3 * next()});
    soup.insert(soup.end(), soup.begin(), soup.begin() + 30);

    for (const std::vector<point3> *surface : {&sheet, &soup}) {
        const surface_index index = build_surface_index(*surface);
        for (int k = 0; k < 50; ++k) {
            const point3 p = {-2 + 0.5 * k, 23 - 0.47 * k, std::cos(k * 1.3) * 3};
            double best = HUGE_VAL;
            int first = -1;
            for (size_t t = 0; t < surface->size(); t += 3) {
                const std::vector<point3> one(surface->begin() + long(t), surface->begin() + long(t) + 3);
                const double d = distance_to_surface(build_surface_index(one), p);
                if (d < best) {
                    best = d;
                    first = int(t / 3);
                }
            }
            const surface_point nearest = nearest_on_surface(index, p);
            ASSERT_EQ(nearest.distance, best) << "point " << k;
            ASSERT_EQ(nearest.triangle, first) << "point " << k;
            const point3 d = {nearest.point.x - p.x, nearest.point.y - p.y, nearest.point.z - p.z};
            ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), best, 1e-12) << "point " << k;
            // A bound at the distance or nearer finds nothing.
            EXPECT_EQ(nearest_on_surface(index, p, best * 0.999).triangle, -1) << "point " << k;
        }
    }
}

TEST(surface_distance, deviation_of_a_parallel_copy_is_its_offset)
{
    std::vector<point3> lifted;
    for (point3 p : TRIANGLE)
        lifted.push_back({p.x, p.y, 0.125});
    const surface_deviation d = measure_deviation(lifted, build_surface_index(TRIANGLE), 4);
    EXPECT_EQ(d.samples, 15);
    EXPECT_NEAR(d.largest, 0.125, 1e-12);
    EXPECT_NEAR(d.rms, 0.125, 1e-12);
}

// A bumpy sheet of 2 x n x n triangles over [0, n] x [0, n].
std::vector<point3> bumpy_sheet(int n, double lift = 0)
{
    std::vector<point3> sheet;
    auto height = [&](int i, int j) { return lift + 0.3 * std::sin(i * 0.7) * std::cos(j * 0.4); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const point3 a = {double(i), double(j), height(i, j)}, b = {i + 1.0, double(j), height(i + 1, j)};
            const point3 c = {i + 1.0, j + 1.0, height(i + 1, j + 1)},
                         d = {double(i), j + 1.0, height(i, j + 1)};
            sheet.insert(sheet.end(), {a, b, c, a, c, d});
        }
    return sheet;
}

// Each sample's search starts from the bound the sample before gives; the
// largest and the mean must be those of searching every sample afresh.
TEST(surface_distance, deviation_is_that_of_each_sample_searched_afresh)
{
    const std::vector<point3> from = bumpy_sheet(12, 0.2);
    std::vector<point3> to = bumpy_sheet(12);
    for (point3 &p : to)
        p.z = 0.5 * p.z + 0.1 * std::sin(3 * p.x);
    const surface_index index = build_surface_index(to);
    const int divisions = 3;
    double largest = 0;
    for (size_t i = 0; i < from.size(); i += 3)
        for (int j = 0; j <= divisions; ++j)
            for (int k = 0; j + k <= divisions; ++k) {
                const double u = double(j) / divisions, v = double(k) / divisions;
                const point3 a = from[i], b = from[i + 1], c = from[i + 2];
                const point3 p = {a.x + u * (b.x - a.x) + v * (c.x - a.x),
                                  a.y + u * (b.y - a.y) + v * (c.y - a.y),
                                  a.z + u * (b.z - a.z) + v * (c.z - a.z)};
                largest = std::max(largest, distance_to_surface(index, p));
            }
    EXPECT_NEAR(measure_deviation(from, index, divisions).largest, largest, 1e-9);
}

// A surface cut too finely to sample every triangle is sampled by area:
// the budget's samples, each for an equal share, so a parallel copy still
// gives its offset, and a bumpy surface the largest distance that dense
// sampling finds, to within the samples' spacing.
TEST(surface_distance, sampling_by_area_keeps_to_its_budget_and_finds_the_largest)
{
    std::vector<point3> flat = bumpy_sheet(40);
    for (point3 &p : flat)
        p.z = 0;
    std::vector<point3> lifted = flat;
    for (point3 &p : lifted)
        p.z = 0.125;
    const surface_deviation parallel = measure_deviation_by_area(lifted, build_surface_index(flat), 1000);
    EXPECT_EQ(parallel.samples, 1000);
    EXPECT_NEAR(parallel.largest, 0.125, 1e-12);
    EXPECT_NEAR(parallel.rms, 0.125, 1e-12);

    const std::vector<point3> bumpy = bumpy_sheet(40);
    const surface_index to = build_surface_index(flat);
    const surface_deviation dense = measure_deviation(bumpy, to, 8);
    const surface_deviation sampled = measure_deviation_by_area(bumpy, to, 20000);
    EXPECT_EQ(sampled.samples, 20000);
    EXPECT_LE(sampled.largest, dense.largest + 1e-12);
    EXPECT_GT(sampled.largest, 0.97 * dense.largest);
    EXPECT_NEAR(sampled.rms, dense.rms, 0.02 * dense.rms);
}

}  // namespace
