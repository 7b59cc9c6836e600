// Saved models read back to the same floats, so saving again gives the
// same file.
#include "tests/support/scratch_dir.h"

#include "standin/scene/scene.h"
#include "standin/standin.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ac_write = scratch_dir;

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
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    root->materials.push_back(host_material{});
    root->materials[0].name = "m";
    root->materials[0].rgb[0] = "0.1";
    ac_object *mesh = host_new_object(AC_OBJECT_MESH);
    host_object_set_name(mesh, "mesh");
    std::vector<ac_vertex *> v;
    for (size_t i = 0; i + 2 < sizeof awkward / sizeof *awkward; i += 3) {
        v.push_back(host_add_vertex(mesh, awkward[i], awkward[i + 1], awkward[i + 2]));
    }
    ac_surface *s = new_surface();
    for (size_t i = 0; i < v.size(); ++i)
        surface_add_vertex(s, v[i], awkward[(i + 5) % 12], awkward[(i + 7) % 12]);
    surface_set_col(s, 0);
    surface_set_shading(s, 1);
    host_add_surface(mesh, s);
    host_add_child(root, mesh);

    const std::string first = ac_file_text(root);
    std::string error;
    ASSERT_TRUE(write_ac_file(path("first.ac"), root, &error)) << error;
    ac_object *again = read_ac_file(path("first.ac"), &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(ac_file_text(again), first);

    ac_object *read_mesh = static_cast<ac_object *>(again->children->item);
    size_t i = 0;
    for (ac_list *n = read_mesh->vertices; n; n = n->next, i += 3) {
        const ac_vertex *p = static_cast<ac_vertex *>(n->item);
        EXPECT_EQ(bits_of(p->x), bits_of(awkward[i]));
        EXPECT_EQ(bits_of(p->y), bits_of(awkward[i + 1]));
        EXPECT_EQ(bits_of(p->z), bits_of(awkward[i + 2]));
    }
    host_delete_model(root);
    host_delete_model(again);
}

// A model whose text is many times the writer's buffer, with a data block
// and a name each longer than the buffer, so that lines, names and data
// all fall across the buffer's ends somewhere.
ac_object *large_model()
{
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    ac_object *mesh = host_new_object(AC_OBJECT_MESH);
    host_object_set_name(mesh, std::string(300000, 'n') + "\"quoted\"");
    mesh->has_data = true;
    for (int i = 0; i < 40000; ++i)
        mesh->data += "line " + std::to_string(i) + (i % 7 ? " " : "\n");
    const int side = 200;
    std::vector<ac_vertex *> v;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            v.push_back(host_add_vertex(mesh, i * 0.1f, j * 0.3f, 1.0f / (1 + i + j)));
        }
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            ac_surface *s = new_surface();
            const int a = j * side + i;
            for (int corner : {a, a + 1, a + side + 1, a + side})
                surface_add_vertex(s, v[static_cast<size_t>(corner)], corner * 1e-5f, 1 - corner * 1e-5f);
            host_add_surface(mesh, s);
        }
    host_add_child(root, mesh);
    return root;
}

TEST_F(ac_write, a_file_many_times_the_buffer_holds_the_whole_text_and_reads_back)
{
    ac_object *root = large_model();
    const std::string text = ac_file_text(root);
    ASSERT_GT(text.size(), 4u << 20);
    // The double quotes inside the name are saved as single ones.
    EXPECT_NE(text.find("\nname \"" + std::string(300000, 'n') + "'quoted'\"\n"), std::string::npos);
    std::string error;
    ASSERT_TRUE(write_ac_file(path("large.ac"), root, &error)) << error;
    const std::vector<unsigned char> bytes = read_bytes(path("large.ac"));
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == text);
    ac_object *again = read_ac_file(path("large.ac"), &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_TRUE(ac_file_text(again) == text);
    host_delete_model(root);
    host_delete_model(again);
}

// The same object's vertex and surface lines as one line after another
// in chain order, made here with the library's own float formatting: a
// large object's lines are made in blocks by several threads, and they
// stand as one thread would have written them.
TEST_F(ac_write, a_large_object_s_lines_stand_in_chain_order)
{
    ac_object *root = large_model();
    const ac_object *mesh = static_cast<ac_object *>(root->children->item);
    auto number = [](float f) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, f).ptr);
    };
    std::string expected = "numvert " + std::to_string(mesh->num_vertices) + "\n";
    std::unordered_map<const ac_vertex *, size_t> place;
    for (ac_list *n = mesh->vertices; n; n = n->next) {
        const ac_vertex *v = static_cast<ac_vertex *>(n->item);
        place.emplace(v, place.size());
        expected += number(v->x) + " " + number(v->y) + " " + number(v->z) + "\n";
    }
    expected += "numsurf " + std::to_string(mesh->num_surfaces) + "\n";
    for (ac_list *n = mesh->surfaces; n; n = n->next) {
        const ac_surface *s = static_cast<ac_surface *>(n->item);
        expected += "SURF 0x0\nmat 0\nrefs 4\n";
        for (ac_list *c = s->vertices; c; c = c->next) {
            const ac_svertex *corner = static_cast<ac_svertex *>(c->item);
            expected += std::to_string(place.at(corner->vertex)) + " " + number(corner->u) + " "
                        + number(corner->v) + "\n";
        }
    }
    expected += "kids 0\n";
    const std::string text = ac_file_text(root);
    const size_t start = text.find("numvert ");
    ASSERT_NE(start, std::string::npos);
    EXPECT_TRUE(text.compare(start, std::string::npos, expected) == 0);
    host_delete_model(root);
}

// The file stops taking bytes part way through the text: the save fails
// with the system's reason, the earlier file is left whole and no
// temporary file stays behind.  In a child, whose file size limit is set
// low and whose SIGXFSZ is ignored so that the write fails with EFBIG.
TEST_F(ac_write, a_save_cut_short_leaves_the_earlier_file)
{
    ac_object *root = large_model();
    std::string error;
    ASSERT_TRUE(write_ac_file(path("model.ac"), root, &error)) << error;
    const std::vector<unsigned char> before = read_bytes(path("model.ac"));
    ac_object *mesh = static_cast<ac_object *>(root->children->item);
    mesh->name = "changed";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1 << 20, 1 << 20};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
        std::string reason;
        if (write_ac_file(path("model.ac"), root, &reason))
            _exit(1);
        _exit(reason == path("model.ac") + ": cannot write the file: " + std::strerror(EFBIG) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded, 2: another message, 3: no limit";
    EXPECT_EQ(read_bytes(path("model.ac")), before);
    EXPECT_EQ(names(), std::vector<std::string>{"model.ac"});
    host_delete_model(root);
}

TEST_F(ac_write, a_device_that_is_full_is_named_with_the_reason)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    ac_object *root = large_model();
    std::string error;
    EXPECT_FALSE(write_ac_file("/dev/full", root, &error));
    EXPECT_EQ(error, std::string("/dev/full: cannot write the file: ") + std::strerror(ENOSPC));
    host_delete_model(root);
}

TEST_F(ac_write, a_file_that_cannot_be_written_is_named)
{
    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    std::string error;
    EXPECT_FALSE(write_ac_file(path("missing/dir/out.ac"), root, &error));
    EXPECT_NE(error.find("missing/dir/out.ac"), std::string::npos) << error;
    host_delete_model(root);
}

}  // namespace
