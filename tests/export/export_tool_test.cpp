// The exporter as a user meets it: the qelmprims tool loads a model and the
// built plug-in, and the tests look at the files it leaves and at what it
// said.  Names, the walk's order, every way an export can fail, and that a
// failure never leaves a damaged or half-written file.

#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name)
{
    return std::string(QELMPRIMS_FIXTURES) + "/" + name;
}

// The lines a text holds, in order.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when every wanted text appears, each on a line of its own after
// the one before (the tool may put a prefix before a message).
::testing::AssertionResult says_in_order(const std::string &text, const std::vector<std::string> &wanted)
{
    std::vector<std::string> lines = lines_of(text);
    size_t at = 0;
    for (const std::string &w : wanted) {
        while (at < lines.size()
               && !(lines[at].size() >= w.size()
                    && lines[at].compare(lines[at].size() - w.size(), w.size(), w) == 0))
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing, or out of order: \"" << w << "\" in:\n" << text;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

class export_tool : public scratch_dir {
protected:
    void SetUp() override
    {
        scratch_dir::SetUp();
        out = path("out");
        std::filesystem::create_directory(out);
    }

    tool_result export_model(const std::string &model, const std::string &chosen,
                             const tool_options &options = {})
    {
        return run_tool({"export", model, "-o", chosen, "--plugin", QELMPRIMS_PLUGIN_PATH}, dir.string(),
                        options, {model, QELMPRIMS_PLUGIN_PATH});
    }

    // The names in the output directory, sorted.
    std::vector<std::string> written() const
    {
        std::vector<std::string> result;
        for (const auto &entry : std::filesystem::directory_iterator(out))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

    // A model written for one test, for names no shared fixture carries.
    std::string model_with_names(const std::vector<std::string> &names)
    {
        std::string text =
            "AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
            "OBJECT world\nkids "
            + std::to_string(names.size()) + "\n";
        for (const std::string &name : names)
            text += "OBJECT poly\nname \"" + name
                    + "\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\n"
                      "numsurf 1\nSURF 0x20\nmat 0\nrefs 3\n0 0 0\n1 1 0\n2 0 1\nkids 0\n";
        std::string file = path("names.ac");
        std::ofstream(file) << text;
        return file;
    }

    std::string out;
};

void expect_sculpt_map(const std::string &file)
{
    std::vector<unsigned char> bytes = read_bytes(file);
    EXPECT_EQ(bytes.size(), 12306u) << file;
    ASSERT_GE(bytes.size(), 18u) << file;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 18), sculpt_map_header()) << file;
}

struct naming_case {
    const char *model;
    std::vector<std::string> files;  // what the output directory holds after
};

TEST_F(export_tool, names_one_file_per_mesh_object)
{
    const std::vector<naming_case> cases = {
        {"no_mesh.ac", {}},
        {"one_mesh.ac", {"prim.tga"}},
        {"two_meshes.ac", {"head_prim.tga", "tail_prim.tga"}},
        // The empty mesh counts towards per-object naming but gets no file.
        {"empty_mesh.ac", {"head_prim.tga"}},
        {"unnamed_mesh.ac", {"object_prim.tga", "tail_prim.tga"}},
        // A name an earlier map of the export has takes a number.
        {"same_names.ac", {"twin-2_prim.tga", "twin_prim.tga"}},
        // Only the mesh's own name, never its group's.
        {"mesh_in_group.ac", {"arm_prim.tga", "leg_prim.tga"}},
        {"nested_meshes.ac", {"first_prim.tga", "parent_prim.tga", "second_prim.tga"}},
    };
    for (const naming_case &c : cases) {
        SCOPED_TRACE(c.model);
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        tool_result r = export_model(fixture(c.model), out + "/prim.tga");
        // The plug-in is done; the tool says nothing came of it.
        EXPECT_EQ(r.status, c.files.empty() ? 1 : 0) << r.err;
        EXPECT_TRUE(says_in_order(r.out, {"Done."}));
        EXPECT_EQ(r.err.find("Error exporting model."), std::string::npos) << r.err;
        EXPECT_EQ(written(), c.files);
        for (const std::string &file : c.files)
            expect_sculpt_map(out + "/" + file);
    }
}

TEST_F(export_tool, object_without_surfaces_is_an_all_black_map)
{
    tool_result r = export_model(fixture("vertices_only.ac"), out + "/prim.tga");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(out + "/prim.tga"), black_sculpt_map());
}

// The later of two objects named alike gets the numbered name, and the
// earlier one's map stays under the plain one.
TEST_F(export_tool, later_object_of_the_same_name_takes_the_next_number)
{
    ASSERT_EQ(export_model(fixture("twin_later.ac"), path("later.tga")).status, 0);
    tool_result r = export_model(fixture("same_names.ac"), out + "/prim.tga");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(out + "/twin-2_prim.tga"), read_bytes(path("later.tga")));
    EXPECT_NE(read_bytes(out + "/twin_prim.tga"), read_bytes(path("later.tga")));
}

