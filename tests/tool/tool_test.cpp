/*
 * Runs the command-line tool as a user would and checks its exit status, its two output streams
 * and the files it leaves. A test calls run(), which starts the tool in a working directory of its
 * own and stores what came back; the test then reads status, out, err and files(). Each run()
 * replaces the stored results, so they must be checked before the next one. The statuses follow
 * one scheme: 0 for success, 2 for arguments, models or plug-ins that cannot be used, 1 for work
 * that was accepted but failed. Tests that need another program or another standard output call
 * run_tool with their own options.
 */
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
    // Not a status the tests expect, so a check made before any run() cannot pass by accident.
    int status = -1;
    std::string out, err;

    // The base class goes first: create_directory makes only the last level of a path, so the
    // scratch directory has to exist by then. GoogleTest builds a new fixture for each test, so no
    // files or results carry over.
    void SetUp() override
    {
        scratch_dir::SetUp();
        work = path("work");
        std::filesystem::create_directory(work);
    }

    // Runs the tool in `work`, collecting its status and output.
    void run(const std::vector<std::string> &args)
    {
        // Relative names in `args` resolve in `work`, while the scratch directory above it is what
        // run_tool gets for its own use. Captured output kept there never shows up in files().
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
        // Looks at one level only and returns bare names in whatever order the system lists them,
        // so callers compare the count or emptiness and not the sequence.
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(work))
            names.push_back(entry.path().filename().string());
        return names;
    }

    void write(const std::string &name, const std::string &text)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool is started on it. Binary mode keeps the bytes as given.
        std::ofstream(work + "/" + name, std::ios::binary) << text;
    }
};

// Compared as one exact run of characters, so the spaces before some line ends and the one that
// closes each joined piece count.
const std::string INFO_TEXT =
    "Exports a sculpted prim for Second Life.\n    Start with one of the sculpted prim base models, or "
    "create "
    "your own model. Your model must be texture mapped with a perfect uv space in order to export properly. "
    "Models built with subdivision surfaces work best. \nEdit your model as desired. When extruding, use the "
    "special extrude function which this plugin adds to the Surface menu - this retains the special texture "
    "mapping\nFrom the file menu, choose Export, then SecondLife Sculpted Prim. \nIf your file contains more "
    "than one mesh object, then each object will be saved as its own sculpt map. \n";

}  // namespace

TEST_F(tool_run, help_and_version)
{
    // The version names the plug-in the commands load, and loads it.
    run({"--version"});
    EXPECT_EQ(status, 0) << err;
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the text. Later tests use the same form.
    EXPECT_EQ(out.rfind("qelmprims ", 0), 0u) << out;
    EXPECT_NE(out.find("plug-in: " + std::filesystem::path(QELMPRIMS_PLUGIN_PATH).string() + "\n"),
              std::string::npos)
        << out;
    run({"--help"});
    EXPECT_EQ(status, 0);
    for (const char *command : {"export", "info", "extrude", "preview", "check"})
        EXPECT_NE(out.find(command), std::string::npos) << command;
    run({"export", "--help"});
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("--plugin"), std::string::npos) << out;
    EXPECT_NE(out.find("--subdiv"), std::string::npos) << out;
    // Every help names the formats it reads.
    const struct {
        std::vector<std::string> args;
        const char *format;
    } helps[] = {{{"--help"}, "Wavefront OBJ (.obj)"}, {{"--help"}, "PNG (.png)"},
                 {{"export", "--help"}, "AC3D (.ac)"}, {{"bake", "--help"}, "AC3D (.ac)"},
                 {{"check", "--help"}, "Wavefront OBJ (.obj)"}, {{"extrude", "--help"}, "AC3D (.ac)"},
                 {{"info", "--help"}, "AC3D (.ac)"}, {{"preview", "--help"}, "Targa (.tga)"}};
    // The list pairs a command with one format at a time; --help appears twice because it must
    // name both a model format and a picture format.
    for (const auto &h : helps) {
        run(h.args);
        EXPECT_EQ(status, 0) << h.args[0];
        EXPECT_NE(out.find(h.format), std::string::npos) << h.args[0] << ": " << out;
    }
}

