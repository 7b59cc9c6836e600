// Model files as other programs write them, through the tool: each variant
// of a base model is one small change that a real writer makes, and must
// export the very bytes the base does; each refusal is a file that is no
// model the host can hold, and must end with exit status 2 and a message
// that names the file (and line) and what was expected.
#include "tests/support/run_tool.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Small model texts are kept in memory, written to a scratch directory and given to the tool,
// whose exit status, printed text and output files are then checked. Two constants describe the
// same plate, one as .ac and one as .obj, and most variants and many refusals are derived from
// them by text replacement. The line numbers, counts and byte lengths in the expected messages
// therefore depend on the exact lines of those constants: adding a line to a base shifts them. One
// test walks the table of variants, another the table of refusals, and the others cover saving,
// listing, odd file names, huge streams and UTF-16.
enum {
    EXIT_USAGE = 2
};

// Two quads side by side over the whole texture.
const std::string BASE_AC =
    "AC3Db\n"
    "MATERIAL \"m\" rgb 1 0.5 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  "
    "trans 0\n"
    "OBJECT world\n"
    "kids 1\n"
    "OBJECT poly\n"
    "name \"plate\"\n"
    "numvert 6\n"
    "0 0 0\n"
    "1 0 0.5\n"
    "2 0 0\n"
    "0 1 0\n"
    "1 1 0.5\n"
    "2 1 0\n"
    "numsurf 2\n"
    "SURF 0x10\n"
    "mat 0\n"
    "refs 4\n"
    "0 0 0\n"
    "1 0.5 0\n"
    "4 0.5 1\n"
    "3 0 1\n"
    "SURF 0x10\n"
    "mat 0\n"
    "refs 4\n"
    "1 0.5 0\n"
    "2 1 0\n"
    "5 1 1\n"
    "4 0.5 1\n"
    "kids 0\n";

const std::string BASE_OBJ = "v 0 0 0\nv 1 0 0.5\nv 2 0 0\nv 0 1 0\nv 1 1 0.5\nv 2 1 0\n"
                             "vt 0 0\nvt 0.5 0\nvt 1 0\nvt 0 1\nvt 0.5 1\nvt 1 1\n"
                             "o plate\n"
                             "f 1/1 2/2 5/5 4/4\n"
                             "f 2/2 3/3 6/6 5/5\n";

// Replaces every occurrence of `from`, which must not be empty, since an empty string is found at
// each position and the loop would not end.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, not at its start. Turning "\n" into "\r\n"
    // needs this: the new text holds a "\n" itself, which would otherwise be found again without
    // end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Replaces the first occurrence only. A missing `from` is recorded as a test failure and the text
// comes back unchanged, so a case whose change no longer applies to an edited base cannot pass
// unnoticed.
std::string replaced_once(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A third surface of `corners` corners on vertices 0 and 1 only: a polygon
// with no area, which draws nothing, so the map stays the base's.
std::string ac_with_big_face(int corners)
{
    std::string face = "SURF 0x10\nmat 0\nrefs " + std::to_string(corners) + "\n";
    // Even corners take vertex 0 and odd ones vertex 1, each with the texture coordinate it has in
    // the base.
    for (int i = 0; i < corners; ++i)
        face += i % 2 ? "1 0.5 0\n" : "0 0 0\n";
    return replaced_once(replaced_once(BASE_AC, "numsurf 2", "numsurf 3"), "kids 0\n", face + "kids 0\n");
}

std::string obj_with_big_face(int corners)
{
    std::string face = "f";
    for (int i = 0; i < corners; ++i)
        face += i % 2 ? " 2/2" : " 1/1";
    return BASE_OBJ + face + "\n";
}

// Takes the length explicitly because the literals passed in hold NUL bytes, at which a string
// made from the bare pointer would end. For "\0numsurf" the length is 8: the NUL and seven
// letters.
std::string bytes(const char *data, size_t n)
{
    return std::string(data, n);
}

// Whether the text holds no control character but its line ends.
bool no_control_characters(const std::string &text)
{
    // Read as unsigned char, since where char is signed a byte of 0x80 or more would be negative
    // and count as below 0x20. Bytes of UTF-8 text thus pass, while tab, carriage return and 0x7f
    // do not.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f)
            return false;
    return true;
}

// The text as UTF-16 behind its byte-order mark, as some Windows editors
// save it: every character of these models is ASCII, one unit each.
std::string utf16(const std::string &text, bool big_endian)
{
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        // The zero high byte comes first in big-endian order and last in little-endian order: "A"
        // becomes 00 41 or 41 00.
        out += big_endian ? '\0' : c;
        out += big_endian ? c : '\0';
    }
    return out;
}

