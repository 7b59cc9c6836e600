// Saved models read back to the same floats, so saving again gives the
// same file.
#include "tests/support/scratch_dir.h"

#include "standin/scene.h"
#include "standin/standin.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using ac_write = scratch_dir;

// Builds a small scene in memory, writes it, reads it back, and compares the two scenes as text
// and their vertices as raw bits. The copy through memcpy lets the checks tell -0.0f from 0.0f,
// which == calls equal. A second test asks for a file in a folder that does not exist and looks at
// the message.
uint32_t bits_of(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST_F(ac_write, saved_loaded_and_saved_again_is_the_same_file)
{
    // Floats whose shortest form is long, tiny, huge, negative zero.
    const float awkward[] = {0.1f,   1.0f / 3,    -0.0f, 1e-7f,       3.4028235e38f, 1.17549435e-38f,
                             1e-45f, 16777217.0f, -2.5f, 0.70710677f, 123456.789f,   7e-10f};
    ac_object *root = scene_new_object(AC_OBJECT_WORLD);
    root->materials.push_back(host_material{});
    root->materials[0].name = "m";
    root->materials[0].rgb[0] = "0.1";
    ac_object *mesh = scene_new_object(AC_OBJECT_MESH);
    mesh->has_name = true;
    mesh->name = "mesh";
    std::vector<ac_vertex *> v;
    // Twelve floats in threes give four vertices, from i = 0, 3, 6 and 9.
    for (size_t i = 0; i + 2 < sizeof awkward / sizeof *awkward; i += 3) {
        v.push_back(scene_new_vertex(awkward[i], awkward[i + 1], awkward[i + 2]));
        scene_append_vertex(mesh, v.back());
    }
    ac_surface *s = new_surface();
    for (size_t i = 0; i < v.size(); ++i)
        surface_add_vertex(s, v[i], awkward[(i + 5) % 12], awkward[(i + 7) % 12]);
    surface_set_col(s, 0);
    surface_set_shading(s, 1);
    scene_append_surface(mesh, s);
    scene_add_child(root, mesh);

    // Taken before the save, so the scene read back is held against the one in memory.
    const std::string first = ac_file_text(root);
    std::string error;
    ASSERT_TRUE(write_ac_file(path("first.ac"), root, &error)) << error;
    ac_object *again = read_ac_file(path("first.ac"), &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(ac_file_text(again), first);

    ac_object *read_mesh = static_cast<ac_object *>(again->children->item);
    size_t i = 0;
    // i moves on three floats per vertex, so the vertices must come back in the order they were
    // appended.
    for (ac_list *n = read_mesh->vertices; n; n = n->next, i += 3) {
        const ac_vertex *p = static_cast<ac_vertex *>(n->item);
        EXPECT_EQ(bits_of(p->x), bits_of(awkward[i]));
        EXPECT_EQ(bits_of(p->y), bits_of(awkward[i + 1]));
        EXPECT_EQ(bits_of(p->z), bits_of(awkward[i + 2]));
    }
    scene_delete_object(root);
    scene_delete_object(again);
}

TEST_F(ac_write, a_file_that_cannot_be_written_is_named)
{
    ac_object *root = scene_new_object(AC_OBJECT_WORLD);
    std::string error;
    // Nothing creates missing/dir under the scratch folder, so the file cannot be opened.
    EXPECT_FALSE(write_ac_file(path("missing/dir/out.ac"), root, &error));
    EXPECT_NE(error.find("missing/dir/out.ac"), std::string::npos) << error;
    scene_delete_object(root);
}

}  // namespace
