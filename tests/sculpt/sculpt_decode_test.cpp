// The viewer's reading of a sculpt map, checked on hand-made maps whose
// colours say which pixel each vertex read.
#include "sculpt/sculpt_area.h"
#include "sculpt/sculpt_decode.h"
#include "tests/support/targa_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Decodes small synthetic maps and compares grid sizes, vertex positions, faces and surface areas
// with values worked out by hand. channel turns a colour byte into the coordinate expected of it,
// from -0.5 for 0 to 0.5 for 255. Most position checks use exact equality, so this float
// expression has to round as the decoder's does. The tables of grid_case and pixel_case cover
// sizes and single pixel reads; the later tests take whole meshes through decode_sculpt_map and on
// to the area check and the placeholder sphere.
float channel(int byte)
{
    return float(byte) / 255.0f - 0.5f;
}

// Red holds the column and green the row, so a vertex's position names the
// pixel it was read from.
sculpt_image coordinate_ramp(int width, int height)
{
    // A byte holds a column or row up to 255, enough for the 128 pixels of the longest side used
    // here. Blue stays at 7, so a mixed-up channel shows in Z.
    return make_image(width, height, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x), uint8_t(y), 7};
    });
}

// s counts segments along the height and t along the width, so a 32 x 128 map at level 3 expects s
// = 64 and t = 16.
struct grid_case {
    int width, height, level;
    int s, t;
};

class grid_size : public testing::TestWithParam<grid_case> {};

TEST_P(grid_size, follows_the_level_and_the_map_shape)
{
    const grid_case c = GetParam();
    const sculpt_grid_size size = sculpt_level_size(c.width, c.height, c.level);
    EXPECT_EQ(size.s, c.s);
    EXPECT_EQ(size.t, c.t);
}

// An oblong map spreads the level's count over its sides: at level 3, 64 x 16 equals the square's
// 32 x 32, and at level 0, 9 x 4 equals 6 x 6. The cap is W x H / 4, so 8 x 8 allows 16, a 4 x 4
// grid, and 44 x 44 allows 484, which is 22 x 22. A 256 x 256 map gains nothing over 64 x 64.
INSTANTIATE_TEST_SUITE_P(maps, grid_size,
                         testing::Values(grid_case{64, 64, 3, 32, 32}, grid_case{64, 64, 2, 16, 16},
                                         grid_case{64, 64, 1, 8, 8}, grid_case{64, 64, 0, 6, 6},
                                         // Tall and wide maps give more segments along their long side.
                                         grid_case{32, 128, 3, 64, 16}, grid_case{32, 128, 2, 32, 8},
                                         grid_case{32, 128, 1, 16, 4}, grid_case{32, 128, 0, 9, 4},
                                         grid_case{128, 32, 3, 16, 64}, grid_case{128, 32, 2, 8, 32},
                                         grid_case{128, 32, 1, 4, 16}, grid_case{128, 32, 0, 4, 9},
                                         // A small map caps the vertex count below the level's.
                                         grid_case{8, 8, 3, 4, 4}, grid_case{44, 44, 3, 22, 22},
                                         grid_case{256, 256, 3, 32, 32}));

TEST(grid_size, is_empty_only_for_maps_of_4_to_15_pixels)
{
    // Below 4 pixels the map sets no limit and the level's count holds;
    // from 4 to 15 the limit of W x H / 4 is under the 4 columns a grid has.
    const struct {
        // The division is in whole numbers: 1 x 15 gives 3 and is refused, 2 x 8 gives 4 and just
        // passes, and 1 x 3 gives 0, which counts as no limit.
        int width, height;
        bool usable;
    } cases[] = {{1, 1, true},   {1, 3, true}, {2, 2, false}, {4, 3, false},
                 {1, 15, false}, {4, 4, true}, {2, 8, true},  {64, 64, true}};
    for (const auto &c : cases)
        EXPECT_EQ(sculpt_map_size_usable(c.width, c.height), c.usable) << c.width << " x " << c.height;
}

// The vertex is written t first, to match the pixel's x, y: t picks the column and s the row.
struct pixel_case {
    int width, height;
    sculpt_type type;
    bool mirror, invert;
    int level;
    int t, s;  // grid vertex
    int x, y;  // the pixel it must read
};

class pixel_read : public testing::TestWithParam<pixel_case> {};