TEST_F(tool_run, version_says_when_the_plugin_is_missing)
{
    // A copy of the tool with no plug-in beside it or where the install
    // puts it says so, and fails as for a plug-in that cannot be read.
    const std::filesystem::path lone = dir / "bin" / "qelmprims";
    // copy_file does not create missing folders, so bin has to be made first.
    std::filesystem::create_directories(lone.parent_path());
    std::filesystem::copy_file(QELMPRIMS_TOOL_PATH, lone);
    tool_options options;
    // run() offers no way to choose the program, hence the direct call. The copy sits in dir/bin,
    // and the path it reports is expected in that same folder.
    options.program = lone.string();
    const tool_result r = run_tool({"--version"}, dir.string(), options);
    EXPECT_EQ(r.status, 2);
    // The path is still printed on standard output although the status is 2; the advice to use
    // --plugin goes to standard error.
    EXPECT_NE(r.out.find("plug-in: " + (dir / "bin" / "qelmprims.p").string() + " (not loaded)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("--plugin PATH"), std::string::npos) << r.err;
}

TEST_F(tool_run, usage_errors_exit_with_two)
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
        // The first case has no arguments at all, so args[0] may be read only after the empty
        // check.
        EXPECT_EQ(status, 2) << (args.empty() ? "(none)" : args[0]) << ": " << err;
        EXPECT_FALSE(err.empty());
    }
    // Checked once after all the cases: the directory is shared by them, so a file left by any one
    // of them would still be here.
    EXPECT_TRUE(files().empty());
}

TEST_F(tool_run, a_model_that_cannot_be_read_exits_with_two_and_writes_nothing)
{
    // The number after the file name is the line at fault. In bad.ac the nan stands on the sixth
    // line; in bad.obj the second line's face asks for vertices 2 and 3 when only one is defined.
    // The other two models in the list are never written.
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

TEST_F(tool_run, a_plug_in_that_cannot_be_loaded_exits_with_two)
{
    run({"info", "--plugin", "/nonexistent/qelmprims.p"});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("/nonexistent/qelmprims.p"), std::string::npos) << err;
    // Both names must appear together in one message, in this order; a message that stopped at the
    // first would fail.
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac", "--plugin", INCOMPLETE_PLUGIN});
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("AC3DPluginAbout, AC3DPluginInfo"), std::string::npos) << err;
    EXPECT_TRUE(files().empty());
}

