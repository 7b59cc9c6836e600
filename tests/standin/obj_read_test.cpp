/*
 * Feeds small Wavefront OBJ texts through the host's model loader and checks the scene that comes
 * back, or the error text when the load fails. Each case goes through a helper that writes the
 * text to a scratch file, loads it and returns a root that frees itself. The tests then walk from
 * the root to its child objects, their surfaces and the corners of those surfaces. One test swaps
 * in its own message sink, which is shared by the whole process, and takes it out again before
 * checking anything.
 */
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "tests/support/scratch_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using scene_ptr = std::unique_ptr<ac_object, void (*)(ac_object *)>;

// Hands back an empty pointer when the load fails, with the reason in error. The path is reported
// through the last argument because the loader's messages quote it and the scratch name is not
// known beforehand.
scene_ptr read(const std::string &text, std::string *error, std::string *path = nullptr)
{
    scratch_file file("model.obj", text);
    if (path)
        *path = file.path();
    // A unique_ptr does not call its deleter on null, so a refused file needs no special handling
    // here.
    return scene_ptr(host_load_model(file.path(), error), scene_delete_object);
}

ac_object *child(ac_object *o, int i)
{
    return static_cast<ac_object *>(list_get_item(o->children, i));
}
ac_surface *surface(ac_object *o, int i)
{
    return static_cast<ac_surface *>(list_get_item(o->surfaces, i));
}

// The long x value lies just above 1 + 2^-24, the midpoint between 1 and the next float. Parsed as
// a double first, it would lose its last digits, land exactly on the midpoint and then round to
// even, giving 1. Only a direct conversion to float gives the next float up. The last face counts
// back from the five positions read so far: -5 is position 1, -1 is position 5 and -3 is position
// 3.
const char *const TWO_OBJECTS = "# two objects sharing the file's positions\n"
                                "v 0 0 0\n"
                                "v 1.00000005960464477539062501 0 0\n"
                                "v 1 1 0\n"
                                "v 0 1 0\n"
                                "v 2 0 0\n"
                                "vt 0 0\n"
                                "vt 0.25 0\n"
                                "vt 0.25 0.5\n"
                                "vt 0 0.5\n"
                                "vt 0.75 0.75\n"
                                "o plate\n"
                                "f 1/1 2/2 3/3 4/4\n"
                                "f 2/5 5/5 3/5\n"
                                "o other\n"
                                "f -5 -1 -3\n";

}  // namespace

TEST(obj_reader, every_object_becomes_a_mesh_with_its_polygons_as_they_are)
{
    std::string error;
    scene_ptr root = read(TWO_OBJECTS, &error);
    ASSERT_TRUE(root) << error;
    ASSERT_EQ(ac_object_get_num_children(root.get()), 2);
    ac_object *plate = child(root.get(), 0), *other = child(root.get(), 1);
    EXPECT_EQ(plate->type, AC_OBJECT_MESH);
    EXPECT_STREQ(ac_object_get_name(plate), "plate");
    EXPECT_STREQ(ac_object_get_name(other), "other");

    // The quad stays a quad; the triangle shares two of its positions, so
    // the object has four plus one vertices.
    ASSERT_EQ(plate->num_surfaces, 2);
    // The quad uses positions 1 2 3 4 and the triangle 2 5 3, so quad corner 1 meets triangle
    // corner 0, and quad corner 2 meets triangle corner 2. Comparing the vertex pointers proves
    // real sharing, not just equal coordinates.
    ac_surface *quad = surface(plate, 0), *tri = surface(plate, 1);
    EXPECT_EQ(quad->num_vertices, 4);
    EXPECT_EQ(tri->num_vertices, 3);
    EXPECT_EQ(ac_object_get_num_vertices(plate), 5);
    EXPECT_EQ(surface_get_svertex_at(quad, 1)->vertex, surface_get_svertex_at(tri, 0)->vertex);
    EXPECT_EQ(surface_get_svertex_at(quad, 2)->vertex, surface_get_svertex_at(tri, 2)->vertex);
    // Each corner keeps its own texture coordinate.
    EXPECT_EQ(surface_get_svertex_at(quad, 1)->u, 0.25f);
    EXPECT_EQ(surface_get_svertex_at(tri, 0)->u, 0.75f);
    EXPECT_EQ(surface_get_svertex_at(quad, 2)->v, 0.5f);
    // Rounded once from the text, as strtof does.
    EXPECT_EQ(surface_get_svertex_at(quad, 1)->vertex->x, std::nextafter(1.0f, 2.0f));
    // The corners run counter-clockwise in the plane z = 0, so the normal points along +z.
    // Reversing the winding on load would flip the sign.
    EXPECT_EQ(quad->normal.z, 1.0f);

    // Relative indices; no texture coordinates give 0, 0.
    ASSERT_EQ(other->num_surfaces, 1);
    EXPECT_EQ(ac_object_get_num_vertices(other), 3);
    EXPECT_EQ(surface_get_svertex_at(surface(other, 0), 1)->vertex->x, 2.0f);
    EXPECT_EQ(surface_get_svertex_at(surface(other, 0), 1)->u, 0.0f);
    // Both corners name position 1 of the file, yet each object must own a separate vertex:
    // sharing stops at the object's edge.
    EXPECT_NE(surface_get_svertex_at(surface(other, 0), 0)->vertex, surface_get_svertex_at(quad, 0)->vertex);
}

