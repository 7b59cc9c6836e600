/*
 * Checks the model reader against small files built in memory: what it makes of a valid file, and
 * the error it gives for a bad one. Text goes through read(), which puts it in a scratch file and
 * hands back a scene that frees itself; the child, surface and vertex helpers then pick nodes out
 * of that tree. Two texts serve as bases: MODEL, rich in properties, and TRIANGLE, a minimal file
 * in which triangle_with swaps one line by its number. The error tests depend on those line
 * numbers, so adding or removing a line in TRIANGLE shifts the expectations of the bad cases.
 */
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "tests/support/scratch_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using scene_ptr = std::unique_ptr<ac_object, void (*)(ac_object *)>;

// Parses the text by way of a real file, since the reader takes a path. The scratch file object
// lasts only for this call, so a test that compares error texts gets the file's name through
// `path`, which is set before the read and so is filled in for a failed read too. A failed read
// gives an empty pointer, for which the deleter is not run.
scene_ptr read(const std::string &text, std::string *error, std::string *path = nullptr)
{
    scratch_file file("model.ac", text);
    if (path)
        *path = file.path();
    return scene_ptr(read_ac_file(file.path(), error), scene_delete_object);
}

// Counts from 0 in file order. The list holds untyped items, so the cast is right only because
// children holds objects; the two helpers below rest on the same rule for their own lists.
ac_object *child(ac_object *o, int i)
{
    return static_cast<ac_object *>(list_get_item(o->children, i));
}
ac_surface *surface(ac_object *o, int i)
{
    return static_cast<ac_surface *>(list_get_item(o->surfaces, i));
}
ac_vertex *vertex(ac_object *o, int i)
{
    return static_cast<ac_vertex *>(list_get_item(o->vertices, i));
}

// Several tests rest on exact details here. The data count 6 covers "two", a line end and "ln".
// The second surface has no mat line on purpose. The long number in the second vertex is for the
// rounding test, which also looks up the rot and loc lines by their exact text: if those change,
// find gives npos and replace throws.
const char *const MODEL =
    "AC3Db\n"
    "MATERIAL \"red\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
    "MATERIAL \"blue glass\" rgb 0 0 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 64  trans 0.5\n"
    "OBJECT world\n"
    "kids 2\n"
    "OBJECT group\n"
    "name \"outer\"\n"
    "loc 10 0 0\n"
    "kids 1\n"
    "OBJECT poly\n"
    "name \"quad with spaces\"\n"
    "data 6\n"
    "two\nln\n"
    "texture \"tex.png\"\n"
    "texrep 2 3\n"
    "rot 0 -1 0 1 0 0 0 0 1\n"
    "loc 0 1 0\n"
    "crease 30\n"
    "subdiv 2\n"
    "numvert 4\n"
    "0 0 0\n"
    "1.00000005960464477539062501 0 0\n"
    "1 1 0\n"
    "0 1 0\n"
    "numsurf 2\n"
    "SURF 0x30\n"
    "mat 1\n"
    "refs 3\n"
    "0 0 0\n"
    "1 0.1 0\n"
    "2 1 1\n"
    "SURF 0x12\n"
    "refs 3\n"
    "2 0.5 0.5\n"
    "3 0 1\n"
    "0 0 0\n"
    "kids 0\n"
    "OBJECT light\n"
    "loc 0 5 0\n"
    "kids 0\n";

}  // namespace

