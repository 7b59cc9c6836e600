/*
 * Checks how a file name is split into directory and last component, how two parts are joined
 * again, and how overlong parts are cut. The table and join tests go through small helpers that
 * lend the host's functions a local buffer and return its text as a string. The length test calls
 * the functions directly, since it has to look at bytes past the part's end.
 */
#include "host/ac_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct split_case {
    const char *name, *path, *file;
};

std::string path_of(const char *name)
{
    char buffer[AC_FILENAME_PART_MAX];
    // Filled with a letter, not zeros, so that a result left unwritten or unterminated shows:
    // "prim.tga" must give "", not a run of x.
    std::memset(buffer, 'x', sizeof buffer);
    ac_filename_get_path(name, buffer);
    return buffer;
}

std::string file_of(const char *name)
{
    char buffer[AC_FILENAME_PART_MAX];
    std::memset(buffer, 'x', sizeof buffer);
    ac_filename_get_file(name, buffer);
    return buffer;
}

std::string joined(const char *path, const char *file)
{
    // Two full parts of AC_FILENAME_PART_MAX - 1 characters, a separator and the terminator take 2
    // * AC_FILENAME_PART_MAX bytes, which leaves two spare.
    char buffer[2 * AC_FILENAME_PART_MAX + 2];
    ac_filename_concat_path_file(path, file, buffer);
    return buffer;
}

}  // namespace

TEST(file_names, split_into_directory_and_last_component)
{
    const split_case cases[] = {
        {"/home/me/prim.tga", "/home/me", "prim.tga"},
        {"out/prim.tga", "out", "prim.tga"},
        {"prim.tga", "", "prim.tga"},
        {"/prim.tga", "/", "prim.tga"},
        {"out//prim.tga", "out", "prim.tga"},
        {"out/", "out", ""},
        {"", "", ""},
        {"a.b/c.d.tga", "a.b", "c.d.tga"},
#if defined(_WIN32)
        {"C:\\models\\prim.tga", "C:\\models", "prim.tga"},
        {"C:\\prim.tga", "C:\\", "prim.tga"},
        {"out\\sub/prim.tga", "out\\sub", "prim.tga"},
        {"C:prim.tga", "C:", "prim.tga"},
#else
        {"out\\prim.tga", "", "out\\prim.tga"},  // a backslash is a letter here
#endif
    };
    for (const split_case &c : cases) {
        EXPECT_EQ(path_of(c.name), c.path) << c.name;
        EXPECT_EQ(file_of(c.name), c.file) << c.name;
    }
}

TEST(file_names, join_with_exactly_one_separator)
{
#if defined(_WIN32)
    const char *sep = "\\";
#else
    const char *sep = "/";
#endif
    EXPECT_EQ(joined("out", "head_prim.tga"), std::string("out") + sep + "head_prim.tga");
    // A path that already ends in a separator gets no second one, and an empty path gets none, or
    // a relative name would become one at the root.
    EXPECT_EQ(joined("out/", "head_prim.tga"), "out/head_prim.tga");
    EXPECT_EQ(joined("/", "head_prim.tga"), "/head_prim.tga");
    EXPECT_EQ(joined("", "head_prim.tga"), "head_prim.tga");
    // Splitting and joining give the name back.
    for (const char *name : {"/home/me/prim.tga", "out/prim.tga", "prim.tga", "/prim.tga"})
        EXPECT_EQ(joined(path_of(name).c_str(), file_of(name).c_str()), name);
}

TEST(file_names, never_write_beyond_a_part_buffer)
{
    // A name longer than the parts' buffers: the parts are cut to fit.
    const std::string dir(400, 'd');
    const std::string name = dir + "/" + std::string(300, 'f');
    char buffer[AC_FILENAME_PART_MAX + 8];
    std::memset(buffer, '#', sizeof buffer);
    ac_filename_get_path(name.c_str(), buffer);
    // The terminator takes the part's last byte, so one character fewer fits.
    EXPECT_EQ(std::strlen(buffer), AC_FILENAME_PART_MAX - 1u);
    for (size_t i = AC_FILENAME_PART_MAX; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#');
    // Filled afresh, since the first call left its d's and terminator here.
    std::memset(buffer, '#', sizeof buffer);
    ac_filename_get_file(name.c_str(), buffer);
    EXPECT_EQ(std::strlen(buffer), AC_FILENAME_PART_MAX - 1u);
    EXPECT_EQ(buffer[AC_FILENAME_PART_MAX], '#');
}
