#include "standin/scene/scene.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// A mesh object with a 2 x 1 grid of unit squares in the plane z = 0.
struct grid : ::testing::Test {
    ac_object *object = scene_new_object(AC_OBJECT_MESH);
    ac_vertex *v[6];
    ac_surface *left, *right;

    grid()
    {
        const float p[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
        for (int i = 0; i < 6; ++i) {
            v[i] = scene_new_vertex(p[i][0], p[i][1], 0);
            scene_append_vertex(object, v[i]);
        }
        left = square(0, 1, 4, 3);
        right = square(1, 2, 5, 4);
    }
    ~grid() override { scene_delete_object(object); }

    ac_surface *square(int a, int b, int c, int d)
    {
        ac_surface *s = new_surface();
        for (int i : {a, b, c, d})
            surface_add_vertex(s, v[i], v[i]->x / 2, v[i]->y);
        scene_append_surface(object, s);
        return s;
    }

    std::vector<ac_surface *> surfaces() const
    {
        std::vector<ac_surface *> out;
        for (ac_list *n = ac_object_get_surfacelist(object); n; n = n->next)
            out.push_back(static_cast<ac_surface *>(n->item));
        return out;
    }
};

std::vector<ac_surface *> users_of(ac_vertex *v)
{
    return std::vector<ac_surface *>(host_of(v)->users->begin(), host_of(v)->users->end());
}

}  // namespace

TEST_F(grid, corners_are_found_by_index_and_by_vertex)
{
    EXPECT_EQ(left->num_vertices, 4);
    EXPECT_EQ(surface_get_svertex_at(left, 2)->vertex, v[4]);
    EXPECT_EQ(surface_get_svertex_at(left, 4), nullptr);
    ac_svertex *c = surface_get_svertex(right, v[5]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->u, 1.0f);
    EXPECT_EQ(surface_get_svertex(right, v[0]), nullptr);
    EXPECT_EQ(object_of_surface(left), object);
}

TEST_F(grid, removed_surfaces_stay_valid_and_go_back_in_their_place)
{
    ac_surface *third = square(0, 1, 4, 3);
    object_remove_surface(object, right);
    EXPECT_EQ(surfaces(), (std::vector<ac_surface *>{left, third}));
    EXPECT_EQ(object->num_surfaces, 2);
    EXPECT_EQ(object_of_surface(right), nullptr);
    EXPECT_EQ(surface_get_svertex_at(right, 0)->vertex, v[1]);  // still whole
    EXPECT_EQ(host_of(v[5])->users->size(), 0u);
    EXPECT_EQ(users_of(v[1]), (std::vector<ac_surface *>{left, third}));

    scene_insert_surface_after(object, right, left);
    EXPECT_EQ(surfaces(), (std::vector<ac_surface *>{left, right, third}));
    EXPECT_EQ(scene_surface_before(object, third), right);
    EXPECT_EQ(scene_surface_before(object, left), nullptr);

    object_remove_surface(object, third);  // the tail
    object_remove_surface(object, left);   // the head
    EXPECT_EQ(surfaces(), (std::vector<ac_surface *>{right}));
    ac_surface *wall = new_surface();
    object_add_surface_head(object, wall);
    surface_add_vertex(wall, v[0], 0, 0);  // a corner added while in the object
    object_add_surface_head(object, left);
    EXPECT_EQ(surfaces(), (std::vector<ac_surface *>{left, wall, right}));
    EXPECT_EQ(users_of(v[0]), (std::vector<ac_surface *>{wall, left}));
    scene_delete_surface(third);
}