TEST(ac_reader, reads_the_tree_and_every_property_of_an_object)
{
    std::string error;
    scene_ptr root = read(MODEL, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->type, AC_OBJECT_WORLD);
    ASSERT_EQ(root->materials.size(), 2u);
    EXPECT_EQ(root->materials[1].name, "blue glass");
    // Material numbers are kept as the text of the file, so they are compared with strings and not
    // with floats.
    EXPECT_EQ(root->materials[1].rgb[2], "1");
    EXPECT_EQ(root->materials[1].shi, "64");
    EXPECT_EQ(root->materials[1].trans, "0.5");

    ASSERT_EQ(ac_object_get_num_children(root.get()), 2);
    ac_object *group = child(root.get(), 0);
    EXPECT_EQ(group->type, AC_OBJECT_GROUP);
    EXPECT_STREQ(ac_object_get_name(group), "outer");
    EXPECT_EQ(child(root.get(), 1)->type, AC_OBJECT_LIGHT);
    // The light has no name line, which must give a null name and not an empty one.
    EXPECT_EQ(ac_object_get_name(child(root.get(), 1)), nullptr);

    ac_object *quad = child(group, 0);
    EXPECT_EQ(quad->type, AC_OBJECT_MESH);
    EXPECT_STREQ(ac_object_get_name(quad), "quad with spaces");
    // The line end inside the data counts towards its length and is kept; the one that closes the
    // data line is not part of it.
    EXPECT_EQ(quad->data, "two\nln");
    EXPECT_EQ(quad->texture, "tex.png");
    EXPECT_EQ(quad->texrep[1], 3.0f);
    EXPECT_EQ(quad->crease, 30.0f);
    EXPECT_EQ(quad->subdiv, 2);
    EXPECT_EQ(ac_object_get_num_vertices(quad), 4);

    // Surfaces in file order, with their flags and materials; the vertex
    // that both use is one vertex; each corner keeps its own u, v.
    ac_surface *a = surface(quad, 0), *b = surface(quad, 1);
    EXPECT_EQ(host_of(a)->flags, 0x30u);
    EXPECT_EQ(a->col, 1);
    EXPECT_EQ(host_of(b)->flags, 0x12u);
    // With no mat line the surface gets material 0; it must not carry over the 1 of the surface
    // before it.
    EXPECT_EQ(b->col, 0);
    // Compares pointers, not positions. The refs are 0, 1, 2 and 2, 3, 0, so the first corner of
    // one surface is the last of the other, and a reader that copied vertices per surface would
    // fail here.
    EXPECT_EQ(surface_get_svertex_at(a, 0)->vertex, surface_get_svertex_at(b, 2)->vertex);
    EXPECT_EQ(surface_get_svertex_at(a, 2)->vertex, surface_get_svertex_at(b, 0)->vertex);
    EXPECT_EQ(surface_get_svertex_at(a, 1)->u, 0.1f);
    // The same vertex has u 1 in the first surface and 0.5 in this one, so u and v belong to the
    // corner and not to the vertex.
    EXPECT_EQ(surface_get_svertex_at(b, 0)->u, 0.5f);

    // Rotated by the object's rot, moved by its loc and then its parent's.
    EXPECT_EQ(vertex(quad, 0)->x, 10.0f);
    EXPECT_EQ(vertex(quad, 0)->y, 1.0f);
    // Vertex 2 is (1, 1, 0) in the file. The rows of rot turn it to (-1, 1, 0), the quad's loc
    // makes that (-1, 2, 0) and the group's loc (9, 2, 0). Reading the matrix by columns instead
    // would give (11, 0, 0).
    EXPECT_EQ(vertex(quad, 2)->x, 9.0f);
    EXPECT_EQ(vertex(quad, 2)->y, 2.0f);
    // Normals in scene space: the rotation is about z.
    EXPECT_NEAR(a->normal.z, 1.0f, 1e-7);
    EXPECT_NEAR(b->normal.z, 1.0f, 1e-7);
    // The lookup by position works on placed coordinates and must return the object's own vertex.
    EXPECT_EQ(object_find_vertex_point(quad, 9, 2, 0), vertex(quad, 2));
}