TEST_P(pixel_read, gives_the_position_of_the_right_pixel)
{
    const pixel_case c = GetParam();
    sculpt_options options;
    options.type = c.type;
    options.mirror = c.mirror;
    options.invert = c.invert;
    options.level = c.level;
    // The ramp makes each position spell out its source pixel, so one vertex is enough to check
    // wrapping, clamping, poles and reversal.
    const sculpt_mesh mesh = decode_sculpt_map(coordinate_ramp(c.width, c.height), options);
    const sculpt_vec3 p = mesh.positions[mesh.index(c.t, c.s)];
    const float x = channel(c.x);
    // Mirroring acts twice: it reverses the column that is read, which the table's x already
    // includes, and then negates the X coordinate. Inverting alone reverses the column and leaves
    // the sign.
    EXPECT_EQ(p.x, c.mirror ? -x : x) << "column read: " << std::lround((p.x + 0.5f) * 255);
    EXPECT_EQ(p.y, channel(c.y)) << "row read: " << std::lround((p.y + 0.5f) * 255);
    EXPECT_EQ(p.z, channel(7));
}

constexpr sculpt_type SPH = SCULPT_SPHERE, TOR = SCULPT_TORUS, PLA = SCULPT_PLANE, CYL = SCULPT_CYLINDER;

// The column is t / segments x width, rounded down: at level 0, vertex 1 of 6 gives 10.67, so
// column 10. The last vertex lands on 64, one past the edge; a plane steps back to 63, while the
// closed types wrap to 0. Rows wrap for a torus alone. Reversal replaces t by segments - t, so t =
// 7 of 32 becomes 25 and reads column 50.
INSTANTIATE_TEST_SUITE_P(square, pixel_read,
                         testing::Values(
                             // 64 x 64 at the highest level: vertex t reads column 2t, row 2s.
                             pixel_case{64, 64, PLA, false, false, 3, 7, 5, 14, 10},
                             pixel_case{64, 64, PLA, false, false, 3, 0, 0, 0, 0},
                             pixel_case{64, 64, PLA, false, false, 3, 32, 32, 63, 63},
                             pixel_case{64, 64, PLA, false, false, 3, 32, 5, 63, 10},
                             // A sphere's first and last rows are its poles: the middle column.
                             pixel_case{64, 64, SPH, false, false, 3, 0, 0, 32, 0},
                             pixel_case{64, 64, SPH, false, false, 3, 7, 0, 32, 0},
                             pixel_case{64, 64, SPH, false, false, 3, 32, 0, 32, 0},
                             pixel_case{64, 64, SPH, false, false, 3, 7, 32, 32, 63},
                             pixel_case{64, 64, SPH, false, false, 3, 7, 5, 14, 10},
                             pixel_case{64, 64, SPH, false, false, 3, 32, 5, 0, 10},
                             // A torus closes both ways, a cylinder only around.
                             pixel_case{64, 64, TOR, false, false, 3, 0, 0, 0, 0},
                             pixel_case{64, 64, TOR, false, false, 3, 7, 32, 14, 0},
                             pixel_case{64, 64, TOR, false, false, 3, 32, 32, 0, 0},
                             pixel_case{64, 64, CYL, false, false, 3, 7, 0, 14, 0},
                             pixel_case{64, 64, CYL, false, false, 3, 32, 32, 0, 63},
                             pixel_case{64, 64, CYL, false, false, 3, 32, 5, 0, 10},
                             // One of mirror and invert reads the columns backwards; both cancel.
                             pixel_case{64, 64, SPH, true, false, 3, 7, 5, 50, 10},
                             pixel_case{64, 64, SPH, false, true, 3, 7, 5, 50, 10},
                             pixel_case{64, 64, SPH, true, true, 3, 7, 5, 14, 10},
                             pixel_case{64, 64, PLA, true, false, 3, 0, 5, 63, 10},
                             pixel_case{64, 64, PLA, false, true, 3, 32, 5, 0, 10},
                             pixel_case{64, 64, TOR, false, true, 3, 0, 32, 0, 0},
                             pixel_case{64, 64, CYL, true, false, 3, 0, 32, 0, 63},
                             // Lower levels spread their vertices over the same map.
                             pixel_case{64, 64, PLA, false, false, 0, 1, 1, 10, 10},
                             pixel_case{64, 64, PLA, false, false, 0, 5, 5, 53, 53},
                             pixel_case{64, 64, SPH, false, false, 0, 6, 6, 32, 63},
                             pixel_case{64, 64, CYL, false, false, 1, 8, 1, 0, 8},
                             pixel_case{64, 64, PLA, false, false, 2, 3, 15, 12, 60},
                             pixel_case{64, 64, TOR, true, false, 2, 4, 16, 48, 0},
                             // 13/22 of 44 is 26 exactly, but 25.9999981 in 32-bit floats.
                             pixel_case{44, 44, PLA, false, false, 3, 13, 13, 25, 25}));

