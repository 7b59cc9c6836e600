// The way from a map file to what the viewer reads: the halving of a map
// larger than the viewer keeps, and what the world does with an upload.
#include "sculpt/viewer_path.h"

#include <gtest/gtest.h>

namespace {

sculpt_image filled(int width, int height, uint8_t (*value)(int x, int y))
{
    sculpt_image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb.push_back(uint8_t(value(x, y) + k));
    return image;
}

TEST(viewer_path, halving_averages_each_block_rounded)
{
    // Rows 0 and 1 of a 4 x 2 map: 0 1 | 10 20 over 2 3 | 30 41.
    const sculpt_image map = filled(4, 2, [](int x, int y) {
        static const uint8_t v[2][4] = {{0, 1, 10, 20}, {2, 3, 30, 41}};
        return v[y][x];
    });
    const sculpt_image half = halve_sculpt_image(map);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixel(0, 0)[0], 2);   // 6 / 4 = 1.5 rounds up
    EXPECT_EQ(half.pixel(1, 0)[0], 25);  // 101 / 4 = 25.25
    EXPECT_EQ(half.pixel(1, 0)[2], 27);  // blue: each value + 2

    // A map one pixel high halves along its width alone.
    const sculpt_image row = halve_sculpt_image(filled(4, 1, [](int x, int) { return uint8_t(x * 10); }));
    ASSERT_EQ(row.width, 2);
    ASSERT_EQ(row.height, 1);
    EXPECT_EQ(row.pixel(1, 0)[0], 25);
}

TEST(viewer_path, large_maps_are_halved_until_they_fit)
{
    const struct {
        int width, height;
        int halvings, read_width, read_height;
        bool lossless, power_of_two;
    } cases[] = {
        {64, 64, 0, 64, 64, true, true},       {128, 128, 0, 128, 128, true, true},
        {32, 512, 0, 32, 512, true, true},     {256, 256, 1, 128, 128, false, true},
        {512, 128, 1, 256, 64, false, true},   {1024, 64, 1, 512, 32, false, true},
        {512, 512, 2, 128, 128, false, true},  {100, 100, 0, 100, 100, true, false},
        {1, 32768, 1, 1, 16384, false, true},
    };
    for (const auto &c : cases) {
        const viewer_reading r = viewer_reads(filled(c.width, c.height, [](int x, int y) { return uint8_t(x ^ y); }));
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(r.halvings, c.halvings) << what;
        EXPECT_EQ(r.image.width, c.read_width) << what;
        EXPECT_EQ(r.image.height, c.read_height) << what;
        EXPECT_EQ(r.lossless, c.lossless) << what;
        EXPECT_EQ(r.power_of_two, c.power_of_two) << what;
        EXPECT_EQ(viewer_path_text(c.width, c.height, r).empty(), c.lossless && c.power_of_two) << what;
    }
}

}  // namespace