TEST(ac_reader, rounds_each_number_once_from_its_text)
{
    // Just above halfway between 1 and the next float: strtof rounds up,
    // while rounding to double first lands on the halfway point and then
    // to even, down to 1.
    std::string model = MODEL;
    // The placement has to go, or the number under test never shows: the rotation would turn this
    // vertex's x into y, and leave x at 10.
    model.replace(model.find("rot 0 -1 0 1 0 0 0 0 1\nloc 0 1 0\n"), 33, "");
    // Adding 10 would also lose the last bit, as floats near 11 lie eight times further apart than
    // those just above 1.
    model.replace(model.find("loc 10 0 0\n"), 11, "");
    std::string error;
    scene_ptr root = read(model, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(vertex(child(child(root.get(), 0), 0), 1)->x, std::nextafter(1.0f, 2.0f));
}

// The file must hold 32 rows of 32 quads, row after row, with u growing along a row and v from row
// to row.
TEST(ac_reader, reads_the_example_sphere_as_a_regular_grid)
{
    std::string error;
    scene_ptr root(read_ac_file(EXAMPLES_DIR "/sphere.ac", &error), scene_delete_object);
    ASSERT_TRUE(root) << error;
    ac_object *sphere = child(root.get(), 0);
    EXPECT_EQ(ac_object_get_num_vertices(sphere), 32 * 31 + 2);
    ASSERT_EQ(sphere->num_surfaces, 32 * 32);
    int i = 0;
    for (ac_list *n = sphere->surfaces; n; n = n->next, ++i) {
        ac_surface *s = static_cast<ac_surface *>(n->item);
        ASSERT_EQ(s->num_vertices, 4);
        // Surface 33, for example, is column 1 of row 1: its corner 0 is at (1/32, 1/32) and its
        // corner 2 at (2/32, 2/32). Multiples of 1/32 are exact in a float, so the comparisons
        // need no tolerance.
        const float u0 = (i % 32) / 32.0f, v0 = (i / 32) / 32.0f;
        EXPECT_EQ(surface_get_svertex_at(s, 0)->u, u0);
        EXPECT_EQ(surface_get_svertex_at(s, 0)->v, v0);
        EXPECT_EQ(surface_get_svertex_at(s, 2)->u, u0 + 1 / 32.0f);
        EXPECT_EQ(surface_get_svertex_at(s, 2)->v, v0 + 1 / 32.0f);
    }
}

namespace {

// A valid file, line by line; each bad case replaces one line.
const std::vector<std::string> TRIANGLE = {
    "AC3Db",  // 1
    "MATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0",
    "OBJECT world",  // 3
    "kids 1",
    "OBJECT poly",  // 5
    "name \"tri\"",
    "numvert 3",  // 7
    "0 0 0",
    "1 0 0",  // 9
    "0 1 0",
    "numsurf 1",  // 11
    "SURF 0x10",
    "mat 0",  // 13
    "refs 3",
    "0 0 0",  // 15
    "1 1 0",
    "2 0 1",  // 17
    "kids 0",
};

std::string triangle_with(int line, const std::string &replacement)
{
    std::string text;
    for (size_t i = 0; i < TRIANGLE.size(); ++i)
        if (static_cast<int>(i) + 1 != line)
            text += TRIANGLE[i] + "\n";
        else if (replacement != "<cut>")
            text += replacement + (replacement.empty() ? "" : "\n");
        else
            break;
    return text;
}

// One damaged file and the error it must give. The line changed and the line reported often
// differ, because a wrong count shows only where the reader runs out of matching lines.
struct bad_case {
    int line;                 // the line to replace
    const char *replacement;  // "<cut>": the file ends before it
    int reported;             // the line the error names
    // A part of the message, looked for anywhere in the error.
    const char *says;
};

}  // namespace

// The control for the bad cases: as the unchanged text reads, a failure there comes from the
// replaced line.
TEST(ac_reader, the_valid_triangle_reads)
{
    std::string error;
    EXPECT_TRUE(read(triangle_with(0, ""), &error)) << error;
}

TEST(ac_reader, bad_files_give_one_error_with_the_line)
{
    const bad_case cases[] = {
        {1, "AC3", 1, "not an AC3D file"},
        {1, "AC3D b", 1, "not an AC3D file"},
        {1, "<cut>", 1, "empty"},
        {1, "PLY", 1, "not an AC3D file"},
        {5, "<cut>", 4, "more than the rest of the file"},
        {16, "<cut>", 14, "more than the rest of the file"},
        {18, "<cut>", 17, "ends early"},
        {4, "kids 2", 18, "ends early"},
        {7, "numvert 4", 11, "three numbers"},
        {7, "numvert -1", 7, "out of range"},
        {7, "numvert 99999999", 7, "more than the rest of the file"},
        {7, "numvert 99999999999999999999", 7, "out of range"},
        {7, "numvert x", 7, "not a whole number"},
        {9, "1 nan 0", 9, "not a finite number"},
        {9, "1 inf 0", 9, "not a finite number"},
        {9, "1 1e39 0", 9, "not a finite number"},
        {9, "1 0x 0", 9, "not a number"},
        {9, "1 0", 9, "three numbers"},
        {11, "numsurf 2", 18, "expected SURF"},
        {12, "SURF 0x13", 12, "unknown surface type"},
        {13, "mat 65536", 13, "beyond 65,535"},
        {13, "mat 99999999999999999999", 13, "beyond 65,535"},
        {13, "mat -1", 13, "negative"},
        {13, "mat x", 13, "not a whole number"},
        {14, "refs 70000", 14, "out of range"},
        {14, "refs 4", 18, "refs line"},
        {16, "3 1 0", 16, "out of range"},
        {16, "-1 1 0", 16, "out of range"},
        {16, "1 1", 16, "vertex index, u and v"},
        {17, "2 0 -nan", 17, "not a finite number"},
        {6, "name \"tri", 6, "no closing quote"},
        {6, "name \"tri\"angle\"", 6, "after a closing quote"},
        {6, "name tri\"angle", 6, "double quote inside a word"},
        {6, "frobnicate 1", 6, "unknown token"},
        {6, "data 1000", 6, "more than the rest of the file"},
        {6, "data 2\nabc", 7, "text after the object's data"},
        {5, "OBJECT blob", 5, "unknown object type"},
        {18, "kids 0\nOBJECT poly", 19, "ends early"},
        {18, "kids 0\nSURF 0", 19, "expected MATERIAL or OBJECT"},
        {18, "kids 0\nOBJECT world\nkids 0", 19, "a second world"},
        {3, "OBJECT world extra", 3, "takes 1 value"},
    };
    for (const bad_case &c : cases) {
        std::string error, path;
        scene_ptr root = read(triangle_with(c.line, c.replacement), &error, &path);
        EXPECT_FALSE(root) << "line " << c.line << ": " << c.replacement;
        const std::string where = path + ":" + std::to_string(c.reported) + ": ";
        // Searching backwards from position 0 can match only at the start, so the error must begin
        // with the path and line.
        EXPECT_EQ(error.rfind(where, 0), 0u) << c.replacement << " -> " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.replacement << " -> " << error;
    }
}

TEST(ac_reader, nesting_is_limited_to_a_thousand_levels)
{
    // Builds a chain of groups, each with one child, that ends in a poly. The poly is a level too,
    // so the depth is `levels` + 1.
    auto nested = [](int levels) {
        std::string text = "AC3Db\n";
        for (int i = 0; i < levels; ++i)
            text += "OBJECT group\nkids 1\n";
        return text + "OBJECT poly\nkids 0\n";
    };
    std::string error, path;
    EXPECT_TRUE(read(nested(999), &error)) << error;  // 1,000 levels with the poly
    EXPECT_FALSE(read(nested(1000), &error, &path));
    EXPECT_EQ(error, path + ":2002: objects are nested more than 1000 levels deep");
}

// Cuts the valid triangle after each number of bytes from 0 up to one short of the whole. Either
// outcome will do, as a cut may take no more than the last line end; what must not happen is a
// failed read with an empty error.
TEST(ac_reader, every_truncation_ends_in_an_error_or_a_model)
{
    const std::string whole = triangle_with(0, "");
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string error;
        scene_ptr root = read(whole.substr(0, n), &error);
        EXPECT_TRUE(root || !error.empty()) << n;
    }
}

