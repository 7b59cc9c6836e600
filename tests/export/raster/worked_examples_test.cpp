// The rasterizer's rules on small rasters: the exact pixel values of worked
// examples, the coverage that follows from the walk, and the guards.
#include "drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

using pixel = std::array<int, 3>;
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// Columns written in each row, as [first, last] pairs; -1 for none.
std::vector<std::pair<int, int>> spans(const drawing &d)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < d.height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < d.width; ++x)
            if (d.written(x, y)) {
                if (first < 0)
                    first = x;
                // The check does not end the scan: a row with a hole fails the test but still
                // yields its outermost columns.
                EXPECT_TRUE(last < 0 || last == x - 1) << "gap in row " << y << "\n" << d.coverage();
                last = x;
            }
        // Empty rows get a pair too, so the index into the result is the row number.
        out.push_back({first, last});
    }
    return out;
}

TEST(rasterizer, right_triangle_with_channels_linear_in_column_and_row)
{
    // The sloping edge belongs to the triangle: rows 0 to 4 hold 5, 4, 3, 2 and 1 pixels, 15 in
    // all.
    drawing d = triangle_on_raster(8, 8, corner(0, 0, 0, 0, 0), corner(4, 0, 1, 0, 0), corner(0, 4, 0, 1, 0));
    EXPECT_EQ(d.count(), 15) << d.coverage();
    for (int py = 0; py <= 4; ++py)
        for (int px = 0; px <= 4 - py; ++px) {
            ASSERT_TRUE(d.written(px, py)) << px << "," << py;
            // Integer division rounds down as the bytes do: row 3 has 255 * 3 / 4 = 191.25, stored
            // as 191.
            EXPECT_EQ(d.at(px, py), (pixel{255 * px / 4, 255 * py / 4, 0})) << px << "," << py;
        }
    EXPECT_EQ(d.at(4, 0), (pixel{255, 0, 0}));
    EXPECT_EQ(d.at(0, 3), (pixel{0, 191, 0}));
}

TEST(rasterizer, split_triangle_takes_samples_not_pixel_centres)
{
    drawing d = triangle_on_raster(8, 8, corner(0, 0, 0.2), corner(6, 3, 1, 0, 0), corner(1, 6, 0, 1, 0));
    // Samples start on the left edge and go right in steps of one, each written to its nearest
    // column. In row 4 the edges are at 0.667 and 4.333, so the samples 0.667 to 3.667 fill
    // columns 1 to 4. In row 1 they are at 0.167 and 2, and the samples 0.167 and 1.167 fill
    // columns 0 and 1.
    std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {0, 3}, {1, 6},
                                                 {1, 4}, {1, 2}, {1, 1}, {-1, -1}};
    EXPECT_EQ(spans(d), expected) << d.coverage();
    EXPECT_EQ(d.at(0, 0), (pixel{51, 51, 51}));
    // The split corner D = (0.5, 3) with channels (0.1, 0.6, 0.1) starts row 3.
    EXPECT_EQ(d.at(1, 3), (pixel{25, 153, 25}));
    // The last sample of row 3 is at x = 5.5, short of the corner itself.
    EXPECT_EQ(d.at(6, 3), (pixel{234, 13, 2}));
    EXPECT_EQ(d.at(1, 6), (pixel{0, 255, 0}));
}

TEST(rasterizer, coinciding_corners_follow_the_sort_order)
{
    struct {
        corner_record a, b, c;
        // The bytes tell which of two corners at the same place was used. The first case runs from
        // 0.9 down to 0.5 in steps of 0.08 (0.82 * 255 = 209.1, so 209) and the corner of 0.1
        // leaves no trace. The second runs from 0.1 up to 0.9, and here the 0.5 leaves none.
        int column_values[6];  // rows 1 to 6 of column 2
    } cases[] = {
        {corner(2, 6, 0.1), corner(2, 1, 0.9), corner(2, 6, 0.5), {229, 209, 188, 168, 147, 127}},
        {corner(2, 1, 0.1), corner(2, 6, 0.9), corner(2, 1, 0.5), {25, 66, 107, 147, 188, 229}},
    };
    for (auto &c : cases) {
        drawing d = triangle_on_raster(8, 8, c.a, c.b, c.c);
        EXPECT_EQ(d.count(), 6) << d.coverage();
        for (int row = 1; row <= 6; ++row) {
            int v = c.column_values[row - 1];
            EXPECT_EQ(d.at(2, row), (pixel{v, v, v})) << "row " << row;
        }
    }
}