// One row of the variant table. In `notice`, "@" stands for the scratch directory, which is not
// known when the table is built. A row that leaves `notice` out demands that the tool print
// nothing beyond its usual two lines.
struct variant {
    const char *name;
    const char *extension;  // of the base it changes
    std::string text;
    const char *notice = "";  // a line the tool must print, if any
};

// Builds the table from the two bases. Where line ends are changed together with something else,
// the other edit is made first, so that the lines it inserts get the new ends too.
std::vector<variant> variants()
{
    // The data rows rest on byte counts. For "hello" and "world" on two lines, 12 counts a
    // two-byte line end (5 + 2 + 5) and 11 a one-byte end (5 + 1 + 5), though both files are
    // written with CRLF. In the row with 6, the data is "hello" and one line end counted as a
    // single byte, and a further line end closes it.
    return {
        {"fractional_shininess", ".ac", replaced(BASE_AC, "shi 10", "shi 20.8842")},
        {"material_numbers_as_other_writers_give_them", ".ac",
         replaced(BASE_AC, "rgb 1 0.5 0", "rgb 1.000000 0.500000 -0")},
        {"version_bS", ".ac", replaced_once(BASE_AC, "AC3Db", "AC3DbS")},
        {"version_c", ".ac", replaced_once(BASE_AC, "AC3Db", "AC3Dc")},
        {"no_version", ".ac", replaced_once(BASE_AC, "AC3Db", "AC3D")},
        {"a_material_the_file_does_not_define", ".ac", replaced(BASE_AC, "mat 0", "mat 5"),
         "2 surfaces in @/model.ac name a material the file does not define (it defines 1): the index is "
         "kept as the file gives it"},
        {"crlf_data_counted_with_crlf_ends", ".ac",
         replaced(replaced_once(BASE_AC, "numvert", "data 12\nhello\nworld\nnumvert"), "\n", "\r\n")},
        {"crlf_data_counted_with_lf_ends", ".ac",
         replaced(replaced_once(BASE_AC, "numvert", "data 11\nhello\nworld\nnumvert"), "\n", "\r\n")},
        {"crlf_data_counted_with_lf_ends_ending_in_a_line_end", ".ac",
         replaced(replaced_once(BASE_AC, "numvert", "data 6\nhello\n\nnumvert"), "\n", "\r\n")},
        {"byte_order_mark", ".ac", "\xEF\xBB\xBF" + BASE_AC},
        {"cr_only_line_ends", ".ac", replaced(BASE_AC, "\n", "\r")},
        {"crlf_line_ends", ".ac", replaced(BASE_AC, "\n", "\r\n")},
        {"mixed_line_ends", ".ac", replaced(replaced_once(BASE_AC, "\n", "\r\n"), "0\nSURF", "0\rSURF")},
        {"trailing_nul_and_ctrl_z", ".ac", BASE_AC + bytes("\0\0\x1a\0", 4)},
        {"ctrl_z_after_the_last_line_end", ".ac", replaced(BASE_AC, "\n", "\r\n") + "\x1a"},
        {"nul_right_after_the_last_word", ".ac", BASE_AC.substr(0, BASE_AC.size() - 1) + bytes("\0\0", 2)},
        {"tabs", ".ac", replaced(replaced(BASE_AC, "refs 4", "refs\t4"), "1 0.5 0\n", "1\t0.5 \t0\t\n")},
        {"editor_marks", ".ac", replaced_once(BASE_AC, "numvert", "hidden\nlocked\nnumvert")},
        {"a_face_of_65535_corners", ".ac", ac_with_big_face(65535)},
        {"obj_points", ".obj", BASE_OBJ + "p 1 2 3\n",
         "3 points in @/model.obj are not kept: the modeller has no point primitive"},
        {"obj_a_face_of_65535_corners", ".obj", obj_with_big_face(65535)},
        {"obj_byte_order_mark_and_cr_only", ".obj", "\xEF\xBB\xBF" + replaced(BASE_OBJ, "\n", "\r")},
        {"obj_tabs_comments_and_ctrl_z", ".obj",
         "# made by hand\n" + replaced(BASE_OBJ, "v 1 0 0.5", "v\t1 0   0.5\t# the ridge") + "\x1a"},
        {"obj_line_continuation", ".obj",
         replaced_once(replaced_once(BASE_OBJ, "v 1 0 0.5\n", "v 1 0 \\\n0.5\n"), "f 1/1 2/2 5/5",
                       "f 1/1\\\n 2/2 \t\\ \n5/5")},
        {"obj_line_continuation_with_crlf", ".obj",
         replaced(replaced_once(BASE_OBJ, "o plate\n", "o \\\nplate\n"), "\n", "\r\n")},
        {"obj_faces_in_a_group_of_an_object", ".obj",
         replaced_once(BASE_OBJ, "o plate\n", "o plate\ng grpA grpB\n")},
        {"utf16_little_endian", ".ac", utf16(replaced(BASE_AC, "\n", "\r\n"), false)},
        {"utf16_big_endian", ".ac", utf16(BASE_AC, true)},
        {"obj_utf16_little_endian", ".obj", utf16(replaced(BASE_OBJ, "\n", "\r\n"), false)},
        {"obj_unknown_statement", ".obj", BASE_OBJ + "frobnicate 1 2\n",
         "1 line in @/model.obj is not kept: a statement this reader does not use (the first, on line 16: "
         "\"frobnicate\")"},
    };
}