TEST_F(export_tool, object_names_cannot_leave_the_directory_or_break_the_name)
{
    tool_result r = export_model(model_with_names({"../up", "a\\b:c*d?e<f>g|h", "tab\there"}),
                                 out + "/prim.tga");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(written(),
              (std::vector<std::string>{".._up_prim.tga", "a_b_c_d_e_f_g_h_prim.tga", "tab_here_prim.tga"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"names.ac", "out", "tool.err", "tool.out"}));
}

// A failing object ends the walk: what came before it in the walk is
// written, nothing after it is.  A directory standing under an object's
// file name makes exactly that object fail, as root too.
struct failure_case {
    const char *model;
    const char *blocked;
    std::vector<std::string> files;  // regular files written
};

TEST_F(export_tool, walk_stops_at_the_first_failure)
{
    const std::vector<failure_case> cases = {
        {"three_siblings.ac", "b_prim.tga", {"a_prim.tga"}},
        // Parent before children, children in their order.
        {"nested_meshes.ac", "parent_prim.tga", {}},
        {"nested_meshes.ac", "first_prim.tga", {"parent_prim.tga"}},
        {"nested_meshes.ac", "second_prim.tga", {"first_prim.tga", "parent_prim.tga"}},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " with " + c.blocked + " blocked");
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out + "/" + c.blocked);
        tool_result r = export_model(fixture(c.model), out + "/prim.tga");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(says_in_order(
            r.err, {"Could not write to file " + out + "/" + c.blocked + ".", "Error exporting model."}));
        EXPECT_EQ(r.out.find("Done."), std::string::npos) << r.out;
        std::vector<std::string> files;
        for (const std::string &name : written())
            if (std::filesystem::is_regular_file(out + "/" + name))
                files.push_back(name);
        EXPECT_EQ(files, c.files);
        for (const std::string &file : c.files)
            expect_sculpt_map(out + "/" + file);
    }
}

TEST_F(export_tool, file_that_cannot_be_created)
{
    std::ofstream(out + "/plain") << "not a directory";
    for (const std::string &chosen : {out + "/missing/prim.tga", out + "/plain/prim.tga"}) {
        SCOPED_TRACE(chosen);
        tool_result r = export_model(fixture("one_mesh.ac"), chosen);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(
            says_in_order(r.err, {"Could not write to file " + chosen + ".", "Error exporting model."}));
        EXPECT_EQ(written(), std::vector<std::string>{"plain"});
    }
}

// Names that outgrow their buffers fail whole, showing the name as far as
// it fits, rather than writing under a name cut short.
TEST_F(export_tool, names_too_long_for_a_file_name_are_cut_to_fit)
{
    // The object's name, '_' and "prim.tga" would make 260 bytes, more than
    // the 255 a file name may have: the object's part is cut to 246, and
    // the object after it is written too.
    std::string long_name(251, 'n');
    tool_result r = export_model(model_with_names({long_name, "b"}), out + "/prim.tga");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(written(), (std::vector<std::string>{"b_prim.tga", long_name.substr(0, 246) + "_prim.tga"}));
    expect_sculpt_map(out + "/" + long_name.substr(0, 246) + "_prim.tga");

    // A name of exactly 255 bytes is not cut.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    tool_result fits = export_model(model_with_names({long_name.substr(0, 246), "b"}), out + "/prim.tga");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(written(), (std::vector<std::string>{"b_prim.tga", long_name.substr(0, 246) + "_prim.tga"}));
}

TEST_F(export_tool, chosen_name_of_260_characters_or_more)
{
    // A real directory deep enough that the chosen name passes 259 characters.
    std::string deep = out + "/" + std::string(200, 'd');
    deep += "/" + std::string(259 - deep.size(), 'e');
    std::filesystem::create_directories(deep);
    std::string chosen = deep + "/prim.tga";
    ASSERT_GE(chosen.size(), 260u);

    // One mesh object: the name is used as it is and is fine.
    tool_result one = export_model(fixture("one_mesh.ac"), chosen);
    EXPECT_EQ(one.status, 0) << one.err;
    expect_sculpt_map(chosen);
    std::filesystem::remove(chosen);

    // Per-object names need its parts split off, which only works below 260.
    tool_result two = export_model(fixture("two_meshes.ac"), chosen);
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(
        says_in_order(two.err, {"Could not write to file " + chosen + ".", "Error exporting model."}));
    // No file was opened: the reason is the name's length.
    EXPECT_NE(two.err.find(": File name too long (with a map for each object"), std::string::npos) << two.err;
    EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST_F(export_tool, chosen_name_beyond_the_output_buffer)
{
    std::string chosen = out + "/";
    while (chosen.size() < 4100)
        chosen += "x/";
    chosen += "prim.tga";
    tool_result r = export_model(fixture("one_mesh.ac"), chosen);
    EXPECT_EQ(r.status, 1);
    // The plug-in names the file as far as its buffer holds (4,095 bytes);
    // the tool shows that line cut, as every line of outside text is.
    EXPECT_EQ(r.err.find("Could not write to file " + chosen.substr(0, 200)), 0u) << r.err;
    EXPECT_TRUE(says_in_order(r.err, {"more bytes)", "Error exporting model."}));
    EXPECT_TRUE(written().empty());
}

}  // namespace