TEST(rasterizer, triangle_inside_one_pixel_writes_that_pixel)
{
    // All corners round to pixel (3, 3), and a whole step right or down from any of them already
    // leaves the triangle.
    drawing d = triangle_on_raster(8, 8, corner(3.1, 3.1, 0.2), corner(3.2, 3.3, 0.2),
                                   corner(3.15, 3.2, 0.2));
    EXPECT_EQ(d.count(), 1) << d.coverage();
    EXPECT_EQ(d.at(3, 3), (pixel{51, 51, 51}));
}

TEST(rasterizer, channels_clamp_and_not_a_number_gives_zero)
{
    // The corners of one case share their channels, so interpolation plays no part. Bytes round
    // down (0.999 * 255 = 254.7 gives 254), and the limits have to be applied before the
    // conversion, as 1e300 does not fit an integer.
    struct {
        double c0, c1, c2;
        pixel bytes;
    } cases[] = {
        {1.0, 0.5, -0.1, {255, 127, 0}},
        {nan_value, 0.5, 1.2, {0, 127, 255}},
        {0.2, -5, 7, {51, 0, 255}},
        {0.999, 1e300, -0.0, {254, 255, 0}},
    };
    for (auto &c : cases) {
        drawing d = triangle_on_raster(4, 4, corner(1.1, 1.1, c.c0, c.c1, c.c2),
                                       corner(1.2, 1.3, c.c0, c.c1, c.c2),
                                       corner(1.15, 1.2, c.c0, c.c1, c.c2));
        ASSERT_EQ(d.count(), 1);
        EXPECT_EQ(d.at(1, 1), c.bytes) << c.c0 << " " << c.c1 << " " << c.c2;
    }
}

TEST(rasterizer, samples_go_to_the_nearest_pixel_and_outside_ones_are_left_out)
{
    // Upright slivers one sample wide: rows at y and y + 1, at column x.
    struct {
        double x, y;
        std::set<std::pair<int, int>> written;  // (column, row)
    } cases[] = {
        {-0.4, 2, {{0, 2}, {0, 3}}},
        {-0.6, 2, {}},
        {5.49, 2, {{5, 2}, {5, 3}}},
        {5.5, 2, {}},  // width - 0.5
        {2, -0.4, {{2, 0}, {2, 1}}},
        {2, -0.6, {{2, 0}}},
        {2, 4.49, {{2, 4}, {2, 5}}},
        {2, 4.5, {{2, 5}}},
        {2, 5.5, {}},                  // height - 0.5
        {2.5, 1.5, {{3, 2}, {3, 3}}},  // half-way goes to the higher pixel
    };
    for (auto &c : cases) {
        // Two corners coincide, so both edges run along the same column. With y = -0.6 the rows
        // sampled are -0.6, which rounds to -1 and is left out, and 0.4, which goes to row 0.
        drawing d = triangle_on_raster(6, 6, corner(c.x, c.y, 0.5), corner(c.x, c.y + 1, 0.5),
                                       corner(c.x, c.y + 1, 0.5));
        std::set<std::pair<int, int>> got;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (d.written(x, y))
                    got.insert({x, y});
        EXPECT_EQ(got, c.written) << "x " << c.x << " y " << c.y << "\n" << d.coverage();
    }
}

TEST(rasterizer, far_corner_row_is_written_only_when_a_step_lands_in_it)
{
    // The rows walked are y = 0, 1 and 2. The next, 3, is past the corners at 2.6, so row 3 stays
    // empty although 2.6 itself would round to it.
    drawing d = triangle_on_raster(8, 8, corner(4, 0, 0.5), corner(1, 2.6, 0.5), corner(7, 2.6, 0.5));
    auto s = spans(d);
    EXPECT_NE(s[0].first, -1);
    EXPECT_NE(s[1].first, -1);
    EXPECT_NE(s[2].first, -1);
    EXPECT_EQ(s[3].first, -1) << d.coverage();
    // At y = 1 the edges are at 2.85 and 5.15, which leaves room for three samples; at y = 2 they
    // are at 1.69 and 6.31, room for five.
    EXPECT_EQ(d.count(), 1 + 3 + 5) << d.coverage();
}

