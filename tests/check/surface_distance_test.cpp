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
    // Expected distances follow by hand: (0.5, -3, 4) is 3 and 4 away from the edge on y = 0, so
    // 5; (1, 1, 0) is (1 + 1 - 1) / sqrt(2) from the line x + y = 1.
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

    // All three corners coincide, so edges and normal have zero length; a division by either would
    // give NaN, which EXPECT_NEAR rejects.
    const surface_index degenerate = build_surface_index({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_NEAR(distance_to_surface(degenerate, {1, 1, 3}), 2, 1e-12);
    // With no triangles there is no nearest point, and the distance is infinite rather than 0,
    // which would read as touching.
    EXPECT_TRUE(std::isinf(distance_to_surface(build_surface_index({}), {0, 0, 0})));
}

TEST(surface_distance, tree_finds_the_same_nearest_triangle_as_a_search_of_all)
{
    // A bumpy sheet of many triangles: enough for the tree to have levels.
    std::vector<point3> sheet;
    auto height = [](int i, int j) { return 0.3 * std::sin(i * 0.7) * std::cos(j * 0.4); };
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // Heights come from grid indices, so neighbouring cells meet without gaps; 20 x 20
            // cells of two triangles give 800.
            const point3 a = {double(i), double(j), height(i, j)}, b = {i + 1.0, double(j), height(i + 1, j)};
            const point3 c = {i + 1.0, j + 1.0, height(i + 1, j + 1)},
                         d = {double(i), j + 1.0, height(i, j + 1)};
            sheet.insert(sheet.end(), {a, b, c, a, c, d});
        }
    const surface_index index = build_surface_index(sheet);
    for (int k = 0; k < 50; ++k) {
        // The points run from (-2, 23, 3) to about (22.5, 0, z), starting and ending outside the
        // sheet and passing both above and below it.
        const point3 p = {-2 + 0.5 * k, 23 - 0.47 * k, std::cos(k * 1.3) * 3};
        // Each one-triangle index leaves the search nothing to skip, so the smallest result is a
        // reference for the full tree.
        double best = HUGE_VAL;
        for (size_t t = 0; t < sheet.size(); t += 3)
            best = std::min(
                best, distance_to_surface(build_surface_index({sheet[t], sheet[t + 1], sheet[t + 2]}), p));
        ASSERT_NEAR(distance_to_surface(index, p), best, 1e-12) << "point " << k;
    }
}

TEST(surface_distance, deviation_of_a_parallel_copy_is_its_offset)
{
    std::vector<point3> lifted;
    for (point3 p : TRIANGLE)
        lifted.push_back({p.x, p.y, 0.125});
    const surface_deviation d = measure_deviation(lifted, build_surface_index(TRIANGLE), 4);
    // Four steps along each side make a triangular grid of 5 + 4 + 3 + 2 + 1 = 15 points.
    EXPECT_EQ(d.samples, 15);
    // Each sample's nearest point lies straight below it, so largest and rms both equal the
    // offset.
    EXPECT_NEAR(d.largest, 0.125, 1e-12);
    EXPECT_NEAR(d.rms, 0.125, 1e-12);
}

}  // namespace
