// What the tool does with what it cannot use.  Each case runs the tool in
// a directory that already holds the files a user had there before, and
// must end with the documented exit status, one message that names what
// failed (the export's two dialogs, the failure and the closing line, and
// the system's reason the tool adds),
// no new or partial file, and every earlier file exactly as it was.
#include "tests/support/dir_contents.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cases expect 2 when the arguments or a file to be read cannot be used, and 1 when the input
// was fine but the output could not be written.
enum {
    EXIT_FAILED = 1,
    EXIT_USAGE = 2
};

struct bad_input_case {
    // Ends up in the test's name, so it must be unique and made of ASCII letters, digits and
    // underscores only.
    const char *name;
    std::vector<std::string> args;  // "@" stands for the case's directory
    int status;
    // Each entry is a part of its line, not the whole, and may hold "@" too. The number of entries
    // must equal the number of lines, so one extra message fails the case.
    std::vector<std::string> says;  // in this order, one per line of standard error
    // In bytes. It imitates a full disk: a write past the limit fails with EFBIG, "File too
    // large", which is why those cases expect that text and not the one for ENOSPC.
    rlim_t file_size_limit = RLIM_INFINITY;
    bool read_only_directory = false;  // "@/locked" may not be written to
    bool needs_map = false;            // "@/sphere.tga", a sculpt map to preview
};

// Both macros must expand to string literals, since they are joined to the file names at compile
// time.
const char *const SPHERE = QELMPRIMS_EXAMPLES "/sphere.ac";
const char *const TWO = QELMPRIMS_FIXTURES "/two_meshes.ac";

// The last three members are set by position, so a row spells out the defaults before the one it
// needs: "RLIM_INFINITY, true" reaches read_only_directory and "4096, false, true" reaches
// needs_map. A size limit must stay below what the row's command would write; if the output came
// to fit, the command would succeed and the row would fail.
const bad_input_case CASES[] = {
    {"export_of_a_model_that_is_not_one",
     {"export", "@/junk.ac", "-o", "@/earlier.tga"},
     EXIT_USAGE,
     {"junk.ac:1: not an AC3D file"}},
    {"export_of_a_missing_model",
     {"export", "@/nothing-here.ac", "-o", "@/earlier.tga"},
     EXIT_USAGE,
     {"nothing-here.ac: cannot open the file"}},
    {"export_of_a_directory_named_as_a_model",
     {"export", "@/folder.obj", "-o", "@/earlier.tga"},
     EXIT_USAGE,
     {"folder.obj: is a directory, not a model file: name a model file in it"}},
    {"extrude_of_a_model_that_is_not_one",
     {"extrude", "@/junk.ac", "--select", "#0:0", "-o", "@/earlier.ac"},
     EXIT_USAGE,
     {"junk.ac:1: not an AC3D file"}},
    {"selection_of_an_object_not_in_the_model",
     {"extrude", TWO, "--select", "nosuch:0", "-o", "@/earlier.ac"},
     EXIT_USAGE,
     {"no mesh object named \"nosuch\""}},
    {"selection_of_a_surface_not_in_the_object",
     {"extrude", TWO, "--select", "#1:5", "-o", "@/earlier.ac"},
     EXIT_USAGE,
     {"surface index 5 in \"#1:5\" is out of range"}},
    {"selection_of_a_material_no_surface_has",
     {"extrude", TWO, "--material", "9", "-o", "@/earlier.ac"},
     EXIT_USAGE,
     {"no surface has material 9: nothing to extrude; @/earlier.ac not written"}},
    {"export_into_a_missing_directory",
     {"export", TWO, "-o", "@/missing/prim.tga"},
     EXIT_FAILED,
     {"Could not write to file @/missing/", "Error exporting model.", ": No such file or directory"}},
    {"export_into_a_path_under_a_file",
     {"export", SPHERE, "-o", "@/earlier.tga/prim.tga"},
     EXIT_FAILED,
     {"Could not write to file @/earlier.tga/prim.tga.", "Error exporting model.", ": Not a directory"}},
    {"extrude_saved_into_a_missing_directory",
     {"extrude", TWO, "--select", "#0:0", "-o", "@/missing/out.ac"},
     EXIT_FAILED,
     {"@/missing/out.ac: cannot create the file: No such file or directory"}},
    {"extrude_saved_under_a_file",
     {"extrude", TWO, "--select", "#0:0", "-o", "@/earlier.ac/out.ac"},
     EXIT_FAILED,
     {"@/earlier.ac/out.ac: cannot create the file: Not a directory"}},
    {"export_into_a_read_only_directory",
     {"export", SPHERE, "-o", "@/locked/prim.tga"},
     EXIT_FAILED,
     {"Could not write to file @/locked/prim.tga.", "Error exporting model.", ": Permission denied"},
     RLIM_INFINITY,
     true},
    {"extrude_saved_into_a_read_only_directory",
     {"extrude", TWO, "--select", "#0:0", "-o", "@/locked/out.ac"},
     EXIT_FAILED,
     {"@/locked/out.ac: cannot create the file: Permission denied"},
     RLIM_INFINITY,
     true},
    {"export_onto_a_directory",
     {"export", SPHERE, "-o", "@/folder.obj"},
     EXIT_FAILED,
     {"Could not write to file @/folder.obj.", "Error exporting model.", ": Is a directory"}},
    {"extrude_saved_onto_a_directory",
     {"extrude", TWO, "--select", "#0:0", "-o", "@/folder.ac"},
     EXIT_FAILED,
     {"@/folder.ac: cannot write the file: Is a directory"}},
    {"preview_picture_onto_a_full_disk",
     {"preview", "@/sphere.tga", "-o", "@/earlier.png"},
     EXIT_FAILED,
     {"cannot write the picture '@/earlier.png': File too large"},
     4096,
     false,
     true},
    {"preview_mesh_onto_a_full_disk",
     {"preview", "@/sphere.tga", "-o", "@/earlier.obj"},
     EXIT_FAILED,
     {"cannot write '@/earlier.obj': File too large"},
     4096,
     false,
     true},
    {"export_onto_a_full_disk",
     {"export", SPHERE, "-o", "@/earlier.tga"},
     EXIT_FAILED,
     {"Could not write to file @/earlier.tga.", "Error exporting model.", ": File too large"},
     4096},
    {"extrude_saved_onto_a_full_disk",
     {"extrude", SPHERE, "--select", "#0:0-9", "-o", "@/earlier.ac"},
     EXIT_FAILED,
     {"@/earlier.ac: cannot write the file: File too large"},
     65536},
};