TEST(obj_reader, bad_files_give_one_error_with_the_line)
{
    // One corner more than the limit of 65,535. Repeating index 1 keeps every index valid, so the
    // count is what the reader has to complain about.
    std::string big_face = "f";
    for (int i = 0; i < 65536; ++i)
        big_face += " 1";
    // Each entry gives the text, the line the error must name and a part of its wording. 1e39 is
    // finite as a double but beyond the largest float, about 3.4e38, so it is refused like nan.
    // With three positions -3 is the lowest relative index, which puts -4 out of range, and 0 is
    // never valid because indices start at 1. The twenty-digit index does not fit in 64 bits and
    // is reported as no index at all. Points are dropped from the scene, but their indices are
    // still checked.
    const struct {
        std::string text;
        int line;
        const char *says;
    } cases[] = {
        {"v 0 0 0\nv 1 nan 0\n", 2, "not a finite number"},
        {"v 0 0 0\nv 1 1e39 0\n", 2, "not a finite number"},
        {"v 0 0\n", 1, "x y z"},
        {"v 0 0 zero\n", 1, "not a number"},
        {"vt 0.5 x\n", 1, "not a number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", 4, "vertex index 4 is out of range"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4, "out of range"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", 4, "out of range"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/2 2/1 3/1\n", 5, "texture coordinate index 2"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", 4, "at least three"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", 4, "not a vertex index"},
        {"v 0 0 0\n" + big_face + "\n", 2, "a face of 65,536 corners: the host holds at most 65,535"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/1/1/1\n", 4, "more than three parts"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\np 4\n", 4, "vertex index 4 is out of range"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", 4, "not a vertex index"},
    };
    for (const auto &c : cases) {
        std::string error, path;
        EXPECT_FALSE(read(c.text, &error, &path)) << c.text;
        // Searching backwards from position 0 can only match at the very start, so this demands
        // that the error begins with path, line and colon.
        EXPECT_EQ(error.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u)
            << c.text << " -> " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(model_files, an_unknown_extension_is_refused)
{
    std::string error;
    // No such file is written first; the message has to name the file and list the formats that
    // can be read.
    EXPECT_EQ(host_load_model("model.xyzzy", &error), nullptr);
    EXPECT_NE(error.find("model.xyzzy"), std::string::npos);
    EXPECT_NE(error.find("it reads " + host_model_formats_text()), std::string::npos) << error;
}

TEST(obj_reader, what_is_not_kept_is_told_once_for_each_kind)
{
    std::vector<std::string> said;
    // The sink holds a reference to the local vector, so it must not stay installed after this
    // test returns.
    host_set_message_sink([&](host_message_kind, const std::string &text) { said.push_back(text); });
    std::string error, path;
    scene_ptr root = read("v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\np 1 2\np -1\nusemtl red\nf 1 2 3\n"
                          "curv 0 1 1 2\nbevel on\nmystery\n",
                          &error, &path);
    // Removed before the first ASSERT, which leaves the function on failure and would otherwise
    // leave the sink pointing at a dead vector.
    host_set_message_sink(nullptr);
    ASSERT_TRUE(root) << error;
    const std::vector<std::string> expected = {
        "3 points in " + path + " are not kept: the modeller has no point primitive",
        "1 vertex colour in " + path + " is not kept: the modeller has no vertex colours",
        "1 material assignment (usemtl) in " + path
            + " is not kept: the host reads no .mtl file, so every surface takes material 0",
        "1 free-form curve or surface statement in " + path
            + " is not kept: the modeller has polygons and lines only",
        "2 lines in " + path
            + " are not kept: statements this reader does not use (the first, on line 9: \"bevel\")",
    };
    EXPECT_EQ(said, expected);
}

TEST(obj_reader, faces_and_lines_keep_the_file_order_and_each_part_is_an_object)
{
    std::string error;
    scene_ptr root = read("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 2\ng left side\nf 3 2 1\n"
                          "o  named  by o \ng\no empty\n",
                          &error);
    ASSERT_TRUE(root) << error;
    // Five parts are opened or implied, but the ones with no face or line after them leave nothing
    // behind. What remains is the unnamed part before the first "g" and "left side", whose name
    // keeps its space.
    ASSERT_EQ(ac_object_get_num_children(root.get()), 2);
    ac_object *first = child(root.get(), 0), *second = child(root.get(), 1);
    EXPECT_EQ(ac_object_get_name(first), nullptr);
    ASSERT_EQ(first->num_surfaces, 2);
    // The face comes first with flags 0 and the "l" statement second with flags 2, so the two
    // kinds stay in one list in file order.
    EXPECT_EQ(host_of(surface(first, 0))->flags, 0u);
    EXPECT_EQ(host_of(surface(first, 1))->flags, 2u);
    EXPECT_STREQ(ac_object_get_name(second), "left side");
    EXPECT_EQ(ac_object_get_num_vertices(second), 3);
}

namespace {

// The tree under the root in short: a mesh as NAME:SURFACES, a group as
// NAME{...}, the children of either in braces, "-" for no name.
std::string tree(ac_object *o)
{
    std::string out;
    for (int i = 0; i < ac_object_get_num_children(o); ++i) {
        ac_object *c = child(o, i);
        const char *name = ac_object_get_name(c);
        out += (i ? " | " : "") + std::string(name ? name : "-");
        if (c->type == AC_OBJECT_MESH)
            out += ":" + std::to_string(c->num_surfaces);
        else
            EXPECT_EQ(c->type, AC_OBJECT_GROUP);
        // A group gets its braces even when empty, which keeps it distinct from a mesh; a mesh
        // gets them only if it has children.
        if (ac_object_get_num_children(c) > 0 || c->type == AC_OBJECT_GROUP)
            out += "{" + tree(c) + "}";
    }
    return out;
}

}  // namespace

TEST(obj_reader, an_object_keeps_its_name_and_each_group_in_it_is_a_child_named_by_the_group)
{
    const std::string f = "f 1 2 3\n";
    // An "o" with faces of its own is a mesh that may also carry children, as in "Tri_neg:1{grpA
    // grpB:1}". If all its faces come after a "g", it is a plain group and shows no count. Groups
    // met before any "o" sit directly under the root, and a bare "g" inside an object makes an
    // unnamed child.
    const struct {
        std::string text;
        const char *tree;
    } cases[] = {
        {"o Tri_neg\ng grpA grpB\n" + f + f, "Tri_neg{grpA grpB:2}"},
        {"o Tri_neg\n" + f + "g grpA grpB\n" + f, "Tri_neg:1{grpA grpB:1}"},
        {"o X\ng a\n" + f + "g b\n" + f + f + "o Y\n" + f, "X{a:1 | b:2} | Y:1"},
        {"g a\n" + f + "g b c\n" + f + "o X\n" + f + "g d\n" + f, "a:1 | b c:1 | X:1{d:1}"},
        {f + "o X\ng\n" + f, "-:1 | X{-:1}"},
        // Names only, no faces after them: no object.
        {"o X\ng a\no Y\n" + f + "g b\n", "Y:1"},
        // An "o" starts afresh: its faces before any "g" are its own.
        {"o X\ng a\n" + f + "o X\n" + f, "X{a:1} | X:1"},
    };
    for (const auto &c : cases) {
        std::string error;
        scene_ptr root = read("v 0 0 0\nv 1 0 0\nv 0 1 0\n" + c.text, &error);
        ASSERT_TRUE(root) << c.text << error;
        EXPECT_EQ(tree(root.get()), c.tree) << c.text;
    }
}

TEST(obj_reader, the_scene_has_the_default_material_that_its_surfaces_take)
{
    std::string error;
    scene_ptr root = read("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n", &error);
    ASSERT_TRUE(root) << error;
    // "usemtl red" must not add a material: the count stays at one and the surface keeps index 0.
    ASSERT_EQ(host_material_count(root.get()), 1);
    EXPECT_EQ(surface(child(root.get(), 0), 0)->col, 0);
    // Only the head of the written text is compared, up to the world object, so the geometry after
    // it does not matter here.
    const std::string text = ac_file_text(root.get());
    EXPECT_EQ(
        text.rfind("AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  "
                   "trans 0\nOBJECT world\n",
                   0),
        0u)
        << text;
}