class model_files : public scratch_dir {
protected:
    // Exports the model and returns the map's bytes (empty on failure).
    std::vector<unsigned char> exported(const std::string &name, const std::string &text, tool_result *result)
    {
        write(name, text);
        *result = run_tool({"export", path(name), "-o", path("out.tga")}, logs());
        std::vector<unsigned char> map = read_bytes(path("out.tga"));
        // Removed after each run, so that a later export that writes nothing cannot be taken for a
        // success by reading the map of the run before. Removing a file that does not exist is no
        // error, so this also holds after a failed export.
        std::filesystem::remove(path("out.tga"));
        return map;
    }
};

// The two bases are exported first and must succeed, as nothing could be compared without them.
// The variants use checks that do not stop the test, so one run reports every variant that fails.
TEST_F(model_files, every_variant_exports_the_same_map_as_its_base)
{
    tool_result result;
    const std::vector<unsigned char> base_ac = exported("base.ac", BASE_AC, &result);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<unsigned char> base_obj = exported("base.obj", BASE_OBJ, &result);
    ASSERT_EQ(result.status, 0) << result.err;
    // An uncompressed Targa of 64 x 64 pixels at 24 bits: an 18-byte header and 64 * 64 * 3 =
    // 12,288 bytes of pixels make 12,306. Without this check, two empty results would compare as
    // equal.
    ASSERT_EQ(base_ac.size(), 12306u);
    EXPECT_EQ(base_obj, base_ac);

    for (const variant &v : variants()) {
        SCOPED_TRACE(v.name);
        // The file is called model plus the extension, the name that the expected notices spell
        // out. Variants of the .obj base are compared with the .ac map as well, which is sound
        // because the two base maps were compared above.
        const std::vector<unsigned char> map = exported(std::string("model") + v.extension, v.text, &result);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(map == base_ac) << "the map differs from the base's";
        const std::string notice = replaced(v.notice, "@", dir.string());
        // With a notice, its whole line must occur somewhere in the output. Without one the output
        // must match exactly, so a notice that nobody expected fails the variant.
        if (!notice.empty())
            EXPECT_NE(result.out.find(notice + "\n"), std::string::npos) << result.out;
        else
            EXPECT_EQ(result.out, "Done.\nwrote " + path("out.tga") + "\n");
    }
}