TEST_F(grid, corners_go_to_the_head_or_the_end)
{
    ac_surface *s = new_surface();
    surface_add_vertex_head(s, v[0], 0.1f, 0);
    surface_add_vertex_head(s, v[1], 0.2f, 0);
    surface_add_vertex(s, v[2], 0.3f, 0);
    EXPECT_EQ(surface_get_svertex_at(s, 0)->vertex, v[1]);
    EXPECT_EQ(surface_get_svertex_at(s, 1)->vertex, v[0]);
    EXPECT_EQ(surface_get_svertex_at(s, 2)->vertex, v[2]);
    EXPECT_EQ(s->num_vertices, 3);
    scene_delete_surface(s);
}

TEST_F(grid, vertices_are_found_at_their_exact_position)
{
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), v[4]);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, -0.0f), v[4]);  // -0 equals 0
    EXPECT_EQ(object_find_vertex_point(object, 1, std::nextafter(1.0f, 2.0f), 0), nullptr);
    EXPECT_EQ(object_find_vertex_point(object, NAN, 1, 0), nullptr);

    // A copy stands at the same point; once added at the head it comes
    // first in the chain, and so it is the one found.
    ac_vertex *copy = vertex_clone(v[4]);
    EXPECT_NE(copy, v[4]);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), v[4]);  // not in the object yet
    object_add_vertex_head(object, copy);
    EXPECT_EQ(ac_object_get_vertexlist(object)->item, copy);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), copy);
    EXPECT_EQ(ac_object_get_num_vertices(object), 7);

    scene_remove_vertex(object, copy);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), v[4]);
    scene_move_vertex(object, v[4], 5, 5, 5);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), nullptr);
    EXPECT_EQ(object_find_vertex_point(object, 5, 5, 5), v[4]);
    scene_delete_vertex(copy);
}

// What undo does with the vertices it takes back: each keeps its entry in
// the position index, passed over by lookups until a redo puts the vertex
// back there, filed already; deleted or put in another object, it leaves.
TEST_F(grid, a_vertex_set_aside_is_passed_over_until_it_comes_back)
{
    ac_vertex *copy = vertex_clone(v[4]);
    object_add_vertex_head(object, copy);
    scene_set_vertex_aside(object, copy);
    EXPECT_EQ(ac_object_get_num_vertices(object), 6);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), v[4]);
    object_add_vertex_head(object, copy);
    EXPECT_EQ(ac_object_get_vertexlist(object)->item, copy);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), copy);
    scene_set_vertex_aside(object, copy);
    scene_delete_vertex(copy);
    EXPECT_EQ(object_find_vertex_point(object, 1, 1, 0), v[4]);

    ac_vertex *lone = scene_new_vertex(7, 7, 7);
    object_add_vertex_head(object, lone);
    scene_set_vertex_aside(object, lone);
    ac_object *other = scene_new_object(AC_OBJECT_MESH);
    object_add_vertex_head(other, lone);
    EXPECT_EQ(object_find_vertex_point(other, 7, 7, 7), lone);
    EXPECT_EQ(object_find_vertex_point(object, 7, 7, 7), nullptr);
    scene_delete_object(other);

    // The index is not dropped while it keeps a vertex aside: one built
    // afresh from the chain would not hold it.
    ac_vertex *kept = scene_new_vertex(8, 8, 8);
    object_add_vertex_head(object, kept);
    scene_set_vertex_aside(object, kept);
    scene_defer_position_index(object);
    EXPECT_EQ(object_find_vertex_point(object, 8, 8, 8), nullptr);
    object_add_vertex_head(object, kept);
    EXPECT_EQ(object_find_vertex_point(object, 8, 8, 8), kept);

    // An index not yet built keeps nothing: the vertex is filed as it comes
    // back, the index having been built meanwhile.
    scene_defer_position_index(object);
    scene_set_vertex_aside(object, kept);
    EXPECT_EQ(object_find_vertex_point(object, 8, 8, 8), nullptr);
    object_add_vertex_head(object, kept);
    EXPECT_EQ(object_find_vertex_point(object, 8, 8, 8), kept);
}