TEST_F(tool_run, info_lists_the_texts_and_registrations)
{
    run({"info"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(out.find("Info:\n" + INFO_TEXT), std::string::npos) << out;
    // The leading newline ties the label to the start of a line, so the same word inside the text
    // above it does not count.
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

TEST_F(tool_run, export_exits_with_zero_on_success_and_one_on_failure)
{
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac"});
    EXPECT_EQ(status, 0) << err;
    // Equality, not a search: any further line on standard output fails the test.
    EXPECT_EQ(out, "Done.\nwrote sphere.tga\n");
    struct stat st;
    // An assertion that stops the test, because st holds no meaningful size when stat fails.
    ASSERT_EQ(stat((work + "/sphere.tga").c_str(), &st), 0);  // named after the model, here
    // An uncompressed 64 x 64 Targa at 3 bytes a pixel has this size with the bare 18-byte header:
    // 18 + 64 * 64 * 3 = 12306.
    EXPECT_EQ(st.st_size, 12306);

    // The model is readable and the arguments are valid, so a folder that cannot be written to
    // gives 1, not 2. The prefix goes on the file name and leaves the folder alone: prim.tga
    // becomes ball_prim.tga.
    run({"export", QELMPRIMS_EXAMPLES "/scene.ac", "-o", "/nonexistent/dir/prim.tga"});
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("Could not write to file /nonexistent/dir/ball_prim.tga."), std::string::npos) << err;
    EXPECT_NE(err.find("Error exporting model."), std::string::npos) << err;
}

TEST_F(tool_run, export_subdivides_on_request)
{
    run({"export", QELMPRIMS_EXAMPLES "/scene.ac", "-o", "prim.tga", "--subdiv", "1"});
    EXPECT_EQ(status, 0) << err;
    // Only the presence of the three maps is checked, not what subdividing does to their contents.
    // EXPECT lets the loop report each missing one.
    for (const char *name : {"ball_prim.tga", "box_prim.tga", "tube_prim.tga"}) {
        struct stat st;
        EXPECT_EQ(stat((work + "/" + name).c_str(), &st), 0) << name;
    }
}

TEST_F(tool_run, the_sphere_reads_the_same_from_its_obj_file_as_from_its_ac_file)
{
    // Same positions, texture coordinates and surface order: the same map.
    run({"export", QELMPRIMS_EXAMPLES "/sphere.ac", "-o", "from_ac.tga"});
    ASSERT_EQ(status, 0) << err;
    run({"export", QELMPRIMS_EXAMPLES "/sphere.obj", "-o", "from_obj.tga"});
    ASSERT_EQ(status, 0) << err;
    const std::string a = slurp(work + "/from_ac.tga"), b = slurp(work + "/from_obj.tga");
    // Without the size check two empty strings would pass as equal maps.
    EXPECT_EQ(a.size(), 12306u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of binary bytes, as
    // EXPECT_EQ would.
    EXPECT_TRUE(a == b);
}

TEST_F(tool_run, option_errors_name_the_command_and_the_range)
{
    const std::string sphere = QELMPRIMS_EXAMPLES "/sphere.ac";
    // A value that starts with a dash, such as -1, must reach the range check and not be taken for
    // an unknown option. A misspelt option followed by a separate value leaves that value
    // stranded, so both are listed; written with = it stays one argument.
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"extrude", sphere, "--select", "#0:0", "--undo", "-1"},
         "qelmprims extrude: --undo: -1 is out of range: give 0 or more\n"},
        {{"extrude", sphere, "--select", "#0:0", "--times", "0x2"},
         "qelmprims extrude: --times: 0x2 is not a whole number: give 1 to 1000000\n"},
        {{"check", sphere, "--scale", "0x10"}, "qelmprims: --scale 0x10 is not a scale"},
        {{"check", sphere, "--frobnicate"},
         "qelmprims check: The following argument was not expected: --frobnicate\n"},
        // A misspelt option names the one likely meant.
        {{"check", sphere, "--typ", "torus"},
         "qelmprims check: The following arguments were not expected: torus --typ (did you mean --type?)\n"},
        {{"check", sphere, "--typ=torus"},
         "qelmprims check: The following argument was not expected: --typ=torus (did you mean --type?)\n"},
        {{"bake", sphere, "--jsno"},
         "qelmprims bake: The following argument was not expected: --jsno (did you mean --json?)\n"},
        {{"extrude", sphere, "--select", "#0:0", "--tmies", "2"},
         "qelmprims extrude: The following arguments were not expected: 2 --tmies (did you mean --times?)\n"},
        {{"info", ""}, "qelmprims info: MODEL is empty"},
        {{"bake", sphere, "-o", "-"}, "qelmprims: -o -: writing to standard output is not supported"},
        {{"export", sphere, "-o", "-"}, "qelmprims: -o -: writing to standard output is not supported"},
        {{"extrude", sphere, "--select", "#0:0", "-o", "x.obj"},
         "qelmprims extrude: -o x.obj: extrude saves AC3D models only"},
        {{"extrude", sphere, "--select", "#0:0", "-o", "x.tga"},
         "qelmprims extrude: -o x.tga: extrude saves AC3D models only: give a name ending in .ac\n"},
    };
    for (const auto &c : cases) {
        run(c.args);
        EXPECT_EQ(status, 2) << c.says << ": " << err;
        // The message must open standard error, with nothing before it. Entries that end in a
        // newline fix the whole first line; the others leave the rest of it free.
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        EXPECT_TRUE(out.empty()) << out;
    }
    // Has to come before the next run, which succeeds and writes a model here.
    EXPECT_TRUE(files().empty());
    run({"extrude", sphere, "--select", "#0:0", "-o", "x.AC"});  // the case of .ac is the user's
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "wrote x.AC\n");
}

TEST_F(tool_run, json_holds_standard_output_alone)
{
    // A point the reader does not keep makes a notice.
    write("dotted.obj", slurp(QELMPRIMS_EXAMPLES "/sphere.obj") + "p 1\n");
    // The added point only shows if sphere.obj ends in a newline; otherwise "p 1" would be glued
    // to its last line.
    for (const char *command : {"bake", "check"}) {
        run({command, "dotted.obj", "--json"});
        EXPECT_EQ(status, 0) << command << ": " << err;
        EXPECT_EQ(out.rfind("[\n  {\"object\": ", 0), 0u) << out;
        // With the check above, this shows that nothing is printed before or after the array; the
        // JSON itself is not parsed. Output shorter than two bytes makes substr throw, which also
        // fails the test.
        EXPECT_EQ(out.substr(out.size() - 2), "]\n") << out;
        EXPECT_NE(err.find("1 point in dotted.obj is not kept"), std::string::npos) << err;
    }
}

