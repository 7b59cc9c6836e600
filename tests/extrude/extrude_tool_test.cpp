// The tool's extrude command as a user runs it: the files it writes and
// its exit statuses.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <unistd.h>

namespace {

const std::string MODEL = std::string(QELMPRIMS_FIXTURES) + "/sheet.ac";

class extrude_tool : public scratch_dir {
protected:
    void SetUp() override
    {
        scratch_dir::SetUp();
        logs = path("logs");
        std::filesystem::create_directory(logs);
    }
    // Runs the tool with -o OUT in the scratch directory.
    tool_result extrude(std::vector<std::string> args, const std::string &out = "out.ac")
    {
        args.insert(args.begin(), {"extrude", MODEL});
        args.insert(args.end(), {"-o", path(out)});
        return run_tool(args, logs);
    }
    std::string logs;
};

TEST_F(extrude_tool, bad_selections_write_nothing)
{
    const char *cases[][2] = {
        {"nowhere:0", "unknown object"},        {"#2:0", "mesh object past the last"},
        {"#1:1", "surface index out of range"}, {"sheet:0-9", "range past the last surface"},
        {"sheet", "no surface list"},           {"sheet:2-1", "backward range"},
        {"sheet:1,,2", "empty item"},           {"sheet:x", "not a number"},
        {"#-1:0", "negative object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[1]);
        tool_result r = extrude({"--select", c[0]});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("qelmprims extrude: "), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.ac")));
    }
}

TEST_F(extrude_tool, a_run_that_changes_nothing_fails_and_says_why)
{
    tool_result r = extrude({"--material", "7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Must select one or more surfaces to extrude.\n");
    EXPECT_EQ(r.err.find("closed"), std::string::npos) << "nothing was selected: " << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.ac")));

    // A whole ball is selected, but a closed selection has no outline to
    // extrude from: the plug-in's message stays, and the tool explains it.
    r = run_tool({"extrude", std::string(QELMPRIMS_EXAMPLES) + "/scene.ac", "--select", "ball:*", "-o",
                  path("out.ac")},
                 logs);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Must select one or more surfaces to extrude.\n");
    EXPECT_NE(r.err.find("the selection (256 surfaces) is closed: it has no outline edge"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("select part of the surface"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.ac")));
}

TEST_F(extrude_tool, history_walks_end_in_the_same_files)
{
    // The model file is in the form the host saves, so a full undo gives
    // it back byte for byte.
    ASSERT_EQ(extrude({"--select", "sheet:4", "--times", "3", "--undo", "3"}, "undone.ac").status, 0);
    EXPECT_EQ(read_bytes(path("undone.ac")), read_bytes(MODEL));

    ASSERT_EQ(extrude({"--select", "#0:4", "--select", "tile:*"}, "once.ac").status, 0);
    ASSERT_EQ(extrude({"--select", "#0:4", "--select", "tile:*", "--times", "2"}, "twice.ac").status, 0);
    ASSERT_EQ(
        extrude({"--select", "#0:4", "--select", "tile:*", "--times", "2", "--undo", "1"}, "back.ac").status,
        0);
    ASSERT_EQ(
        extrude({"--select", "#0:4", "--select", "tile:*", "--times", "2", "--undo", "2", "--redo", "2"},
                "again.ac")
            .status,
        0);
    EXPECT_NE(read_bytes(path("once.ac")), read_bytes(path("twice.ac")));
    EXPECT_EQ(read_bytes(path("back.ac")), read_bytes(path("once.ac")));
    EXPECT_EQ(read_bytes(path("again.ac")), read_bytes(path("twice.ac")));
    // The marked middle square by its material gives the same as by index.
    ASSERT_EQ(extrude({"--material", "1"}, "marked.ac").status, 0);
    ASSERT_EQ(extrude({"--select", "sheet:4"}, "indexed.ac").status, 0);
    EXPECT_EQ(read_bytes(path("marked.ac")), read_bytes(path("indexed.ac")));
}

TEST_F(extrude_tool, default_output_and_export)
{
    // Without -o the result goes to the current directory under the
    // model's name.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    tool_result r = run_tool({"extrude", MODEL, "--select", "sheet:4", "--export", path("result.tga")}, logs);
    std::filesystem::current_path(here);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("sheet-extruded.ac")));
    // Two mesh objects: one sculpt map each, named after the object.
    EXPECT_EQ(std::filesystem::file_size(path("sheet_result.tga")), 12306u);
    EXPECT_EQ(std::filesystem::file_size(path("tile_result.tga")), 12306u);
}

}  // namespace
