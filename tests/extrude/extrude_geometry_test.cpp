// What one run of the extrude command makes of the selection.
#include "extrude_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using extrude_geometry = extrude_fixture;
using floats = std::vector<float>;

TEST_F(extrude_geometry, square_in_a_flat_grid)
{
    ac_object *grid = add_grid(3, 3, 2);
    ac_surface *square = surfaces(grid)[4];
    std::vector<ac_svertex *> c = corners(square);
    ac_vertex *c0 = c[0]->vertex, *c1 = c[1]->vertex, *c2 = c[2]->vertex, *c3 = c[3]->vertex;
    selection_add(square);
    EXPECT_EQ(surface_area(square), 4.0f);
    EXPECT_EQ(move_of({square}), 1.0f);

    run_extrude();

    // Area 4 moves it by exactly 1 along (0, 0, 1).  The offset vertices
    // come to the head, the last made first: c0's, c1's, c2's, c3's in the
    // walls' order.
    std::vector<ac_vertex *> v = vertices(grid);
    ASSERT_EQ(v.size(), 16u + 4u);
    EXPECT_EQ(position(v[0]), (floats{2, 4, 1}));
    EXPECT_EQ(position(v[1]), (floats{4, 4, 1}));
    EXPECT_EQ(position(v[2]), (floats{4, 2, 1}));
    EXPECT_EQ(position(v[3]), (floats{2, 2, 1}));

    // The cap, then the walls of the last edge first, then the other eight.
    std::vector<ac_surface *> s = surfaces(grid);
    ASSERT_EQ(s.size(), 8u + 5u);
    ac_surface *cap = s[0];
    EXPECT_EQ(uvs(cap), (floats{0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f}));
    std::vector<ac_svertex *> cc = corners(cap);
    EXPECT_EQ(cc[0]->vertex, v[3]);
    EXPECT_EQ(cc[1]->vertex, v[2]);
    EXPECT_EQ(cc[2]->vertex, v[1]);
    EXPECT_EQ(cc[3]->vertex, v[0]);
    EXPECT_EQ((floats{cap->normal.x, cap->normal.y, cap->normal.z}), (floats{0, 0, 1}));

    // Walls run e1, e2, moved e2, moved e1, each facing out of the block.
    struct expected_wall {
        ac_vertex *e1, *e2, *moved2, *moved1;
        floats uv, normal;
    };
    const expected_wall walls[] = {
        {c3, c0, v[3], v[0], {0, 1, 0, 0, 0.25f, 0.25f, 0.25f, 0.75f}, {-1, 0, 0}},
        {c2, c3, v[0], v[1], {1, 1, 0, 1, 0.25f, 0.75f, 0.75f, 0.75f}, {0, 1, 0}},
        {c1, c2, v[1], v[2], {1, 0, 1, 1, 0.75f, 0.75f, 0.75f, 0.25f}, {1, 0, 0}},
        {c0, c1, v[2], v[3], {0, 0, 1, 0, 0.75f, 0.25f, 0.25f, 0.25f}, {0, -1, 0}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ac_surface *wall = s[1 + static_cast<size_t>(i)];
        std::vector<ac_svertex *> w = corners(wall);
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[0]->vertex, walls[i].e1);
        EXPECT_EQ(w[1]->vertex, walls[i].e2);
        EXPECT_EQ(w[2]->vertex, walls[i].moved2);
        EXPECT_EQ(w[3]->vertex, walls[i].moved1);
        EXPECT_EQ(uvs(wall), walls[i].uv);
        EXPECT_EQ((floats{wall->normal.x, wall->normal.y, wall->normal.z}), walls[i].normal);
        EXPECT_TRUE(host_surface_is_smooth(wall));
    }

    EXPECT_EQ(object_of_surface(square), nullptr);
    EXPECT_EQ(selection_surfaces(), std::vector<ac_surface *>{cap});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(host_redraw_count(), 1);
    ASSERT_EQ(history_size(), 1);
    EXPECT_EQ(history_label(0), "Extrude");
    EXPECT_EQ(history_type(0), "UndoableSculptyExtrude");
}

TEST_F(extrude_geometry, adjacent_squares_share_their_moved_edge)
{
    ac_object *grid = add_grid(4, 3);
    std::vector<ac_surface *> before = surfaces(grid);
    ac_surface *left = before[5], *right = before[6];
    selection_add(left);
    selection_add(right);
    // Area 2: a move of sqrt(2) / 2 along +z, the float nearest it.
    const float dz = 0.70710677f;
    EXPECT_EQ(move_of({left, right}), dz);

    run_extrude();

    std::vector<ac_vertex *> v = vertices(grid);
    ASSERT_EQ(v.size(), 20u + 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[static_cast<size_t>(i)]->z, dz);
    std::vector<ac_surface *> s = surfaces(grid);
    ASSERT_EQ(s.size(), 10u + 2u + 6u);
    ac_surface *right_cap = s[0], *left_cap = s[1];
    // Both caps stand on the same two moved vertices of the shared edge,
    // each with its own texture coordinates there.
    std::vector<ac_svertex *> l = corners(left_cap), r = corners(right_cap);
    EXPECT_EQ(l[1]->vertex, r[0]->vertex);
    EXPECT_EQ(l[2]->vertex, r[3]->vertex);
    EXPECT_EQ(uvs(left_cap), (floats{0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f}));
    EXPECT_EQ(uvs(right_cap), uvs(left_cap));
    EXPECT_EQ(selection_surfaces(), (std::vector<ac_surface *>{left_cap, right_cap}));
}