TEST_F(tool_run, a_model_without_a_mesh_object_fails_every_command)
{
    write("empty.ac", "AC3Db\nOBJECT world\nkids 0\n");
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"bake", "empty.ac"}, "qelmprims: nothing to bake: empty.ac has no mesh object with vertices"},
        {{"bake", "empty.ac", "--json"},
         "qelmprims: nothing to bake: empty.ac has no mesh object with vertices"},
        {{"check", "empty.ac"}, "qelmprims: nothing to check: empty.ac has no mesh object with vertices"},
        {{"check", "empty.ac", "--json"},
         "qelmprims: nothing to check: empty.ac has no mesh object with vertices"},
        {{"export", "empty.ac"},
         "qelmprims: nothing was exported: empty.ac has no mesh object with vertices"},
    };
    for (const auto &c : cases) {
        run(c.args);
        // The file reads without error but holds nothing to work on, so this counts as failed
        // work, 1, and not as unusable input, 2. The --json form gives the same message.
        EXPECT_EQ(status, 1) << c.args[0];
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(tool_run, a_failed_write_to_standard_output_fails)
{
    tool_options options;
    options.working_dir = work;
    // On Linux each write to this device fails as if the disk were full. Short output may wait in
    // a buffer until it is flushed, so the tool must notice an error that late too.
    options.stdout_path = "/dev/full";
    const std::string sphere = QELMPRIMS_EXAMPLES "/sphere.ac";
    // Only the first list spells out its type: the loop deduces its element type from that one,
    // and the bare lists after it convert to it.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"check", sphere, "--json"},
                                                 {"check", sphere},
                                                 {"info"},
                                                 {"info", sphere},
                                                 {"bake", sphere, "--json"},
                                                 {"export", sphere},
                                                 {"--version"}}) {
        const tool_result r = run_tool(args, dir.string(), options);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.err.find("qelmprims: cannot write to standard output: "), std::string::npos) << r.err;
    }
}

TEST_F(tool_run, outside_text_is_shown_once_escaped_and_cut_alone)
{
    // An object name with a terminal's colour code and bell, a backslash,
    // a Latin-1 byte, DEL and a C1 control; none reaches the terminal raw.
    std::string model = slurp(QELMPRIMS_EXAMPLES "/sphere.ac");
    // Ends with a valid two-byte UTF-8 letter, c3 a9, to set against the lone e9 byte, which is
    // not valid UTF-8 by itself.
    const std::string raw = "a\\b\x1b[31mred\x07\xe9\x7f\xc2\x9b\xc3\xa9";
    model.replace(model.find("name \"sphere\""), 13, "name \"" + raw + "\"");
    write("odd.ac", model);
    // What is escaped here is literal text: the single backslash becomes two, the escape byte
    // becomes \e, and the others become \x and two hex digits. The final letter passes through
    // unchanged.
    const std::string shown = "a\\\\b\\e[31mred\\x07\\xe9\\x7f\\xc2\\x9b\xc3\xa9";
    for (const char *command : {"check", "bake"}) {
        run({command, "odd.ac"});
        EXPECT_EQ(status, 0) << command << ": " << err;
        const std::string both = out + err;
        EXPECT_NE(table_row(out, 1).at(1), "") << out;
        EXPECT_EQ(table_row(out, 1).at(1), shown) << out;
        // Where char is signed, bytes of 0x80 and above are negative; the c >= 0 test keeps them
        // from being mistaken for control characters.
        for (char c : both)
            EXPECT_FALSE((c >= 0 && c < 0x20 && c != '\n') || c == 0x7f) << command << ": " << int(c);
        // Catches the raw Latin-1 byte, which the loop above lets by. The letter kept at the end
        // does not trip it, since its bytes are c3 and a9.
        EXPECT_EQ(both.find('\xe9'), std::string::npos);
    }
    // The loop ended with bake, so check is run again to see the name inside a sentence as well as
    // in a table cell.
    run({"check", "odd.ac"});
    EXPECT_NE(out.find("object 1 (" + shown + "): best as sphere"), std::string::npos) << out;

    // A folder named with a backslash, escaped once, in the path and in
    // the hint alike.
    run({"bake", "odd.ac", "-o", "no\\where/m.tga"});
    EXPECT_EQ(status, 1);
    // The one backslash in the folder's name shows as two; escaping it a second time would give
    // four.
    EXPECT_NE(
        err.find("cannot write 'no\\\\where/m.tga': No such file or directory (the folder 'no\\\\where' "
                 "does not exist"),
        std::string::npos)
        << err;

    // A long name is cut, and the sentence around it kept whole.
    const std::string folder = std::string(200, 'x') + "/" + std::string(200, 'y');
    // Each part is 200 bytes, under the usual limit of 255 for one name on Linux, so the failure
    // is the missing folder and not a name that is too long.
    run({"bake", "odd.ac", "-o", folder + "/m.tga"});
    EXPECT_EQ(status, 1);
    // The count of bytes left out stands inside the quotes, and the closing quote and the advice
    // after it must survive the cut.
    EXPECT_NE(err.find(" more bytes)' does not exist: create it or choose another)\n"), std::string::npos)
        << err;
}