TEST_F(grid, normals_by_newells_method)
{
    object_calc_normals_force(object);
    EXPECT_EQ(left->normal.x, 0.0f);
    EXPECT_EQ(left->normal.y, 0.0f);
    EXPECT_EQ(left->normal.z, 1.0f);

    // A surface with all its corners on one line has no normal.
    ac_surface *flat = square(0, 1, 2, 1);
    object_calc_normals_force(object);
    EXPECT_EQ(flat->normal.x, 0.0f);
    EXPECT_EQ(flat->normal.y, 0.0f);
    EXPECT_EQ(flat->normal.z, 0.0f);
    EXPECT_EQ(left->normal.z, 1.0f);

    // A lone vertex gives every surface standing on it a new normal, and
    // only those: the calculation works out what changed.  v[0] is left's
    // alone; v[1] is left's, right's and flat's.
    scene_move_vertex(object, v[0], 0, 0, 1);
    right->normal = ac_point3{9, 9, 9};  // not due: left alone
    object_calc_normals_force(object);
    EXPECT_GT(left->normal.x, 0.4f);  // tilted towards +x
    EXPECT_LT(left->normal.z, 0.9f);
    EXPECT_EQ(right->normal.x, 9.0f);
    scene_move_vertex(object, v[1], 1, 0, 0);  // where it stood: due again
    object_calc_normals_force(object);
    EXPECT_EQ(right->normal.z, 1.0f);
    scene_move_vertex(object, v[0], 0, 0, 0);
    object_calc_normals_force(object);
    EXPECT_EQ(left->normal.z, 1.0f);
    // A surface that comes into the object is due, and so is one given a
    // corner there.
    scene_remove_surface(object, right);
    right->normal = ac_point3{9, 9, 9};
    scene_insert_surface_after(object, right, left);
    object_calc_normals_force(object);
    EXPECT_EQ(right->normal.z, 1.0f);
    flat->normal = ac_point3{9, 9, 9};
    surface_add_vertex(flat, v[4], 0, 0);
    object_calc_normals_force(object);
    EXPECT_NE(flat->normal.x, 9.0f);

    // A tilted, stretched quad gets a unit normal.
    ac_vertex *w[4] = {scene_new_vertex(0, 0, 0), scene_new_vertex(3, 0, 3), scene_new_vertex(3, 5, 3),
                       scene_new_vertex(0, 5, 0)};
    ac_surface *tilted = new_surface();
    for (ac_vertex *p : w) {
        scene_append_vertex(object, p);
        surface_add_vertex(tilted, p, 0, 0);
    }
    scene_calc_surface_normal(tilted);
    EXPECT_NEAR(tilted->normal.x, -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(tilted->normal.y, 0, 1e-6);
    EXPECT_NEAR(tilted->normal.z, std::sqrt(0.5), 1e-6);
    scene_delete_surface(tilted);
}

TEST_F(grid, surface_properties_and_shading)
{
    host_of(left)->flags = SURFACE_TWO_SIDED | 1;
    surface_set_col(left, 3);
    surface_set_shading(left, 1);
    EXPECT_EQ(left->col, 3);
    EXPECT_EQ(host_of(left)->flags, SURFACE_TWO_SIDED | SURFACE_SMOOTH | 1u);
    ac_surface *cap = new_surface();
    surface_copy_properties(left, cap);
    EXPECT_EQ(cap->col, 3);
    EXPECT_EQ(host_of(cap)->flags, host_of(left)->flags);
    EXPECT_EQ(cap->num_vertices, 0);  // corners are not properties
    scene_delete_surface(cap);
}

// A vertex of more users than its record holds: they move to the heap in
// order, and removals anywhere keep the order of the rest, which is the
// order surfaces_of_vertex gives.
TEST_F(grid, many_users_of_one_vertex_keep_their_order)
{
    std::vector<ac_surface *> fan = {left};
    for (int i = 0; i < 12; ++i)
        fan.push_back(square(0, 1, 4, 3));
    EXPECT_EQ(users_of(v[0]), fan);
    // Beyond the first six, the first, the last, then inside the six.
    for (size_t gone : {size_t(7), size_t(0), fan.size() - 3, size_t(3)}) {
        object_remove_surface(object, fan[gone]);
        scene_delete_surface(fan[gone]);
        fan.erase(fan.begin() + static_cast<std::ptrdiff_t>(gone));
        EXPECT_EQ(users_of(v[0]), fan);
    }
    ac_list *listed = surfaces_of_vertex(v[0]);
    std::vector<ac_surface *> in_list;
    for (ac_list *n = listed; n; n = n->next)
        in_list.push_back(static_cast<ac_surface *>(n->item));
    list_free(&listed);
    EXPECT_EQ(in_list, fan);
}

TEST_F(grid, every_edit_drops_the_subdivided_form)
{
    // Each edit below must free the stale form (a leak check would see it).
    auto edits = std::vector<std::function<void()>>{
        [&] { surface_set_col(left, 1); },
        [&] { surface_set_shading(right, 1); },
        [&] { surface_add_vertex(left, v[5], 0, 0); },
        [&] { object_remove_surface(object, right); },
        [&] { object_add_surface_head(object, right); },
        [&] { object_add_vertex_head(object, scene_new_vertex(7, 7, 7)); },
        [&] { object_calc_normals_force(object); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        object->subdivision = scene_new_object(AC_OBJECT_MESH);
        edits[i]();
        EXPECT_EQ(object->subdivision, nullptr) << "edit " << i;
    }
}

namespace {

// Surfaces by index follow every change to the chain: the list behind the
// lookup is made again after each.
TEST_F(grid, surfaces_by_index_follow_the_chain)
{
    EXPECT_EQ(scene_surface_at(object, 0), left);
    EXPECT_EQ(scene_surface_at(object, 1), right);
    EXPECT_EQ(scene_surface_at(object, 2), nullptr);
    EXPECT_EQ(scene_surface_at(object, -1), nullptr);
    scene_remove_surface(object, left);
    EXPECT_EQ(scene_surface_at(object, 0), right);
    EXPECT_EQ(scene_surface_at(object, 1), nullptr);
    scene_insert_surface_after(object, left, right);
    EXPECT_EQ(scene_surface_at(object, 0), right);
    EXPECT_EQ(scene_surface_at(object, 1), left);
    ac_surface *third = square(0, 1, 4, 3);
    EXPECT_EQ(scene_surface_at(object, 2), third);
}

// Ranks that reach the end of their 32 bits, at either end of the chain,
// are given afresh in chain order: the chain keeps its order, ranks still
// rise along it, and corners still name the right vertices when saved.
TEST_F(grid, vertex_ranks_that_run_out_are_given_afresh_in_chain_order)
{
    object->highest_rank = INT32_MAX - 1;
    ac_vertex *last = scene_new_vertex(9, 0, 0), *after_last = scene_new_vertex(10, 0, 0);
    scene_append_vertex(object, last);
    EXPECT_EQ(host_of(last)->rank, INT32_MAX);
    scene_append_vertex(object, after_last);
    object->lowest_rank = INT32_MIN + 1;
    ac_vertex *first = scene_new_vertex(-9, 0, 0), *before_first = scene_new_vertex(-10, 0, 0);
    scene_prepend_vertex(object, first);
    EXPECT_EQ(host_of(first)->rank, INT32_MIN);
    scene_prepend_vertex(object, before_first);

    const std::vector<ac_vertex *> expected = {before_first, first, v[0], v[1], v[2],
                                               v[3],         v[4],  v[5], last, after_last};
    std::vector<ac_vertex *> chain;
    for (ac_list *n = object->vertices; n; n = n->next) {
        chain.push_back(static_cast<ac_vertex *>(n->item));
        if (chain.size() > 1)
            EXPECT_LT(host_of(chain[chain.size() - 2])->rank, host_of(chain.back())->rank);
    }
    EXPECT_EQ(chain, expected);

    // The left square's corners are vertices 0, 1, 4 and 3 of the grid,
    // now at places 2, 3, 6 and 5.
    ac_object *root = scene_new_object(AC_OBJECT_WORLD);
    scene_add_child(root, object);
    const std::string text = ac_file_text(root);
    EXPECT_NE(text.find("refs 4\n2 0 0\n3 0.5 0\n6 0.5 1\n5 0 1\n"), std::string::npos) << text;
    object = root;  // deleted with its child by the fixture
}

}  // namespace

namespace {

// Corners name their vertices' places in the saved list however the ranks
// run: with a gap where a vertex added at the head meets those appended,
// and one where a vertex was taken out.
TEST_F(grid, corners_name_their_places_across_gaps_in_the_ranks)
{
    ac_vertex *head = scene_new_vertex(-1, 0, 0), *gone = scene_new_vertex(3, 0, 0),
              *tail = scene_new_vertex(3, 1, 0);
    scene_prepend_vertex(object, head);
    scene_append_vertex(object, gone);
    scene_append_vertex(object, tail);
    scene_remove_vertex(object, gone);
    scene_delete_vertex(gone);
    ac_surface *s = new_surface();
    for (ac_vertex *corner : {head, v[0], v[5], tail})
        surface_add_vertex(s, corner, 0, 0);
    scene_append_surface(object, s);

    ac_object *root = scene_new_object(AC_OBJECT_WORLD);
    scene_add_child(root, object);
    const std::string text = ac_file_text(root);
    EXPECT_NE(text.find("numvert 8\n-1 0 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("refs 4\n0 0 0\n1 0 0\n6 0 0\n7 0 0\n"), std::string::npos) << text;
    object = root;  // deleted with its child by the fixture
}

}  // namespace

// A chain handed out is counted by its object's length while it stands as
// the object's chain, and by its links once an edit has moved the head or
// the object has gone: every count is the one a walk gives.
TEST_F(grid, chains_handed_out_count_as_their_walk_through_every_edit)
{
    auto walked = [](ac_list *n) {
        int count = 0;
        for (; n; n = n->next)
            ++count;
        return count;
    };
    std::vector<ac_surface *> added;
    for (int i = 0; i < 10; ++i)
        added.push_back(square(0, 1, 4, 3));
    ac_list *before = ac_object_get_surfacelist(object);
    EXPECT_EQ(list_count(before), 12);
    EXPECT_EQ(list_count(ac_object_get_vertexlist(object)), 6);
    const std::vector<std::function<void()>> edits = {
        [&] { square(1, 2, 5, 4); },
        [&] { object_remove_surface(object, left); },
        [&] { object_add_surface_head(object, left); },
        [&] { object_remove_surface(object, added[4]); },
        [&] { scene_insert_surface_after(object, added[4], right); },
        [&] { object_remove_surface(object, left); },
    };
    for (const auto &edit : edits) {
        edit();
        EXPECT_EQ(list_count(before), walked(before));
        ac_list *now = ac_object_get_surfacelist(object);
        EXPECT_EQ(list_count(now), walked(now));
        EXPECT_EQ(list_count(now), object->num_surfaces);
        before = now;
    }
    // The last edit took `left` out: it is the test's to free.
    scene_delete_surface(left);
    // An object in the same place later has chains of its own.
    scene_delete_object(object);
    object = scene_new_object(AC_OBJECT_MESH);
    for (int i = 0; i < 6; ++i) {
        v[i] = scene_new_vertex(float(i), 0, 0);
        scene_append_vertex(object, v[i]);
    }
    for (int i = 0; i < 9; ++i)
        square(0, 1, 4, 3);
    EXPECT_EQ(list_count(ac_object_get_surfacelist(object)), 9);
    EXPECT_EQ(list_count(ac_object_get_vertexlist(object)), 6);
}