// The same rules hold with each side on its own scale. For the inverted cylinder at level 0, t = 1
// of 4 becomes 3 and reads column 24 of 32, while s = 9 of 9 lands on 128 and steps back to row
// 127. The pole column is half the width, 16 or 64.
INSTANTIATE_TEST_SUITE_P(oblong, pixel_read,
                         testing::Values(
                             // 32 x 128: 16 x 64 segments.
                             pixel_case{32, 128, PLA, false, false, 3, 5, 3, 10, 6},
                             pixel_case{32, 128, PLA, false, false, 3, 16, 64, 31, 127},
                             pixel_case{32, 128, SPH, false, false, 3, 5, 0, 16, 0},
                             pixel_case{32, 128, SPH, false, false, 3, 16, 20, 0, 40},
                             pixel_case{32, 128, TOR, false, false, 3, 16, 64, 0, 0},
                             pixel_case{32, 128, CYL, false, true, 0, 1, 9, 24, 127},
                             // 128 x 32: 64 x 16 segments.
                             pixel_case{128, 32, PLA, false, false, 3, 64, 16, 127, 31},
                             pixel_case{128, 32, CYL, false, false, 3, 3, 7, 6, 14},
                             pixel_case{128, 32, CYL, true, false, 3, 3, 7, 122, 14},
                             pixel_case{128, 32, SPH, false, false, 3, 10, 16, 64, 31},
                             pixel_case{128, 32, TOR, false, false, 0, 9, 4, 0, 0}));

TEST(decode, one_colour_gives_one_point_for_every_type_level_and_flag)
{
    const sculpt_image flat = make_image(64, 64, [](int, int) {
        return std::array<uint8_t, 3>{200, 30, 255};
    });
    for (sculpt_type type : {SPH, TOR, PLA, CYL})
        for (int level = 0; level <= 3; ++level)
            for (int flags = 0; flags < 4; ++flags) {
                // Bit 0 of flags is mirror and bit 1 invert, so the four values run through every
                // combination.
                sculpt_options options;
                options.type = type;
                options.level = level;
                options.mirror = flags & 1;
                options.invert = flags & 2;
                const sculpt_mesh mesh = decode_sculpt_map(flat, options);
                const sculpt_grid_size size = sculpt_level_size(64, 64, level);
                // Seam and pole vertices are not merged: a grid of 6 x 6 segments has 49
                // positions, even on closed types.
                ASSERT_EQ(mesh.positions.size(), size_t(size.s + 1) * (size.t + 1));
                for (const sculpt_vec3 &p : mesh.positions) {
                    ASSERT_EQ(p.x, options.mirror ? -channel(200) : channel(200));
                    ASSERT_EQ(p.y, channel(30));
                    ASSERT_EQ(p.z, channel(255));
                }
            }
}

// The four grid corners of a plane read the map's four corner pixels, and
// the full range of a channel reaches the faces of the unit cube.
TEST(decode, plane_corners_read_the_corner_pixels)
{
    const sculpt_image corners = make_image(64, 64, [](int x, int y) {
        if (x == 0 && y == 0)
            return std::array<uint8_t, 3>{0, 0, 0};
        if (x == 63 && y == 0)
            return std::array<uint8_t, 3>{255, 0, 128};
        if (x == 0 && y == 63)
            return std::array<uint8_t, 3>{0, 255, 64};
        if (x == 63 && y == 63)
            return std::array<uint8_t, 3>{255, 255, 255};
        // Any other pixel gets its own colour, so a read that misses the corner by one pixel shows
        // up as channel(9).
        return std::array<uint8_t, 3>{9, 9, 9};
    });
    // The level is left at its default, and the index 32 used below relies on that giving 32
    // segments each way.
    sculpt_options options;
    options.type = PLA;
    for (bool mirror : {false, true}) {
        options.mirror = mirror;
        const sculpt_mesh mesh = decode_sculpt_map(corners, options);
        const float sign = mirror ? -1.0f : 1.0f;
        // Mirroring swaps left and right, then negates X.
        const int left = mirror ? 32 : 0, right = mirror ? 0 : 32;
        // s = 0 is the bottom row and s = 32 the top. When mirrored, t = 32 reads column 0, whose
        // red of 0 gives -0.5, and the negation makes it 0.5.
        const sculpt_vec3 bottom_left = mesh.positions[mesh.index(left, 0)];
        const sculpt_vec3 bottom_right = mesh.positions[mesh.index(right, 0)];
        const sculpt_vec3 top_left = mesh.positions[mesh.index(left, 32)];
        const sculpt_vec3 top_right = mesh.positions[mesh.index(right, 32)];
        EXPECT_EQ(bottom_left.x, sign * -0.5f);
        EXPECT_EQ(bottom_left.y, -0.5f);
        EXPECT_EQ(bottom_left.z, -0.5f);
        EXPECT_EQ(bottom_right.x, sign * 0.5f);
        EXPECT_EQ(bottom_right.z, channel(128));
        EXPECT_EQ(top_left.y, 0.5f);
        EXPECT_EQ(top_left.z, channel(64));
        EXPECT_EQ(top_right.x, sign * 0.5f);
        EXPECT_EQ(top_right.y, 0.5f);
        EXPECT_EQ(top_right.z, 0.5f);
    }
}

