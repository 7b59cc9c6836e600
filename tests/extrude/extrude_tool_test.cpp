// The tool's extrude command as a user runs it: the files it writes and
// its exit statuses.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <unistd.h>

#include <fstream>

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
    // What each says: the Windows test host reads selections with the same
    // parser (common/selection_text.h) and must say the same.
    const char *list_expected = "\": expected indices, ranges a-b (a <= b) or *, separated by commas\n";
    const std::string cases[][3] = {
        {"nowhere:0", "unknown object",
         "no mesh object named \"nowhere\" in the model (use #k for the k-th mesh object)\n"},
        {"#2:0", "mesh object past the last",
         "no mesh object #2: the model has 2 mesh objects, counted from #0 depth first\n"},
        {"#1:1", "surface index out of range",
         "surface index 1 in \"#1:1\" is out of range: #1 has 1 surfaces, 0 to 0\n"},
        {"sheet:0-9", "range past the last surface",
         "surface index 9 in \"sheet:0-9\" is out of range: sheet has 9 surfaces, 0 to 8\n"},
        {"sheet", "no surface list",
         "malformed selection \"sheet\": expected OBJECT:SURFACES, e.g. \"#0:4\" or \"box:0-3,7\"\n"},
        {"sheet:2-1", "backward range", std::string("malformed surface list \"2-1\" in \"sheet:2-1") + list_expected},
        {"sheet:1,,2", "empty item", std::string("malformed surface list \"1,,2\" in \"sheet:1,,2") + list_expected},
        {"sheet:x", "not a number", std::string("malformed surface list \"x\" in \"sheet:x") + list_expected},
        {"#-1:0", "negative object", "malformed object \"#-1\" in \"#-1:0\": expected #k with k a number from 0\n"},
        {"sheet:1,", "a comma at the end", std::string("malformed surface list \"1,\" in \"sheet:1,") + list_expected},
        {"sh\x01" "eet:0", "a control character, shown escaped",
         "no mesh object named \"sh\\x01eet\" in the model (use #k for the k-th mesh object)\n"},
        {std::string(150, 'n') + ":0", "a long name, cut",
         "no mesh object named \"" + std::string(100, 'n')
             + "... (50 more bytes)\" in the model (use #k for the k-th mesh object)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[1]);
        tool_result r = extrude({"--select", c[0]});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("qelmprims extrude: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err, "qelmprims extrude: " + c[2]);
        EXPECT_FALSE(std::filesystem::exists(path("out.ac")));
    }
}

TEST_F(extrude_tool, a_run_that_changes_nothing_fails_and_says_why)
{
    // A material no surface has selects nothing: a usage error, said so.
    tool_result r = extrude({"--material", "7"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no surface has material 7: nothing to extrude"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.ac")));
    // A material whose surfaces --select named already still names them.
    r = extrude({"--select", "sheet:*", "--material", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("out.ac")));
    std::filesystem::remove(path("out.ac"));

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

// Objects with neither vertices nor kids keep where they stand: a light's
// rot and loc, with its parents' folded in, are saved back, as an empty
// group's are; a group with kids passes its own on to them.
TEST_F(extrude_tool, lights_and_empty_objects_keep_their_place_when_saved)
{
    const std::string head =
        "AC3Db\n"
        "MATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  "
        "trans 0\n"
        "OBJECT world\n"
        "kids 4\n"
        "OBJECT poly\n"
        "name \"sheet\"\n"
        "numvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
        "numsurf 1\nSURF 0x10\nmat 0\nrefs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n"
        "kids 0\n"
        "OBJECT light\n"
        "name \"light\"\n"
        "loc 0 10 0\n"
        "kids 0\n";
    const struct {
        const char *what;
        std::string model, saved;
    } cases[] = {
        {"in the form the host saves: the same file back",
         head
             + "OBJECT group\nname \"lamps\"\nkids 2\n"
               "OBJECT light\nname \"spot\"\nrot 0 -1 0 1 0 0 0 0 1\nloc 1.5 2 3\nkids 0\n"
               "OBJECT group\nname \"empty\"\nloc 1 2 -1\nkids 0\n"
               "OBJECT light\nrot 1 0 0 0 1 0 0 0 -1\nkids 0\n",
         ""},
        {"under a group with rot and loc of its own",
         head
             + "OBJECT group\nname \"lamps\"\nloc 1 2 3\nkids 2\n"
               "OBJECT light\nname \"spot\"\nrot 0 -1 0 1 0 0 0 0 1\nloc 0.5 0 0\nkids 0\n"
               "OBJECT group\nname \"empty\"\nloc 0 0 -4\nkids 0\n"
               "OBJECT light\nloc 0 0 0\nrot 1 0 0 0 1 0 0 0 -1\nkids 0\n",
         head
             + "OBJECT group\nname \"lamps\"\nkids 2\n"
               "OBJECT light\nname \"spot\"\nrot 0 -1 0 1 0 0 0 0 1\nloc 1.5 2 3\nkids 0\n"
               "OBJECT group\nname \"empty\"\nloc 1 2 -1\nkids 0\n"
               "OBJECT light\nrot 1 0 0 0 1 0 0 0 -1\nkids 0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream(path("lamps.ac"), std::ios::binary) << c.model;
        }
        const tool_result r = run_tool(
            {"extrude", path("lamps.ac"), "--select", "sheet:0", "--undo", "1", "-o", path("saved.ac")},
            logs);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<unsigned char> saved = read_bytes(path("saved.ac"));
        EXPECT_EQ(std::string(saved.begin(), saved.end()), c.saved.empty() ? c.model : c.saved);
    }
}

}  // namespace
