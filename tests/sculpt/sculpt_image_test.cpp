// Reading sculpt maps from Targa files: both row orders and both depths
// give the same picture, and what the viewer cannot use is refused.
#include "sculpt/sculpt_image.h"
#include "tests/support/targa_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class targa_file : public testing::Test {
protected:
    std::string path = testing::TempDir() + "sculpt_image_test_" + std::to_string(getpid()) + ".tga";
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(targa_file, keeps_the_bottom_left_pixel_first_whatever_the_order_and_depth)
{
    const sculpt_image original = make_image(5, 3, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x), uint8_t(y), uint8_t(10 * x + y)};
    });
    for (bool top_origin : {false, true})
        for (int depth : {24, 32})
            for (bool right_to_left : {false, true}) {
                write_file(path, targa_bytes(original, top_origin, depth, right_to_left));
                sculpt_image read;
                std::string error;
                ASSERT_TRUE(read_sculpt_image(path, &read, &error)) << error;
                EXPECT_EQ(read.width, 5);
                EXPECT_EQ(read.height, 3);
                EXPECT_EQ(read.rgb, original.rgb) << "top origin " << top_origin << ", depth " << depth
                                                  << ", right to left " << right_to_left;
            }

    // Run-length coded: every pixel its own raw packet of one.
    std::vector<uint8_t> coded = targa_bytes(original);
    coded[2] = 10;
    std::vector<uint8_t> packets(coded.begin(), coded.begin() + 18);
    for (size_t at = 18; at < coded.size(); at += 3)
        packets.insert(packets.end(), {0, coded[at], coded[at + 1], coded[at + 2]});
    write_file(path, packets);
    sculpt_image read;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path, &read, &error)) << error;
    EXPECT_EQ(read.rgb, original.rgb);
}

TEST_F(targa_file, refuses_what_is_not_a_true_colour_targa)
{
    const sculpt_image image = make_image(4, 4, [](int, int) { return std::array<uint8_t, 3>{1, 2, 3}; });
    std::vector<uint8_t> sixteen_bit = targa_bytes(image);
    sixteen_bit[16] = 16;
    std::vector<uint8_t> colour_mapped = targa_bytes(image);
    colour_mapped[1] = 1;
    colour_mapped[2] = 1;
    std::vector<uint8_t> cut_short = targa_bytes(image);
    cut_short.resize(30);
    // Run-length data that stops one packet short of the pixels declared.
    std::vector<uint8_t> rle_cut(image_bytes_header(4, 4, 10));
    for (int packet = 0; packet < 3; ++packet)
        rle_cut.insert(rle_cut.end(), {0x83, 1, 2, 3});
    // A few bytes declaring a huge picture, as a decompression bomb does: the
    // side is refused before anything is allocated for it.
    std::vector<uint8_t> huge = image_bytes_header(16000, 16000, 10);
    huge.insert(huge.end(), {0xff, 1, 2, 3, 0xff, 1, 2, 3});
    // Within the side limit but far more pixels than the data can make.
    std::vector<uint8_t> bomb = image_bytes_header(4000, 4000, 10);
    for (int packet = 0; packet < 10; ++packet)
        bomb.insert(bomb.end(), {0xff, 1, 2, 3});
    const struct {
        std::vector<uint8_t> bytes;
        const char *reason;
    } cases[] = {{sixteen_bit, "16 bits"}, {colour_mapped, "not a true-colour"},
                 {{0, 0, 2}, "too short"}, {cut_short, "cut short"},
                 {rle_cut, "cut short"},   {huge, "at most 4096 a side"},
                 {bomb, "cut short"},      {image_bytes_header(0, 4, 2), "no pixels"}};
    for (const auto &c : cases) {
        write_file(path, c.bytes);
        sculpt_image read;
        std::string error;
        EXPECT_FALSE(read_sculpt_image(path, &read, &error)) << c.reason;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    sculpt_image read;
    std::string error;
    EXPECT_FALSE(read_sculpt_image(path + ".missing", &read, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
