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

TEST_F(write_sculpt_map_test, replaces_a_longer_existing_file_whole)
{
    write_bytes(path("old.tga"), std::vector<unsigned char>(20000, 0xaa));
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    ASSERT_TRUE(write_sculpt_map(map.data(), path("old.tga").c_str()));
    EXPECT_EQ(read_bytes(path("old.tga")), black_sculpt_map());
    EXPECT_EQ(names(), std::vector<std::string>{"old.tga"});
}

TEST_F(write_sculpt_map_test, fails_for_a_missing_directory)
{
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    EXPECT_FALSE(write_sculpt_map(map.data(), path("missing/map.tga").c_str()));
    EXPECT_TRUE(names().empty());
}

TEST_F(write_sculpt_map_test, fails_when_a_directory_has_the_name)
{
    std::filesystem::create_directory(path("taken.tga"));
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    EXPECT_FALSE(write_sculpt_map(map.data(), path("taken.tga").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(path("taken.tga")));
    EXPECT_EQ(names(), std::vector<std::string>{"taken.tga"});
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

// A file the user may not write to is not replaced by moving a new one over
// it, although the directory would allow that.  Root may write anything, so
// as root the call runs as nobody in a directory nobody owns.
TEST_F(write_sculpt_map_test, read_only_file_is_left_alone)
{
    std::vector<unsigned char> good = black_sculpt_map();
    good[18] = 0x33;
    write_bytes(path("locked.tga"), good);
    std::filesystem::permissions(path("locked.tga"), std::filesystem::perms::owner_read
                                                         | std::filesystem::perms::group_read
                                                         | std::filesystem::perms::others_read);
    bool as_nobody = geteuid() == 0;
    if (as_nobody) {
        ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);

    const int status = run_in_child([&] {
        if (as_nobody && !become_nobody())
            return 3;
        return write_sculpt_map(map.data(), path("locked.tga").c_str()) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "1: reported success, 3: could not become nobody";
    EXPECT_EQ(read_bytes(path("locked.tga")), good);
    EXPECT_EQ(names(), std::vector<std::string>{"locked.tga"});
}

}  // namespace