TEST(decode, texture_coordinates_and_faces_follow_the_grid)
{
    sculpt_options options;
    options.level = 0;
    const sculpt_mesh mesh = decode_sculpt_map(coordinate_ramp(64, 64), options);
    ASSERT_EQ(mesh.t_segments, 6);
    // u is t over its segments and v is s over its segments, here 3/6 and 2/6.
    EXPECT_EQ(mesh.u[mesh.index(3, 2)], 0.5f);
    EXPECT_EQ(mesh.v[mesh.index(3, 2)], float(2) / float(6));
    EXPECT_EQ(mesh.u[mesh.index(6, 6)], 1.0f);
    const std::vector<int> triangles = sculpt_mesh_triangles(mesh);
    ASSERT_EQ(triangles.size(), size_t(6 * 6 * 2 * 3));
    // Both faces of a quad share the diagonal (t, s) - (t+1, s+1).
    const std::vector<int> first(triangles.begin(), triangles.begin() + 6);
    // A row holds 7 vertices, so index 8 is (1, 1) and 7 is (0, 1). The order of the corners sets
    // which way the faces turn, so it is checked as well as the set.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 8, 0, 8, 7}));
}

TEST(area, one_colour_is_refused_except_at_the_lowest_level)
{
    const sculpt_image flat = make_image(64, 64, [](int, int) {
        return std::array<uint8_t, 3>{128, 128, 128};
    });
    for (int level = 0; level <= 3; ++level) {
        sculpt_options options;
        options.level = level;
        const double area = sculpt_surface_area(decode_sculpt_map(flat, options));
        // All vertices coincide, so every face has exactly zero area and no tolerance is needed.
        EXPECT_EQ(area, 0.0);
        EXPECT_EQ(sculpt_area_rejected(area, level), level != 0) << "level " << level;
    }
}

TEST(area, measures_the_faces_and_refuses_a_crumpled_map)
{
    // A plane spanning 252/255 of the cube in X and Y.
    const sculpt_image plane = make_image(64, 64, [](int x, int y) {
        // The largest value is 4 x 63 = 252, which still fits a byte. Blue is constant, so the
        // plane is flat.
        return std::array<uint8_t, 3>{uint8_t(4 * x), uint8_t(4 * y), 0};
    });
    sculpt_options options;
    options.type = PLA;
    const double side = 252.0 / 255.0;
    const double area = sculpt_surface_area(decode_sculpt_map(plane, options));
    // The last step, from column 62 to 63, is half as long as the others, but the steps still add
    // up to the full side, so the area is side squared, about 0.977.
    EXPECT_NEAR(area, side * side, 1e-5);
    EXPECT_FALSE(sculpt_area_rejected(area, 3));

    // Neighbouring vertices on opposite faces of the cube: each quad
    // spans the whole cube, 32 x 32 quads of area about 1.
    const sculpt_image crumpled = make_image(64, 64, [](int x, int y) {
        // Vertex t reads column 2t, and halving that gives t back, so the parity flips between
        // neighbours and red jumps between 0 and 255. Green does the same along s.
        return std::array<uint8_t, 3>{uint8_t(x / 2 % 2 * 255), uint8_t(y / 2 % 2 * 255), 0};
    });
    const double crumpled_area = sculpt_surface_area(decode_sculpt_map(crumpled, options));
    EXPECT_GT(crumpled_area, SCULPT_MAX_AREA);
    EXPECT_TRUE(sculpt_area_rejected(crumpled_area, 3));
    // The same area passes when the level given is 0: the lowest level is exempt from the upper
    // limit as well as from the lower one.
    EXPECT_FALSE(sculpt_area_rejected(crumpled_area, 0));
}

TEST(area, placeholder_is_a_sphere_of_the_same_grid)
{
    const sculpt_image flat = make_image(64, 64, [](int, int) { return std::array<uint8_t, 3>{0, 0, 0}; });
    // The refused map lends its grid alone; its positions all sit at one corner of the cube and
    // must not reach the sphere.
    const sculpt_mesh refused = decode_sculpt_map(flat, sculpt_options());
    const sculpt_mesh sphere = sculpt_placeholder(refused);
    ASSERT_EQ(sphere.positions.size(), refused.positions.size());
    for (const sculpt_vec3 &p : sphere.positions)
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.3, 1e-6);
    EXPECT_FALSE(sculpt_area_rejected(sculpt_surface_area(sphere), 3));
}

}  // namespace