TEST_F(model_files, a_model_saved_again_keeps_what_its_writer_wrote)
{
    // Materials keep their numbers as written, the editor's marks stay.
    const std::string text = replaced_once(replaced(BASE_AC, "shi 10", "shi 20.8842"), "numvert",
                                           "hidden\nnumvert");
    write("model.ac", replaced(text, "\n", "\r\n"));
    // One extrusion followed by one undo makes the tool load and save the model with no lasting
    // change, so whatever differs in the saved file comes from reading and writing it.
    const tool_result result = run_tool({"extrude", path("model.ac"), "--select", "#0:0", "--times", "1",
                                         "--undo", "1", "-o", path("saved.ac")},
                                        logs());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string saved = read_text(path("saved.ac"));
    // The input had CRLF ends, but the strings looked for have a bare line feed right after the
    // last word, so these checks also require the saved file to use plain line feeds.
    EXPECT_NE(saved.find("shi 20.8842  trans 0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("rgb 1 0.5 0  amb"), std::string::npos) << saved;
    EXPECT_NE(saved.find("name \"plate\"\nhidden\nnumvert 6\n"), std::string::npos) << saved;
}

TEST_F(model_files, a_material_the_file_does_not_define_saves_back_as_read)
{
    // Both surfaces of the base say "mat 0", so both now name material 5 while the file defines
    // just one. That is where the 2 in the expected notice comes from.
    write("model.ac", replaced(BASE_AC, "mat 0", "mat 5"));
    const tool_result result = run_tool({"extrude", path("model.ac"), "--select", "#0:0", "--times", "1",
                                         "--undo", "1", "-o", path("saved.ac")},
                                        logs());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string notice = "2 surfaces in " + path("model.ac") + " name a material";
    // The first and the last occurrence being the same place means that the notice is not
    // repeated. Both searches also agree when it is absent, so the next check is needed to show
    // that it was printed at all.
    EXPECT_EQ(result.out.find(notice), result.out.rfind(notice)) << result.out;
    EXPECT_NE(result.out.find(notice), std::string::npos) << result.out;
    const std::string saved = read_text(path("saved.ac"));
    EXPECT_EQ(saved.find("mat 0"), std::string::npos) << saved;
    // Corners that begin with "1 0.5 0" belong to the second surface, so this shows that the index
    // is kept beyond the first one.
    EXPECT_NE(saved.find("SURF 0x10\nmat 5\nrefs 4\n1 0.5 0\n"), std::string::npos) << saved;
}

// An .obj model saved as .ac defines the material its surfaces take, keeps
// the names of its objects and their groups, and reads back as it was.
TEST_F(model_files, an_obj_model_saved_as_ac_reads_back_with_what_it_held)
{
    write("model.obj", replaced_once(BASE_OBJ, "o plate\n", "o plate\ng grpA grpB\nusemtl red\n"));
    tool_result result = run_tool({"extrude", path("model.obj"), "--select", "#0:0", "--times", "1", "--undo",
                                   "1", "-o", path("saved.ac")},
                                  logs());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string saved = read_text(path("saved.ac"));
    // rfind with position 0 can match only at the start, so this compares the head of the file.
    // The o line becomes a group named "plate", and the g line a mesh inside it that carries both
    // group names as one.
    EXPECT_EQ(
        saved.rfind("AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  "
                    "trans 0\nOBJECT world\nkids 1\nOBJECT group\nname \"plate\"\nkids 1\nOBJECT poly\n"
                    "name \"grpA grpB\"\n",
                    0),
        0u)
        << saved;

    result = run_tool({"info", path("model.obj")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    // Shared by the two listings below: the .obj and the .ac saved from it must report the same
    // counts and names.
    const std::string counts =
        "Mesh objects: 1\nVertices: 6\nSurfaces: 2\nMaterials: 1\nObjects:\n  #0 \"grpA grpB\": 6 vertices, 2 surfaces\n";
    EXPECT_EQ(result.out,
              "Model: " + path("model.obj") + "\n" + counts + "Notice: 1 material assignment (usemtl) in "
                  + path("model.obj")
                  + " is not kept: the host reads no .mtl file, so every surface takes material 0\n");
    result = run_tool({"info", path("saved.ac")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    // The match is exact, so the saved file must give no notice: it has no usemtl line, and it
    // defines the material its surfaces use.
    EXPECT_EQ(result.out, "Model: " + path("saved.ac") + "\n" + counts) << result.err;

    // Exported, the scene of objects and groups gives the maps that the
    // same parts written as objects of the file give.
    write("groups.obj", BASE_OBJ + "g top\nf 1/1 2/2 5/5\n");
    // Differs from groups.obj in one letter, "o top" for "g top". The added triangle reuses
    // vertices of the base.
    write("objects.obj", BASE_OBJ + "o top\nf 1/1 2/2 5/5\n");
    for (const char *model : {"groups", "objects"}) {
        SCOPED_TRACE(model);
        // Each model exports into a directory of its own, since both write the same two names:
        // with two meshes, the tool puts the mesh name in front of out.tga.
        const std::string out = path(model);
        std::filesystem::create_directories(out);
        result = run_tool({"export", path(std::string(model) + ".obj"), "-o", out + "/out.tga"}, logs());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "Done.\nwrote " + out + "/plate_out.tga\nwrote " + out + "/top_out.tga\n");
    }
    EXPECT_EQ(read_bytes(path("groups/plate_out.tga")), read_bytes(path("objects/plate_out.tga")));
    EXPECT_EQ(read_bytes(path("groups/top_out.tga")), read_bytes(path("objects/top_out.tga")));
    // Equal contents alone do not show that a map was written; the size of a full 64 x 64 map
    // does.
    EXPECT_EQ(read_bytes(path("groups/top_out.tga")).size(), 12306u);
}

// A file's name goes into the readers' errors and notices as any outside
// text does: control characters escaped.
TEST_F(model_files, a_file_name_with_control_characters_is_shown_escaped)
{
    // The name holds an escape byte (0x1b) and a bell (0x07). The expected messages show them as
    // the visible text \e and \x07.
    const std::string name = "a\x1b[31mb\x07";
    write(name + ".obj", BASE_OBJ + "p 1 2 3\n");
    tool_result result = run_tool({"export", path(name + ".obj"), "-o", path("out.tga")}, logs());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("3 points in " + dir.string() + "/a\\e[31mb\\x07.obj are not kept"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(no_control_characters(result.out)) << result.out;

    write(name + ".ac", "AC3Db\nkids 0\n");
    result = run_tool({"export", path(name + ".ac"), "-o", path("out.tga")}, logs());
    EXPECT_EQ(result.status, EXIT_USAGE);
    EXPECT_EQ(result.err, "qelmprims: " + dir.string()
                              + "/a\\e[31mb\\x07.ac:2: expected MATERIAL or OBJECT, found \"kids\"\n");
}

// One row of the refusal table. `says` need only occur somewhere in the message, so a row can
// leave out the part that depends on the input, such as the rest of a shortened word.
struct refusal {
    const char *name;
    const char *file;
    std::string text;
    const char *says;  // "@" is the directory
};

std::string many_materials(int n)
{
    std::string text = "AC3Db\n";
    for (int i = 0; i < n; ++i)
        text += "MATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n";
    return text;
}

std::vector<refusal> refusals()
{
    // A Targa file's header: type 2, 64 x 64, 24 bits, then black pixels.
    std::string targa = bytes("\0\0\2\0\0\0\0\0\0\0\0\0\x40\0\x40\0\x18\0", 18);
    targa += std::string(64 * 64 * 3, '\0');
    std::string random;
    unsigned state = 12345;
    for (int i = 0; i < 4096; ++i) {
        // A linear congruential generator with a fixed start gives the same bytes in every run, so
        // a failure can be repeated. The unsigned product wraps by definition, and the top byte is
        // taken because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        random += static_cast<char>(state >> 24);
    }
    // 4u << 20 is 4,194,304 bytes, the 4 MiB bound, so the blanks alone exceed it by 10. Apart
    // from its length the line is a plain vertex.
    const std::string long_line = "v" + std::string((4u << 20) + 10, ' ') + "0 0 0\n";
    return {
        {"words_that_are_no_statement", "hello.obj", "hello world\n",
         "@/hello.obj: not a Wavefront OBJ file: no line of it is an OBJ statement"},
        {"comments_only", "notes.obj", "# nothing but\n# comments\n",
         "@/notes.obj: not a Wavefront OBJ file: no line of it is an OBJ statement"},
        {"an_empty_obj", "empty.obj", "", "@/empty.obj: not a Wavefront OBJ file: the file is empty"},
        {"blank_lines_only", "blank.obj", "\n\n\n",
         "@/blank.obj: not a Wavefront OBJ file: it holds blank lines only, no OBJ statement"},
        {"a_comment_continued_by_a_backslash_continues_nothing", "comment.obj", "# a note \\\nhello\n",
         "@/comment.obj: not a Wavefront OBJ file: no line of it is an OBJ statement"},
        {"an_escape_sequence_in_an_ac_word", "escape.ac", "AC3Db\nOBJECT world\nkids 0\n\x1b]0;pwned\x07\n",
         "@/escape.ac:4: expected MATERIAL or OBJECT, found \"\\e]0;pwned\\x07\""},
        {"an_escape_sequence_in_an_obj_word", "escape.obj", "v 0 0 \x1b[2J\n",
         "@/escape.obj:1: not a number: \"\\e[2J\""},
        {"a_junk_word_of_3_MB_in_ac", "junk.ac", "AC3Db\nfoo" + std::string(3000000, 'z') + "\n",
         "@/junk.ac:2: expected MATERIAL or OBJECT, found \"foozzz"},
        {"a_junk_word_of_3_MB_in_obj", "junk.obj", "v 1 2 " + std::string(3000000, 'z') + "\n",
         "@/junk.obj:1: not a number: \"zzz"},
        {"crlf_data_counted_neither_way", "data.ac",
         replaced(replaced_once(BASE_AC, "numvert", "data 10\nhello\nworld\nnumvert"), "\n", "\r\n"),
         "@/data.ac:9: text after the object's data"},
        {"random_bytes_named_obj", "random.obj", random, "byte inside the text: not a Wavefront OBJ file"},
        {"a_targa_named_obj", "map.obj", targa,
         "@/map.obj:1: a NUL byte inside the text: not a Wavefront OBJ"},
        {"a_targa_named_ac", "map.ac", targa, "@/map.ac:1: a NUL byte inside the text: not an AC3D file"},
        {"words_named_ac", "hello.ac", "hello world\n", "@/hello.ac:1: not an AC3D file"},
        {"a_nul_before_the_end", "nul.ac", replaced_once(BASE_AC, "numsurf", bytes("\0numsurf", 8)),
         "@/nul.ac:14: a NUL byte inside the text"},
        {"a_line_too_long", "long.obj", "v 0 0 0\n" + long_line, "@/long.obj:2: a line longer than 4 MiB"},
        {"a_line_too_long_in_ac", "long.ac", "AC3Db\n" + long_line, "@/long.ac:2: a line longer than 4 MiB"},
        // Vertex and corner lines are parsed in place in the buffer: blanks
        // that run past the bound are still a line too long.
        {"a_vertex_line_too_long", "long.ac",
         replaced_once(BASE_AC, "1 0 0.5\n", "1 0" + std::string((4u << 20) + 10, ' ') + "0.5\n"),
         "@/long.ac:9: a line longer than 4 MiB"},
        {"a_refs_line_too_long", "long.ac",
         replaced_once(BASE_AC, "1 0.5 0\n", "1 0.5" + std::string((4u << 20) + 10, ' ') + "0\n"),
         "@/long.ac:19: a line longer than 4 MiB"},
        {"a_face_of_65536_corners", "big.ac", ac_with_big_face(65536),
         "@/big.ac:31: the refs count 65536 is out of range (0 to 65535)"},
        {"an_obj_face_of_65536_corners", "big.obj", obj_with_big_face(65536),
         "@/big.obj:16: a face of 65,536 corners: the host holds at most 65,535 in a surface"},
        {"a_material_index_beyond_65535", "materials.ac",
         many_materials(70000)
             + "OBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nSURF 0\nmat 65537\nrefs 1\n0 0 0\nkids 0\n",
         "@/materials.ac:70007: the material index 65537 is beyond 65,535"},
        {"a_material_index_beyond_65535_in_a_file_of_one_material", "materials.ac",
         replaced_once(BASE_AC, "mat 0", "mat 65536"),
         "@/materials.ac:16: the material index 65536 is beyond 65,535"},
    };
}

TEST_F(model_files, what_is_no_model_is_refused_with_the_file_and_what_was_expected)
{
    for (const refusal &r : refusals()) {
        SCOPED_TRACE(r.name);
        write(r.file, r.text);
        const tool_result result = run_tool({"export", path(r.file), "-o", path("out.tga")}, logs());
        EXPECT_EQ(result.status, EXIT_USAGE) << result.err;
        EXPECT_EQ(result.err.rfind("qelmprims: " + path(r.file), 0), 0u) << result.err;
        EXPECT_NE(result.err.find(replaced(r.says, "@", dir.string())), std::string::npos) << result.err;
        // Exactly one line end means that the message is a single line, even when the input quoted
        // in it held line ends or control bytes.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Outside text quoted in full would make a message of megabytes.
        EXPECT_LT(result.err.size(), 1000u) << result.err.substr(0, 400);
        EXPECT_TRUE(no_control_characters(result.err)) << result.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.tga")));
    }
}

// Endless zeros and a stream far larger than the memory the tool may take:
// both read through a bounded buffer, refused or read, never aborting.
TEST_F(model_files, streams_larger_than_memory_are_read_in_bounded_memory)
{
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    tool_options options;
    // 768 MiB of address space is less than the 1 GiB sent through the pipe below, so a reader
    // that kept the whole input would run out.
    options.address_space_limit = rlim_t(768) << 20;
    for (const char *name : {"zeros.ac", "zeros.obj"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(symlink("/dev/zero", path(name).c_str()), 0);
        const tool_result result = run_tool({"export", path(name), "-o", path("out.tga")}, logs(), options);
        EXPECT_EQ(result.status, EXIT_USAGE) << result.err;
        EXPECT_NE(result.err.find(path(name) + ":1: more than 4 MiB of NUL or Ctrl-Z bytes"),
                  std::string::npos)
            << result.err;
    }

    // 1 GiB of comments and blank lines through a pipe, then the model.
    const std::string fifo = path("stream.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until something opens it for reading, so the writer needs
    // its own process while this one runs the tool.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // With the default action the writer is ended by the signal if the tool closes the pipe
        // early, even if the test process had SIGPIPE ignored.
        std::signal(SIGPIPE, SIG_DFL);
        FILE *out = std::fopen(fifo.c_str(), "wb");
        if (!out)
            _exit(1);
        std::string block;
        // Whole lines are added until the block reaches 1 MiB, so repeating the block never splits
        // a comment.
        while (block.size() < (1u << 20))
            block += "# a comment line of the kind a writer might leave, again and again\n\n";
        for (size_t written = 0; written < (size_t(1) << 30); written += block.size())
            if (std::fwrite(block.data(), 1, block.size(), out) != block.size())
                _exit(1);
        std::fputs(BASE_OBJ.c_str(), out);
        // _exit skips the exit handlers and stdio buffers copied from the test process, which must
        // not run or be flushed twice. It does not flush this stream either, so fclose has to do
        // that first, and its result decides the status.
        _exit(std::fclose(out) == 0 ? 0 : 1);
    }
    const tool_result result = run_tool({"export", fifo, "-o", path("out.tga")}, logs(), options);
    int status = 0;
    // Collects the child, so that no finished process is left behind.
    waitpid(writer, &status, 0);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_bytes(path("out.tga")).size(), 12306u);
#endif
}

}  // namespace

namespace {

TEST_F(model_files, info_lists_what_a_model_holds_and_what_was_not_kept)
{
    // QELMPRIMS_EXAMPLES must expand to a string literal, because it is joined to the file name by
    // placing the two side by side.
    tool_result result = run_tool({"info", QELMPRIMS_EXAMPLES "/sphere.ac"}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Model: " QELMPRIMS_EXAMPLES "/sphere.ac\n"
                          "Mesh objects: 1\nVertices: 994\nSurfaces: 1,024\nMaterials: 1\nObjects:\n"
                          "  #0 \"sphere\": 994 vertices, 1,024 surfaces\n");

    write("model.obj", BASE_OBJ + "p 1 2 3\n");
    result = run_tool({"info", path("model.obj")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Model: " + path("model.obj")
                              + "\nMesh objects: 1\nVertices: 6\nSurfaces: 2\nMaterials: 1\n"
                                "Objects:\n  #0 \"plate\": 6 vertices, 2 surfaces\nNotice: 3 points in "
                              + path("model.obj") + " are not kept: the modeller has no point primitive\n");

    write("hello.obj", "hello world\n");
    result = run_tool({"info", path("hello.obj")}, logs());
    EXPECT_EQ(result.status, EXIT_USAGE);
    EXPECT_NE(result.err.find("not a Wavefront OBJ file"), std::string::npos) << result.err;
}

}  // namespace

namespace {

// UTF-16 text with characters beyond ASCII, one beyond the first 65,536
// (a pair of units), reads as the same text in UTF-8.
TEST_F(model_files, utf16_text_reads_as_the_same_text_in_utf8)
{
    // The base without its o line, behind a byte-order mark. Its own faces are cut off below,
    // where the name line and new faces are put in.
    const std::string head = utf16(replaced(BASE_OBJ, "o plate\n", ""), false);
    // "o pl\u00e2te \U0001F600\r\n", little-endian.
    const std::string name = bytes("o\0 \0p\0l\0\xE2\0t\0e\0 \0\x3D\xD8\x00\xDE\r\0\n\0", 24);
    // substr(2) drops the byte-order mark, which may stand only at the start of the file.
    const std::string faces = utf16("f 1/1 2/2 5/5 4/4\nf 2/2 3/3 6/6 5/5\n", false).substr(2);
    // The first "f" in the text begins the first face line, as no vertex line holds that letter.
    // Cutting there places the name between the vertices and the faces, where the o line of the
    // base stood.
    write("named.obj", head.substr(0, head.find(utf16("f", false).substr(2))) + name + faces);
    const tool_result result = run_tool({"info", path("named.obj")}, logs());
    ASSERT_EQ(result.status, 0) << result.err;
    // The same name in UTF-8: U+00E2 takes the two bytes C3 A2, and the pair of units becomes the
    // single four-byte sequence F0 9F 98 80, not two sequences of three bytes.
    EXPECT_NE(result.out.find("  #0 \"pl\xC3\xA2te \xF0\x9F\x98\x80\": 6 vertices, 2 surfaces\n"), std::string::npos)
        << result.out;
}

}  // namespace
