// The installed tree: cmake --install puts the tool, its host library, the
// plug-in, the base models and the manual page under a prefix, and the
// tool runs from any folder, the tree moved whole included, loading the
// installed plug-in.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class installed : public scratch_dir {};

TEST_F(installed, runs_from_anywhere_after_the_tree_moved)
{
    const std::filesystem::path prefix = dir / "prefix";
    const std::string command = std::string("'") + QELMPRIMS_CMAKE + "' --install '" + QELMPRIMS_BUILD_DIR
                                + "' --prefix '" + prefix.string() + "' > '" + (dir / "install.log").string()
                                + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_text((dir / "install.log").string());
    const std::filesystem::path moved = dir / "moved";
    std::filesystem::rename(prefix, moved);
    for (const char *file : {"bin/qelmprims", "lib/qelmprims/qelmprims.p", "share/man/man1/qelmprims.1",
                             "share/qelmprims/examples/sphere.ac", "share/qelmprims/examples/torus.obj",
                             "share/qelmprims/examples/cylinder.ac", "share/qelmprims/examples/plane.obj"})
        EXPECT_TRUE(std::filesystem::is_regular_file(moved / file)) << file;

    tool_options options;
    options.program = (moved / "bin" / "qelmprims").string();
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    options.working_dir = elsewhere.string();

    tool_result r = run_tool({"--version"}, dir.string(), options);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::filesystem::path plugin = std::filesystem::canonical(moved) / "lib" / "qelmprims" / "qelmprims.p";
    EXPECT_NE(r.out.find("plug-in: " + plugin.string() + "\n"),
              std::string::npos)
        << r.out;

    // The installed plug-in writes the built one's bytes.
    r = run_tool({"export", "../moved/share/qelmprims/examples/plane.ac"}, dir.string(), options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    tool_options here;
    here.working_dir = dir.string();
    const tool_result built = run_tool({"export", QELMPRIMS_EXAMPLES "/plane.ac", "-o", "built.tga"}, dir.string(), here);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(read_bytes((elsewhere / "plane.tga").string()), read_bytes((dir / "built.tga").string()));
}

}  // namespace