// A newline ends a line and does not open another: "a\nb\n" gives "a" and "b", and empty text
// gives no lines. A blank line in between still counts, so "a\n\nb" gives three.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // After a last line without a newline this is size() + 1, which ends the loop as well.
        start = end + 1;
    }
    return lines;
}

// scratch_dir already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class bad_input : public scratch_dir, public ::testing::WithParamInterface<bad_input_case> {};

// Fills the directory, records its contents, runs the tool once and compares status, messages and
// contents. Whatever the case needs must be in place before the contents are recorded, or it would
// count as a change made by the tool.
TEST_P(bad_input, fails_with_one_message_and_leaves_every_file_as_it_was)
{
    const bad_input_case &c = GetParam();
    const std::string here = dir.string();
    // What a user had there before: a map, a model, a picture and a mesh
    // from earlier runs, a file that is not a model and a directory that is
    // not one either.
    write_bytes(path("earlier.tga"), black_sculpt_map());
    const std::string model_text = read_text(TWO);
    write_bytes(path("earlier.ac"), std::vector<unsigned char>(model_text.begin(), model_text.end()));
    write_bytes(path("junk.ac"), {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l', '\n'});
    // Both directories are named like model files. folder.obj serves one case as the model to
    // read, which is a usage error, and another as the file to write, which is a failed write.
    std::filesystem::create_directory(path("folder.obj"));
    std::filesystem::create_directory(path("folder.ac"));
    write_bytes(path("earlier.png"), {'a', 'n', ' ', 'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    write_bytes(path("earlier.obj"), {'v', ' ', '0', ' ', '0', ' ', '0', '\n'});
    // Kept outside the case's directory, so that what lands here cannot show up when the contents
    // are compared. The process id keeps test processes running at the same time apart.
    const std::string logs = (std::filesystem::temp_directory_path()
                              / ("qelmprims-bad-input-" + std::to_string(getpid())))
                                 .string();
    std::filesystem::create_directory(logs);
    if (c.needs_map) {
        // Runs without the case's options, because a size limit meant for the preview could cut
        // this map short.
        const tool_result exported = run_tool({"export", SPHERE, "-o", path("sphere.tga")}, logs);
        ASSERT_EQ(exported.status, 0) << exported.err;
    }
    tool_options options;
    options.file_size_limit = c.file_size_limit;
    if (c.read_only_directory) {
        std::filesystem::create_directory(path("locked"));
        // Mode 0555 still lets the tool enter the directory, so the refusal comes from creating
        // the file and not from reaching the path.
        ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
        // Root writes anywhere: the tool then runs as nobody, who needs to
        // reach the directory and read the model.
        if (geteuid() == 0) {
            options.as_nobody = true;
            ASSERT_EQ(chmod(here.c_str(), 0755), 0);
        }
    }
    // Taken right before the run, so it includes sphere.tga and the locked directory where the
    // case has them.
    const auto before = contents(dir);

    std::vector<std::string> args;
    for (const std::string &arg : c.args)
        args.push_back(with_dir(arg, here));
    const tool_result result = run_tool(args, logs, options, {TWO, SPHERE});
    // Comes before the skip and the checks, which may leave the function early; the status and
    // messages are already held in result.
    std::filesystem::remove_all(logs);
    // This status means a skip only when the change of user was asked for; otherwise it is
    // compared like any other.
    if (options.as_nobody && result.status == TOOL_CANNOT_DROP)
        GTEST_SKIP() << "no unprivileged user can reach the tool, plug-in and model here";

    EXPECT_EQ(result.status, c.status) << result.err;
    const std::vector<std::string> said = lines_of(result.err);
    // Must stop the test on a mismatch: the loop below uses the index of a printed line to read
    // c.says, and would run past its end if the tool printed more lines than expected.
    ASSERT_EQ(said.size(), c.says.size()) << result.err;
    for (size_t i = 0; i < said.size(); ++i)
        EXPECT_NE(said[i].find(with_dir(c.says[i], here)), std::string::npos)
            << "line " << i + 1 << " of standard error: " << said[i];
    EXPECT_EQ(contents(dir), before) << "a file was added, changed or lost";
}

// Makes one test per row, named like
// cases/bad_input.fails_with_one_message_and_leaves_every_file_as_it_was/export_onto_a_directory,
// so a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(cases, bad_input, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<bad_input_case> &info) {
                             return info.param.name;
                         });

}  // namespace