TEST_F(extrude_geometry, move_follows_the_area_of_a_triangle)
{
    // The 3-4-5 triangle has area 6, so it moves sqrt(6) / 2.
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    std::vector<ac_vertex *> p = {host_add_vertex(object, 0, 0, 0), host_add_vertex(object, 3, 0, 0),
                                  host_add_vertex(object, 3, 4, 0)};
    ac_surface *triangle = add_surface(object, p, {0, 0, 1, 0, 1, 1});
    object_calc_normals_force(object);
    host_add_child(host_scene_root(), object);
    selection_add(triangle);
    EXPECT_EQ(surface_area(triangle), 6.0f);

    run_extrude();

    const float dz = static_cast<float>(std::sqrt(6.0f)) * 0.5f;
    std::vector<ac_vertex *> v = vertices(object);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(position(v[0]), (floats{3, 4, dz}));
    EXPECT_EQ(surfaces(object).size(), 4u);
}

TEST_F(extrude_geometry, surfaces_in_two_objects)
{
    ac_object *a = add_grid(3, 3, 2);
    ac_object *b = add_grid(3, 3, 2, 10);
    // A stale normal on an unselected surface shows each object's normals
    // were recalculated.
    surfaces(a)[0]->normal = ac_point3{9, 9, 9};
    surfaces(b)[0]->normal = ac_point3{9, 9, 9};
    selection_add(surfaces(a)[4]);
    selection_add(surfaces(b)[4]);
    // Area 8 in all: both move by sqrt(8) / 2, each within its own object.
    const float dz = 1.41421354f;
    EXPECT_EQ(move_of({surfaces(a)[4], surfaces(b)[4]}), dz);

    run_extrude();

    for (ac_object *o : {a, b}) {
        std::vector<ac_vertex *> v = vertices(o);
        ASSERT_EQ(v.size(), 20u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[static_cast<size_t>(i)]->z, dz);
            EXPECT_EQ(host_vertex_object(v[static_cast<size_t>(i)]), o);
        }
        std::vector<ac_surface *> s = surfaces(o);
        ASSERT_EQ(s.size(), 13u);
        for (ac_svertex *c : corners(s[0]))
            EXPECT_EQ(host_vertex_object(c->vertex), o);
        EXPECT_EQ(s.back()->normal.z, 1.0f);
    }
}

// A vertex already standing where a selected corner moves to is that
// corner's offset vertex: no copy is made beside it, the walls on both of
// the corner's edges and the cap stand on it, and undo, which takes out
// only what the run added, leaves it in place.
struct waiting_case {
    const char *name;
    int columns, rows;
    float side;
    std::vector<int> selected;  // surface indices in the grid
    int corner;                 // of the first selected surface
    floats at;                  // where that corner moves to
};
void PrintTo(const waiting_case &c, std::ostream *os)
{
    *os << c.name;
}

class offset_point_on_an_existing_vertex : public extrude_fixture,
                                           public ::testing::WithParamInterface<waiting_case> {};

TEST_P(offset_point_on_an_existing_vertex, reuses_it)
{
    const waiting_case &c = GetParam();
    ac_object *grid = add_grid(c.columns, c.rows, c.side);
    std::vector<ac_surface *> before = surfaces(grid);
    for (int k : c.selected)
        selection_add(before[static_cast<size_t>(k)]);
    ac_vertex *source = corners(before[static_cast<size_t>(c.selected[0])])[static_cast<size_t>(c.corner)]
                            ->vertex;
    ac_vertex *waiting = host_add_vertex(grid, c.at[0], c.at[1], c.at[2]);
    const size_t had = vertices(grid).size();
    const size_t outline = 2 * c.selected.size() + 2;  // corners of a row of squares

    run_extrude();

    std::vector<ac_vertex *> v = vertices(grid);
    ASSERT_EQ(v.size(), had + outline - 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), waiting), 1);
    for (size_t i = 0; i + 1 < outline; ++i)
        EXPECT_NE(position(v[i]), c.at) << "a second vertex at the waiting one's point";

    std::vector<ac_surface *> s = surfaces(grid);
    const size_t caps = c.selected.size();
    // The first selected surface's cap is the last cap made, so it stands
    // just before the walls; its corners keep the surface's order.
    EXPECT_EQ(corners(s[caps - 1])[static_cast<size_t>(c.corner)]->vertex, waiting);
    // The two walls on the corner's edges: one runs into it, one out of it.
    int into = 0, out_of = 0;
    for (size_t i = caps; i < caps + outline; ++i) {
        std::vector<ac_svertex *> w = corners(s[i]);
        if (w[1]->vertex == source && w[2]->vertex == waiting)
            ++into;
        if (w[0]->vertex == source && w[3]->vertex == waiting)
            ++out_of;
    }
    EXPECT_EQ(into, 1);
    EXPECT_EQ(out_of, 1);

    ASSERT_TRUE(history_undo());
    EXPECT_EQ(vertices(grid).size(), had);
    EXPECT_EQ(vertices(grid).back(), waiting);
}

