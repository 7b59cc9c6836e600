#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tool run in a working directory of its own inside the scratch
// directory, so that the files it leaves there are all it wrote; what it
// printed is kept beside that directory.
struct tool_run : scratch_dir {
    std::string work;
    int status = -1;
    std::string out, err;

    void SetUp() override
    {
        scratch_dir::SetUp();
        work = path("work");
        std::filesystem::create_directory(work);
    }

    // Runs the tool in `work`, collecting its status and output.
    void run(const std::vector<std::string> &args)
    {
        tool_options options;
        options.working_dir = work;
        const tool_result result = run_tool(args, dir.string(), options);
        status = result.status;
        out = result.out;
        err = result.err;
    }

    // The files in the working directory.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(work))
            names.push_back(entry.path().filename().string());
        return names;
    }

    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(work + "/" + name, std::ios::binary) << text;
    }
};

const std::string INFO_TEXT =
    "Exports a sculpted prim for Second Life.\n    Start with one of the sculpted prim base models, or "
    "create "
    "your own model. Your model must be texture mapped with a perfect uv space in order to export properly. "
    "Models built with subdivision surfaces work best. \nEdit your model as desired. When extruding, use the "
    "special extrude function which this plugin adds to the Surface menu - this retains the special texture "
    "mapping\nFrom the file menu, choose Export, then SecondLife Sculpted Prim. \nIf your file contains more "
    "than one mesh object, then each object will be saved as its own sculpt map. \n";

}  // namespace

TEST_F(tool_run, HelpAndVersion)
{
    run({"--version"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("qelmprims ", 0), 0u) << out;
    run({"--help"});
    EXPECT_EQ(status, 0);
    for (const char *command : {"export", "info", "extrude", "preview", "check"})
        EXPECT_NE(out.find(command), std::string::npos) << command;
    run({"export", "--help"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("--plugin"), std::string::npos) << out;
    EXPECT_NE(out.find("--subdiv"), std::string::npos) << out;
}

TEST_F(tool_run, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"export"},
        {"export", "a.ac", "b.ac"},
        {"export", "--no-such-option", QELMPRIMS_EXAMPLES "/sphere.ac"},
        {"export", QELMPRIMS_EXAMPLES "/sphere.ac", "--subdiv", "-1"},
        {"export", QELMPRIMS_EXAMPLES "/sphere.ac", "--subdiv", "two"},
        {"info", "extra"},
    };
    for (const auto &args : cases) {
        run(args);
        EXPECT_EQ(status, 2) << (args.empty() ? "(none)" : args[0]) << ": " << err;
        EXPECT_FALSE(err.empty());
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(tool_run, AModelThatCannotBeReadExitsWithTwoAndWritesNothing)
{
    write("bad.ac", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 1\n0 0 nan\nkids 0\n");
    write("bad.obj", "v 0 0 0\nf 1 2 3\n");
    const struct {
        const char *model, *says;
    } cases[] = {
        {"bad.ac", "bad.ac:6: "},
        {"bad.obj", "bad.obj:2: "},
        {"missing.ac", "missing.ac: cannot open"},
        {"model.stl", "model.stl: "},
    };
    for (const auto &c : cases) {
        run({"export", c.model, "-o", "out.tga"});
        EXPECT_EQ(status, 2) << c.model;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_TRUE(out.empty()) << out;
    }
    EXPECT_EQ(files().size(), 2u);  // the two bad models, no map
}

TEST_F(tool_run, APlugInThatCannotBeLoadedExitsWithTwo)
{
    run({"info", "--plugin", "/nonexistent/qelmprims.p"});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("/nonexistent/qelmprims.p"), std::string::npos) << err;
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac", "--plugin", INCOMPLETE_PLUGIN});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("AC3DPluginAbout, AC3DPluginInfo"), std::string::npos) << err;
    EXPECT_TRUE(files().empty());
}

TEST_F(tool_run, InfoListsTheTextsAndRegistrations)
{
    run({"info"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(out.find("Info:\n" + INFO_TEXT), std::string::npos) << out;
    EXPECT_NE(out.find("\nAbout: "), std::string::npos) << out;
    EXPECT_NE(out.find("File > Export:\n  Second Life Sculpted Prim (*.tga)    format SCULPTY\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Surface menu:\n  Vorozoz Uzudere    runs \"ac3d qelmprims_extrudesurface\": Extrude "
                       "a surface\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Commands:\n  qelmprims_extrudesurface\n"), std::string::npos) << out;
}

TEST_F(tool_run, ExportExitsWithZeroOnSuccessAndOneOnFailure)
{
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "Done.\nwrote sphere.tga\n");
    struct stat st;
    ASSERT_EQ(stat((work + "/sphere.tga").c_str(), &st), 0);  // named after the model, here
    EXPECT_EQ(st.st_size, 12306);

    run({"export", QELMPRIMS_EXAMPLES "/scene.ac", "-o", "/nonexistent/dir/prim.tga"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Could not write to file /nonexistent/dir/ball_prim.tga."), std::string::npos) << err;
    EXPECT_NE(err.find("Error exporting model."), std::string::npos) << err;
}

TEST_F(tool_run, ExportSubdividesOnRequest)
{
    run({"export", QELMPRIMS_EXAMPLES "/scene.ac", "-o", "prim.tga", "--subdiv", "1"});
    EXPECT_EQ(status, 0) << err;
    for (const char *name : {"ball_prim.tga", "box_prim.tga", "tube_prim.tga"}) {
        struct stat st;
        EXPECT_EQ(stat((work + "/" + name).c_str(), &st), 0) << name;
    }
}

TEST_F(tool_run, TheSphereReadsTheSameFromItsObjFileAsFromItsAcFile)
{
    // Same positions, texture coordinates and surface order: the same map.
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac", "-o", "from_ac.tga"});
    ASSERT_EQ(status, 0) << err;
    run({"export", QELMPRIMS_EXAMPLES "/sphere.obj", "-o", "from_obj.tga"});
    ASSERT_EQ(status, 0) << err;
    const std::string a = slurp(work + "/from_ac.tga"), b = slurp(work + "/from_obj.tga");
    EXPECT_EQ(a.size(), 12306u);
    EXPECT_TRUE(a == b);
}