TEST(ac_reader, a_file_that_is_not_there_is_named)
{
    std::string error;
    // Calls the reader directly, because read() would create the file first. The error has the
    // path but no line number, there being no line to name.
    EXPECT_EQ(read_ac_file("/nonexistent/model.ac", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/model.ac: cannot open"), std::string::npos) << error;
}

TEST(ac_reader, normals_are_of_the_placed_surfaces_wherever_rot_and_loc_stand)
{
    // A quad facing +z, turned about x to face -y, by a rot given before
    // the geometry or after it; a loc after it moves without turning.
    const std::string quad = "numvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                             "numsurf 1\nSURF 0x10\nmat 0\nrefs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n";
    // The rows are (1 0 0), (0 0 -1) and (0 1 0), so the normal (0, 0, 1) becomes (0, -1, 0).
    const std::string turn = "rot 1 0 0 0 0 -1 0 1 0\n";
    const struct {
        const char *name;
        std::string body;
        ac_point3 normal;
    } cases[] = {
        {"rot before", turn + quad, {0, -1, 0}},
        {"rot after", quad + turn, {0, -1, 0}},
        {"loc after", quad + "loc 0 0 5\n", {0, 0, 1}},
        {"neither", quad, {0, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The kids line ends an object's own lines, so the body under test has to come before it.
        scene_ptr root = read("AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n" + c.body + "kids 0\n", &error);
        ASSERT_TRUE(root) << error;
        const ac_surface *s = surface(child(root.get(), 0), 0);
        EXPECT_NEAR(s->normal.x, c.normal.x, 1e-7);
        EXPECT_NEAR(s->normal.y, c.normal.y, 1e-7);
        EXPECT_NEAR(s->normal.z, c.normal.z, 1e-7);
    }
}

// An object's data as the file holds it, whether its writer counted the
// data's own line ends as they stand in the file or, in a file of CRLF
// line ends, as the single LF each stood for; what neither count fits is
// refused.
TEST(ac_reader, data_is_taken_as_its_writer_counted_it)
{
    // "hello", CRLF, "world" is 12 bytes, or 11 with the line end counted as one. A count of 10
    // would stop inside "world" either way, so it is refused. In "a cr ending the count", 6 could
    // also stop between CR and LF; the expected result takes "hello" and a whole CRLF, so the data
    // never ends in half a line end.
    const struct {
        const char *name;
        std::string data_lines;  // between the data line and "kids 0"
        int length;
        const char *kept;  // null: refused
    } cases[] = {
        {"lf file", "hello\nworld\n", 11, "hello\nworld"},
        {"crlf counted as in the file", "hello\r\nworld\r\n", 12, "hello\r\nworld"},
        {"crlf counted with lf ends", "hello\r\nworld\r\n", 11, "hello\r\nworld"},
        {"three lines counted with lf ends", "a\r\nb\r\nc\r\n", 5, "a\r\nb\r\nc"},
        {"a cr ending the count", "hello\r\n\r\n", 6, "hello\r\n"},
        {"crlf counted short", "hello\r\nworld\r\n", 10, nullptr},
        {"lf file counted short", "hello\nworld\n", 10, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The line ends of the whole file follow from the case's name: one that starts with "lf
        // file" gets LF, the others CRLF. Renaming a case can therefore change what it tests.
        const std::string end = std::string(c.name).find("lf file") == 0 ? "\n" : "\r\n";
        const std::string text = "AC3Db" + end + "OBJECT world" + end + "kids 1" + end + "OBJECT poly" + end
                                 + "data " + std::to_string(c.length) + end + c.data_lines + "kids 0" + end;
        std::string error;
        scene_ptr root = read(text, &error);
        if (!c.kept) {
            EXPECT_FALSE(root);
            EXPECT_NE(error.find("text after the object's data"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(root) << error;
        EXPECT_EQ(child(root.get(), 0)->data, c.kept);
    }
}

// A surface that names a material the file does not define keeps the
// index as the file gives it; the model is told of once.
TEST(ac_reader, a_material_the_file_does_not_define_is_kept_and_told)
{
    std::vector<std::string> notices;
    // The sink holds a reference to the local `notices`, so it has to be taken out again before
    // this test returns. That is done right after the read and ahead of ASSERT_TRUE, which leaves
    // the test when it fails.
    host_set_message_sink([&](host_message_kind, const std::string &text) { notices.push_back(text); });
    std::string error, path;
    std::string text = "AC3Db\nMATERIAL \"m\" rgb 1 1 1\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 3\n"
                       "0 0 0\n1 0 0\n0 1 0\nnumsurf 3\n";
    // Only material 0 is defined, so two of the three surfaces name a missing one. 65535 is the
    // highest index the reader accepts; 65536 is among the bad cases.
    for (const char *mat : {"0", "1", "65535"})
        text += std::string("SURF 0x10\nmat ") + mat + "\nrefs 3\n0 0 0\n1 1 0\n2 0 1\n";
    scene_ptr root = read(text + "kids 0\n", &error, &path);
    host_set_message_sink(nullptr);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(surface(child(root.get(), 0), 1)->col, 1);
    EXPECT_EQ(surface(child(root.get(), 0), 2)->col, 65535);
    // Comparing the whole vector also checks that there is a single notice, with both surfaces
    // counted in it, and not one for each surface.
    EXPECT_EQ(notices, std::vector<std::string>{"2 surfaces in " + path
                                                + " name a material the file does not define (it defines 1): "
                                                  "the index is kept as the file gives it"});
}
