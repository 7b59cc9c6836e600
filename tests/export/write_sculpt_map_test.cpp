// The sculpt-map file on its own: header, size, the 8 by 8 box filter and
// its byte order, and that a failed write leaves no damaged file behind.

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include "export/write_sculpt_map.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct map_pixel {
    int x, y, channel, value;
};
struct stored_byte {
    int row, column, byte, value;  // byte 0 blue, 1 green, 2 red
};

struct filter_case {
    const char *what;
    std::vector<map_pixel> painted;
    std::vector<stored_byte> expected;  // every other pixel byte is 0
};

std::vector<map_pixel> block(int row, int column, int channel, int value, int rows = 8)
{
    std::vector<map_pixel> pixels;
    for (int y = 8 * row; y < 8 * row + rows; ++y)
        for (int x = 8 * column; x < 8 * column + 8; ++x)
            pixels.push_back({x, y, channel, value});
    return pixels;
}

std::vector<map_pixel> join(std::vector<std::vector<map_pixel>> parts)
{
    std::vector<map_pixel> all;
    for (auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<filter_case> &filter_cases()
{
    static const std::vector<filter_case> cases = {
        {"a full block of 255 stays 255", block(0, 0, 1, 255), {{0, 0, 1, 255}}},
        {"half a block of 255 rounds down to 127", block(2, 3, 0, 255, 4), {{2, 3, 2, 127}}},
        {"pixel 7,7 is in the first block and 8,8 in the next row's second",
         {{7, 7, 2, 64}, {8, 8, 2, 128}},
         {{0, 0, 0, 1}, {1, 1, 0, 2}}},
        {"channels 2, 1, 0 are stored as blue, green, red",
         join({block(5, 6, 0, 255), block(5, 6, 1, 128), block(5, 6, 2, 64)}),
         {{5, 6, 0, 64}, {5, 6, 1, 128}, {5, 6, 2, 255}}},
        {"the last map rows are the last stored row", block(63, 63, 0, 200), {{63, 63, 2, 200}}},
    };
    return cases;
}

class write_sculpt_map_test : public scratch_dir {};

TEST_F(write_sculpt_map_test, black_map_is_header_and_zeros)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    ASSERT_TRUE(write_sculpt_map(map.data(), path("black.tga").c_str()));
    EXPECT_EQ(read_bytes(path("black.tga")), black_sculpt_map());
    EXPECT_EQ(names(), std::vector<std::string>{"black.tga"});
}

TEST_F(write_sculpt_map_test, box_filter)
{
    for (const filter_case &c : filter_cases()) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
        for (const map_pixel &p : c.painted)
            map[3 * (p.x + POSITION_MAP_SIZE * p.y) + p.channel] = static_cast<unsigned char>(p.value);
        std::vector<unsigned char> expected = black_sculpt_map();
        for (const stored_byte &b : c.expected)
            expected[18 + 3 * (64 * b.row + b.column) + b.byte] = static_cast<unsigned char>(b.value);

        ASSERT_TRUE(write_sculpt_map(map.data(), path("filter.tga").c_str()));
        EXPECT_EQ(read_bytes(path("filter.tga")), expected);
    }
}

// A file-size limit stops the writing part-way: in the header, among the
// pixels, or only at the close's final flush.  Each time the call fails,
// the good file already there is untouched and nothing else is left.
TEST_F(write_sculpt_map_test, size_limit_keeps_the_existing_file)
{
    std::vector<unsigned char> good = black_sculpt_map();
    good[18] = 0x55;  // a file that differs from what would be written
    for (rlim_t limit : {rlim_t{10}, rlim_t{5000}, rlim_t{12305}}) {
        SCOPED_TRACE(limit);
        write_bytes(path("good.tga"), good);
        std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);

        const int status = run_in_child([&] {
            if (!limit_file_size(limit))
                return 3;
            return write_sculpt_map(map.data(), path("good.tga").c_str()) ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << "1: reported success, 3: no limit set";
        EXPECT_EQ(read_bytes(path("good.tga")), good);
        EXPECT_EQ(names(), std::vector<std::string>{"good.tga"});
    }
}

}  // namespace