INSTANTIATE_TEST_SUITE_P(extrude_geometry, offset_point_on_an_existing_vertex,
                         ::testing::Values(
                             // Area 4: the lower left corner (2, 2) moves to z = 1 exactly.
                             waiting_case{"square_of_side_2", 3, 3, 2, {4}, 0, {2, 2, 1}},
                             // Area 2: the shared edge's top end (2, 2) moves by 0.70710677.
                             waiting_case{"two_unit_squares", 4, 3, 1, {5, 6}, 2, {2, 2, 0.70710677f}}),
                         [](const ::testing::TestParamInfo<waiting_case> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(extrude_geometry, a_second_run_extrudes_the_caps)
{
    ac_object *grid = add_grid(3, 3, 2);
    selection_add(surfaces(grid)[4]);

    run_extrude();
    run_extrude();

    // The cap has the square's area, 4, so it moves by 1 again.
    std::vector<ac_vertex *> v = vertices(grid);
    ASSERT_EQ(v.size(), 16u + 8u);
    EXPECT_EQ(position(v[0]), (floats{2, 4, 2}));
    std::vector<ac_surface *> s = surfaces(grid);
    ASSERT_EQ(s.size(), 8u + 4u + 5u);
    EXPECT_EQ(uvs(s[0]), (floats{0.375f, 0.375f, 0.625f, 0.375f, 0.625f, 0.625f, 0.375f, 0.625f}));
    EXPECT_EQ(selection_surfaces(), std::vector<ac_surface *>{s[0]});
    EXPECT_EQ(history_size(), 2);
}

// Selections with no outline: nothing at all, and every face of a closed
// box.  The scene, the selection and the screen stay as they were.
TEST_F(extrude_geometry, selection_without_external_edges_changes_nothing)
{
    for (bool whole_box : {false, true}) {
        SCOPED_TRACE(whole_box);
        host_scene_set(nullptr);
        messages.clear();
        host_reset_redraw_count();
        ac_object *box = host_new_object(AC_OBJECT_MESH);
        std::vector<ac_vertex *> p;
        for (int i = 0; i < 8; ++i) {
            p.push_back(host_add_vertex(box, i & 1, (i >> 1) & 1, (i >> 2) & 1));
        }
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto &f : faces)
            add_surface(box, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, {0, 0, 1, 0, 1, 1, 0, 1});
        object_calc_normals_force(box);
        host_add_child(host_scene_root(), box);
        if (whole_box)
            for (ac_surface *s : surfaces(box))
                selection_add(s);
        std::vector<ac_surface *> selected = selection_surfaces();
        const std::string before = saved();

        run_extrude();

        EXPECT_EQ(messages, std::vector<std::string>{"Must select one or more surfaces to extrude."});
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(selection_surfaces(), selected);
        EXPECT_EQ(host_redraw_count(), 0);
        ASSERT_EQ(history_size(), 1);
        EXPECT_EQ(history_label(0), "Extrude");
        EXPECT_EQ(history_type(0), "UndoableSculptyExtrude");
    }
}

TEST_F(extrude_geometry, opposite_normals_change_nothing)
{
    // The top and bottom of a slab: their normals sum to zero, and there is
    // no direction to move them in.
    ac_object *slab = add_grid(1, 1);
    std::vector<ac_vertex *> p = vertices(slab);
    std::vector<ac_vertex *> q;
    for (ac_vertex *v : p) {
        q.push_back(host_add_vertex(slab, v->x, v->y, 1));
    }
    ac_surface *top = add_surface(slab, {q[0], q[1], q[3], q[2]}, {0, 0, 1, 0, 1, 1, 0, 1});
    ac_surface *bottom = surfaces(slab)[0];
    object_calc_normals_force(slab);
    // Facing -z it is the bottom of the slab.
    ac_surface *flipped = add_surface(slab, {p[0], p[2], p[3], p[1]}, {0, 0, 0, 1, 1, 1, 1, 0});
    object_remove_surface(slab, bottom);
    host_delete_surface(bottom);
    object_calc_normals_force(slab);
    selection_add(top);
    selection_add(flipped);
    const std::string before = saved();

    run_extrude();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("opposite"), std::string::npos) << messages[0];
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(selection_surfaces(), (std::vector<ac_surface *>{top, flipped}));
    EXPECT_EQ(host_redraw_count(), 0);

    // Nothing was recorded: undoing and redoing the entry after the
    // selection has changed brings back no earlier selection.
    clear_selection();
    selection_add(top);
    ASSERT_TRUE(history_undo());
    ASSERT_TRUE(history_redo());
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(selection_surfaces(), std::vector<ac_surface *>{top});
}

}  // namespace