TEST(rasterizer, degenerate_arrangements_write_nothing)
{
    EXPECT_EQ(triangle_on_raster(12, 12, corner(1, 5, 0.5), corner(9, 5, 0.5), corner(4, 5, 0.5)).count(), 0);
    struct {
        corner_record p0, p1, p2;
    } halves[] = {
        {corner(1, 1, 0.5), corner(5, 4, 0.5), corner(8, 1, 0.5)},  // p0.y == p2.y alone
        {corner(1, 1, 0.5), corner(5, 4, 0.5), corner(8, 6, 0.5)},  // three rows
        {corner(1, 3, 0.5), corner(5, 3, 0.5), corner(8, 3, 0.5)},  // one row
    };
    // The half is called directly, so the order of its corners counts: two corners on one row are
    // not enough when they are p0 and p2.
    for (auto &h : halves)
        EXPECT_EQ(draw_on_raster(12, 12,
                                 [&](unsigned char *map, int w, int ht) {
                                     fill_triangle_half(h.p0, h.p1, h.p2, map, w, ht);
                                 })
                      .count(),
                  0);
}

TEST(rasterizer, unwalkable_coordinates_leave_the_triangle_out)
{
    const double limit = 2147483647.0;
    // The bound is the same on both sides: -limit - 1 would still fit a 32-bit int, yet it is
    // refused like limit + 1.
    double bad[] = {nan_value, inf_value, -inf_value, limit + 1, -limit - 1, 1e300, -1e17};
    for (double v : bad)
        for (int which = 0; which < 6; ++which) {
            // Drawable as a triangle and, as it stands, as a half.
            corner_record p[3] = {corner(1, 1, 0.5), corner(9, 8, 0.5), corner(3, 8, 0.5)};
            // which / 2 picks the corner and which % 2 the coordinate, so 3 is the y of p[1]. The
            // corners are built anew each time, and just one field is bad.
            double *field = which % 2 ? &p[which / 2].y : &p[which / 2].x;
            *field = v;
            EXPECT_EQ(triangle_on_raster(12, 12, p[0], p[1], p[2]).count(), 0)
                << "value " << v << " at " << which;
            // The half is tried on its own as well, since a check made only on whole triangles
            // would not cover direct calls.
            EXPECT_EQ(draw_on_raster(12, 12,
                                     [&](unsigned char *map, int w, int h) {
                                         fill_triangle_half(p[0], p[1], p[2], map, w, h);
                                     })
                          .count(),
                      0);
        }
    // At the limit itself the triangle is drawn.
    EXPECT_EQ(
        triangle_on_raster(4, 4, corner(-limit, 0, 0.5), corner(limit, 0, 0.5), corner(0, 4, 0.5)).count(),
        16);
}

TEST(rasterizer, huge_triangles_end_quickly_and_fill_the_raster)
{
    // Billions of samples left of the raster and rows above it, walked
    // literally, would take hours; the guarded walk passes over them (the
    // test's time-out catches a walk that does not).
    drawing d = triangle_on_raster(16, 16, corner(-2e9, -1e9, 0.5), corner(2e9, -1e9, 0.5),
                                   corner(0, 2e9, 0.5));
    EXPECT_EQ(d.count(), 256);
    // Equal corners leave no gradient, so passing over billions of samples must not change the
    // value: 0.5 * 255 = 127.5, stored as 127.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(d.at(x, y), (pixel{127, 127, 127}));
    // Now the channels differ from corner to corner; only the coverage is checked, not the
    // colours.
    d = triangle_on_raster(16, 16, corner(-2e9, -2e9, 0), corner(2e9, -2e9, 1),
                           corner(0, 2e9, 0.3, 0.6, 0.9));
    EXPECT_EQ(d.count(), 256);
}

}  // namespace
