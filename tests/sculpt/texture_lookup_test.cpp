// The point of a surface at a texture coordinate: covering triangles in
// surface order, edges included, and the nearest covered point elsewhere.
#include "sculpt/texture_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

void add(textured_surface &s, std::initializer_list<textured_corner> corners)
{
    for (const textured_corner &c : corners)
        s.corners.push_back(c);
    s.has_box = true;
}

TEST(texture_lookup, overlapping_triangles_give_the_first_in_surface_order)
{
    textured_surface s;
    add(s, {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{0, 2, 0}, 0, 1}});
    add(s, {{{0, 0, 5}, 0, 0}, {{2, 0, 5}, 1, 0}, {{0, 2, 5}, 0, 1}});
    const texture_index index = build_texture_index(s);
    const texture_hit hit = surface_point_at(index, 0.25, 0.25);
    EXPECT_TRUE(hit.covered);
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_DOUBLE_EQ(hit.position.x, 0.5);
    EXPECT_DOUBLE_EQ(hit.position.y, 0.5);
    EXPECT_DOUBLE_EQ(hit.position.z, 0);
}

TEST(texture_lookup, edges_and_corners_count_as_covered)
{
    textured_surface s;
    // Two triangles of a square split along its diagonal; the second
    // covers the diagonal too, but the first comes first.
    add(s, {{{0, 0, 0}, 0, 0}, {{1, 0, 0}, 1, 0}, {{1, 1, 1}, 1, 1}});
    add(s, {{{0, 0, 0}, 0, 0}, {{1, 1, 1}, 1, 1}, {{0, 1, 0}, 0, 1}});
    const texture_index index = build_texture_index(s);
    struct {
        double u, v;
        int triangle;
        point3 at;
    } cases[] = {{0.5, 0.5, 0, {0.5, 0.5, 0.5}},
                 {1, 1, 0, {1, 1, 1}},
                 {0, 1, 1, {0, 1, 0}},
                 {0.5, 1, 1, {0.5, 1, 0.5}},
                 {1, 0.25, 0, {1, 0.25, 0.25}}};
    for (const auto &c : cases) {
        const texture_hit hit = surface_point_at(index, c.u, c.v);
        EXPECT_TRUE(hit.covered) << c.u << ", " << c.v;
        EXPECT_EQ(hit.triangle, c.triangle) << c.u << ", " << c.v;
        EXPECT_NEAR(hit.position.x, c.at.x, 1e-12);
        EXPECT_NEAR(hit.position.y, c.at.y, 1e-12);
        EXPECT_NEAR(hit.position.z, c.at.z, 1e-12);
    }
}

TEST(texture_lookup, uncovered_coordinates_take_the_nearest_covered_point)
{
    textured_surface s;
    // A small triangle near one corner, and one with no area (left out).
    add(s, {{{0, 0, 0}, 0.1, 0.1}, {{1, 0, 0}, 0.2, 0.1}, {{0, 1, 0}, 0.1, 0.2}});
    add(s, {{{9, 9, 9}, 0.9, 0.9}, {{9, 9, 9}, 0.95, 0.95}, {{9, 9, 9}, 1, 1}});
    const texture_index index = build_texture_index(s);
    EXPECT_EQ(index.usable, 1);
    const texture_hit far = surface_point_at(index, 1, 1);
    EXPECT_FALSE(far.covered);
    EXPECT_EQ(far.triangle, 0);
    // The nearest point to (1, 1) is the middle of the long edge.
    EXPECT_NEAR(far.position.x, 0.5, 1e-12);
    EXPECT_NEAR(far.position.y, 0.5, 1e-12);
    const texture_hit below = surface_point_at(index, 0.15, 0);
    EXPECT_NEAR(below.position.x, 0.5, 1e-12);
    EXPECT_NEAR(below.position.y, 0, 1e-12);
}

double segment_distance(double u, double v, const textured_corner &a, const textured_corner &b)
{
    const double du = b.u - a.u, dv = b.v - a.v;
    const double k = std::clamp(((u - a.u) * du + (v - a.v) * dv) / (du * du + dv * dv), 0.0, 1.0);
    return std::hypot(a.u + k * du - u, a.v + k * dv - v);
}

TEST(texture_lookup, index_agrees_with_testing_every_triangle)
{
    // Random small triangles, overlapping and leaving gaps, against a
    // search through all of them.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1), small(-0.03, 0.03);
    textured_surface s;
    for (int i = 0; i < 2000; ++i) {
        const double u = unit(random), v = unit(random);
        add(s, {{{double(i), 0, 0}, u, v},
                {{double(i), 1, 0}, u + small(random), v + small(random)},
                {{double(i), 0, 1}, u + small(random), v + small(random)}});
    }
    const texture_index index = build_texture_index(s);
    for (int q = 0; q < 500; ++q) {
        const double u = unit(random), v = unit(random);
        int first = -1;
        double nearest = HUGE_VAL;
        for (int t = 0; t < 2000 && first < 0; ++t) {
            const textured_corner *c = &s.corners[3 * size_t(t)];
            const double area = (c[1].u - c[0].u) * (c[2].v - c[0].v) - (c[1].v - c[0].v) * (c[2].u - c[0].u);
            const double wb = ((u - c[0].u) * (c[2].v - c[0].v) - (v - c[0].v) * (c[2].u - c[0].u)) / area;
            const double wc = ((c[1].u - c[0].u) * (v - c[0].v) - (c[1].v - c[0].v) * (u - c[0].u)) / area;
            if (wb >= 0 && wc >= 0 && wb + wc <= 1)
                first = t;
        }
        const texture_hit hit = surface_point_at(index, u, v);
        if (first >= 0) {
            EXPECT_TRUE(hit.covered);
            EXPECT_EQ(hit.triangle, first) << u << ", " << v;
        } else {
            EXPECT_FALSE(hit.covered);
            ASSERT_GE(hit.triangle, 0);
            // Each triangle's corners sit at y = 0 or 1 and z = 0 or 1, so
            // the point found tells its own weights, and so its place in
            // texture space: no triangle's edge may come nearer.
            for (int t = 0; t < 2000; ++t) {
                const textured_corner *c = &s.corners[3 * size_t(t)];
                for (int e = 0; e < 3; ++e)
                    nearest = std::min(nearest, segment_distance(u, v, c[e], c[(e + 1) % 3]));
            }
            const textured_corner *c = &s.corners[3 * size_t(hit.triangle)];
            const double wb = hit.position.y, wc = hit.position.z;
            const double hu = c[0].u + wb * (c[1].u - c[0].u) + wc * (c[2].u - c[0].u);
            const double hv = c[0].v + wb * (c[1].v - c[0].v) + wc * (c[2].v - c[0].v);
            EXPECT_NEAR(std::hypot(hu - u, hv - v), nearest, 1e-12) << u << ", " << v;
        }
    }
}

}  // namespace
