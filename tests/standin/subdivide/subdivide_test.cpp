// The subdivided form: counts, smoothing, the texture grid, the cache and
// input the refinement cannot take.
#include "standin/scene/scene.h"
#include "standin/standin.h"
#include "standin/geometry/subdivide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct uv {
    float u, v;
};

// A mesh object built corner by corner; deleted with everything it owns.
struct mesh {
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    std::vector<ac_vertex *> v;

    ~mesh() { host_delete_model(object); }
    void vertex(float x, float y, float z)
    {
        v.push_back(host_add_vertex(object, x, y, z));
    }
    ac_surface *face(const std::vector<int> &corners, const std::vector<uv> &uvs = {}, unsigned flags = 0)
    {
        ac_surface *s = new_surface();
        for (size_t i = 0; i < corners.size(); ++i)
            surface_add_vertex(s, v[corners[i]], uvs.empty() ? 0 : uvs[i].u, uvs.empty() ? 0 : uvs[i].v);
        host_of(s)->flags = flags;
        scene_calc_surface_normal(s);
        host_add_surface(object, s);
        return s;
    }
};

// The cube from -1 to 1, its six quads turning outwards, each with the
// whole texture square.
void make_cube(mesh &m)
{
    for (int i = 0; i < 8; ++i)
        m.vertex(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const std::vector<uv> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        m.face({q[0], q[1], q[2], q[3]}, square);
}

// A flat n by n grid of unit quads in z = 0 whose texture coordinates are
// the positions divided by n: the layout of a sculpty.
void make_grid(mesh &m, int n)
{
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            m.vertex(float(x), float(y), 0);
    auto at = [n](int x, int y) { return y * (n + 1) + x; };
    const float s = 1.0f / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            m.face({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)},
                   {{x * s, y * s}, {(x + 1) * s, y * s}, {(x + 1) * s, (y + 1) * s}, {x * s, (y + 1) * s}});
}

// A unit sphere laid out as a sculpty: `around` by `rows` quads, u going
// around and v from the pole at y = -1 to the one at y = 1.  The seam's two
// columns share their vertices, and each pole quad stands on its pole twice
// in a row, at the two u of its cell.  Face k has colour k and the texture
// cell (k % around, k / around).
void make_sculpty_sphere(mesh &m, int around, int rows)
{
    const double pi = std::acos(-1.0);
    m.vertex(0, -1, 0);
    for (int r = 1; r < rows; ++r)
        for (int s = 0; s < around; ++s) {
            const double lat = pi * r / rows, lon = 2 * pi * s / around;
            m.vertex(float(std::sin(lat) * std::cos(lon)), float(-std::cos(lat)),
                     float(std::sin(lat) * std::sin(lon)));
        }
    m.vertex(0, 1, 0);
    const int last = int(m.v.size()) - 1;
    auto at = [&](int r, int s) { return r == 0 ? 0 : r == rows ? last : 1 + (r - 1) * around + s % around; };
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < around; ++s) {
            const float u0 = float(s) / around, u1 = float(s + 1) / around;
            const float v0 = float(r) / rows, v1 = float(r + 1) / rows;
            m.face({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)},
                   {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}})
                ->col = r * around + s;
        }
}

// Every corner of every surface stands on a vertex of the form's own list.
void expect_well_formed(ac_object *form)
{
    std::set<ac_vertex *> own;
    for (ac_list *n = ac_object_get_vertexlist(form); n; n = n->next)
        own.insert(static_cast<ac_vertex *>(n->item));
    EXPECT_EQ(int(own.size()), ac_object_get_num_vertices(form));
    for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next) {
        ac_surface *s = static_cast<ac_surface *>(n->item);
        ASSERT_GE(list_count(s->vertices), 3);
        EXPECT_EQ(s->num_vertices, list_count(s->vertices));
        for (ac_list *c = s->vertices; c; c = c->next)
            EXPECT_EQ(own.count(static_cast<ac_svertex *>(c->item)->vertex), 1u);
    }
}

struct count_case {
    int levels, faces, vertices;
};

TEST(subdivision, cube_counts_per_level)
{
    const count_case cases[] = {{1, 24, 26}, {2, 96, 98}, {3, 384, 386}};
    for (const count_case &c : cases) {
        mesh m;
        make_cube(m);
        m.object->subdiv = c.levels;
        ASSERT_TRUE(ac_object_is_subdivided(m.object));
        ac_object *form = ac_object_get_subdivision(m.object);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), c.faces) << c.levels << " levels";
        EXPECT_EQ(ac_object_get_num_vertices(form), c.vertices) << c.levels << " levels";
        for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next)
            EXPECT_EQ(list_count(static_cast<ac_surface *>(n->item)->vertices), 4);
        expect_well_formed(form);
        // The original is only read.
        EXPECT_EQ(ac_object_get_num_vertices(m.object), 8);
        EXPECT_EQ(list_count(ac_object_get_surfacelist(m.object)), 6);
    }
}

// One Catmull-Clark step on the cube: a face point is its face's average,
// (1, 0, 0); an edge point averages the edge's midpoint with its two face
// points, (3/4, 3/4, 0); a corner, where three faces meet, moves to
// (Q + 2R) / 3 = (5/9, 5/9, 5/9).
TEST(subdivision, smooths_the_cube_by_catmull_clark_rules)
{
    mesh m;
    make_cube(m);
    m.object->subdiv = 1;
    ac_object *form = ac_object_get_subdivision(m.object);
    int corners = 0, edge_points = 0, face_points = 0;
    for (ac_list *n = ac_object_get_vertexlist(form); n; n = n->next) {
        const ac_vertex *p = static_cast<ac_vertex *>(n->item);
        const float ax = std::fabs(p->x), ay = std::fabs(p->y), az = std::fabs(p->z);
        if (std::fabs(ax - 5 / 9.0f) < 1e-6f && std::fabs(ay - 5 / 9.0f) < 1e-6f
            && std::fabs(az - 5 / 9.0f) < 1e-6f)
            ++corners;
        const float big = std::fmax(ax, std::fmax(ay, az)), small = std::fmin(ax, std::fmin(ay, az));
        if (small == 0 && ax + ay + az == 1.5f && big == 0.75f)
            ++edge_points;
        if (ax + ay + az == 1 && (ax == 1 || ay == 1 || az == 1))
            ++face_points;
    }
    EXPECT_EQ(corners, 8);
    EXPECT_EQ(edge_points, 12);
    EXPECT_EQ(face_points, 6);
    // Normals are the faces' own, unit length and turning outwards.
    for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next) {
        const ac_surface *s = static_cast<ac_surface *>(n->item);
        const ac_vertex *c = static_cast<ac_svertex *>(s->vertices->item)->vertex;
        const ac_point3 nr = s->normal;
        EXPECT_NEAR(nr.x * nr.x + nr.y * nr.y + nr.z * nr.z, 1, 1e-5);
        EXPECT_GT(nr.x * c->x + nr.y * c->y + nr.z * c->z, 0);
    }
}

// A flat sculpty grid stays flat and regular: boundary edges and corners
// keep their place, positions come out on the half-spaced grid, and each
// refined corner's u, v is the exact average the linear rule gives, so it
// still equals the position divided by the grid size.
TEST(subdivision, flat_grid_keeps_a_regular_texture_grid)
{
    const count_case cases[] = {{1, 16, 25}, {2, 64, 81}};
    for (const count_case &c : cases) {
        mesh m;
        make_grid(m, 2);
        m.object->subdiv = c.levels;
        ac_object *form = ac_object_get_subdivision(m.object);
        EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), c.faces);
        EXPECT_EQ(ac_object_get_num_vertices(form), c.vertices);
        const float step = 1.0f / (1 << c.levels);  // in grid units
        for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next) {
            for (ac_list *k = static_cast<ac_surface *>(n->item)->vertices; k; k = k->next) {
                const ac_svertex *corner = static_cast<ac_svertex *>(k->item);
                const ac_vertex *p = corner->vertex;
                EXPECT_EQ(p->z, 0);
                EXPECT_NEAR(p->x / step, std::round(p->x / step), 1e-5);
                EXPECT_NEAR(p->y / step, std::round(p->y / step), 1e-5);
                // Averages of multiples of 1/2 by 1/2, 1/4: exact in floats.
                const float cells = 2.0f / step;
                EXPECT_EQ(corner->u * cells, std::round(corner->u * cells));
                EXPECT_EQ(corner->v * cells, std::round(corner->v * cells));
                EXPECT_NEAR(corner->u, p->x / 2, 1e-6);
                EXPECT_NEAR(corner->v, p->y / 2, 1e-6);
            }
        }
    }
}

// A sculpty's pole quads stand on their pole twice, at two texture
// coordinates.  Subdivided, every refined face stays inside the texture cell
// of the quad it came from, none is turned over, and together they fill the
// cell; the pole rows of the texture still stand on the poles, which stay in
// place; everything else is smoothed, inside the sphere.
TEST(subdivision, sculpty_pole_quads_keep_their_whole_texture_cell)
{
    const int around = 8, rows = 6;
    for (int levels : {1, 2}) {
        mesh m;
        make_sculpty_sphere(m, around, rows);
        m.object->subdiv = levels;
        ac_object *form = ac_object_get_subdivision(m.object);
        expect_well_formed(form);
        EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), around * rows << 2 * levels);
        std::vector<double> cell_area(around * rows, 0);
        float smallest_radius = 1;
        for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next) {
            const ac_surface *s = static_cast<ac_surface *>(n->item);
            ASSERT_GE(s->col, 0);
            ASSERT_LT(s->col, around * rows);
            const double u_lo = double(s->col % around) / around, v_lo = double(s->col / around) / rows;
            std::vector<uv> corners;
            for (ac_list *k = s->vertices; k; k = k->next) {
                const ac_svertex *c = static_cast<ac_svertex *>(k->item);
                const ac_vertex *p = c->vertex;
                EXPECT_GE(c->u, u_lo - 1e-6);
                EXPECT_LE(c->u, u_lo + 1.0 / around + 1e-6);
                EXPECT_GE(c->v, v_lo - 1e-6);
                EXPECT_LE(c->v, v_lo + 1.0 / rows + 1e-6);
                if (c->v < 1e-6 || c->v > 1 - 1e-6) {
                    EXPECT_NEAR(p->x, 0, 1e-6);
                    EXPECT_NEAR(p->y, c->v < 0.5 ? -1 : 1, 1e-6);
                    EXPECT_NEAR(p->z, 0, 1e-6);
                }
                const float radius = std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
                EXPECT_LE(radius, 1 + 1e-6);
                smallest_radius = std::fmin(smallest_radius, radius);
                corners.push_back({c->u, c->v});
            }
            double area = 0;  // the shoelace formula; the cells turn counter-clockwise
            for (size_t k = 0; k < corners.size(); ++k) {
                const uv &a = corners[k], &b = corners[(k + 1) % corners.size()];
                area += (double(a.u) * b.v - double(b.u) * a.v) / 2;
            }
            EXPECT_GE(area, -1e-12);
            cell_area[s->col] += area;
        }
        for (int cell = 0; cell < around * rows; ++cell)
            EXPECT_NEAR(cell_area[cell], 1.0 / (around * rows), 1e-7)
                << "cell " << cell << ", " << levels << " levels";
        EXPECT_LT(smallest_radius, 0.99);
    }
}

// Lines and surfaces of fewer than three corners are left out; the rest
// keep their colour and their smooth and two-sided flags.
TEST(subdivision, takes_only_polygons_and_keeps_their_properties)
{
    mesh m;
    make_cube(m);
    m.face({0, 7}, {}, 2);     // a line
    m.face({1, 6, 2}, {}, 1);  // a closed line
    m.face({3, 4});            // two corners
    ac_surface *first = static_cast<ac_surface *>(ac_object_get_surfacelist(m.object)->item);
    first->col = 5;
    host_of(first)->flags = SURFACE_SMOOTH | SURFACE_TWO_SIDED;
    m.object->subdiv = 1;
    ac_object *form = ac_object_get_subdivision(m.object);
    EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), 24);
    EXPECT_EQ(ac_object_get_num_vertices(form), 26);
    int coloured = 0;
    for (ac_list *n = ac_object_get_surfacelist(form); n; n = n->next) {
        const ac_surface *s = static_cast<ac_surface *>(n->item);
        const unsigned flags = host_of(const_cast<ac_surface *>(s))->flags;
        if (s->col == 5) {
            ++coloured;
            EXPECT_EQ(flags, unsigned(SURFACE_SMOOTH | SURFACE_TWO_SIDED));
        } else {
            EXPECT_EQ(flags, 0u);
        }
    }
    EXPECT_EQ(coloured, 4);
}

TEST(subdivision, is_only_there_for_levels_and_polygons)
{
    mesh m;
    m.object->subdiv = 2;
    EXPECT_FALSE(ac_object_is_subdivided(m.object));  // nothing to subdivide
    for (int i = 0; i < 3; ++i)
        m.vertex(float(i), float(i * i), 0);
    m.face({0, 1, 2}, {}, 2);
    EXPECT_FALSE(ac_object_is_subdivided(m.object));  // only a line
    m.face({0, 1, 2});
    EXPECT_TRUE(ac_object_is_subdivided(m.object));
    m.object->subdiv = 0;
    EXPECT_FALSE(ac_object_is_subdivided(m.object));
    EXPECT_FALSE(ac_object_is_subdivided(nullptr));
    EXPECT_EQ(ac_object_get_subdivision(nullptr), nullptr);
}

TEST(subdivision, is_kept_until_the_object_changes)
{
    mesh m;
    make_cube(m);
    m.object->subdiv = 1;
    ac_object *form = ac_object_get_subdivision(m.object);
    EXPECT_EQ(ac_object_get_subdivision(m.object), form);

    // Move the whole cube up by 10 and say so.
    for (ac_vertex *v : m.v)
        v->z += 10;
    scene_object_changed(m.object);
    EXPECT_EQ(m.object->subdivision, nullptr);
    form = ac_object_get_subdivision(m.object);
    for (ac_list *n = ac_object_get_vertexlist(form); n; n = n->next)
        EXPECT_GT(static_cast<ac_vertex *>(n->item)->z, 8);
}

// A model file may ask for any number of levels: the faces stay within the
// budget, with as many levels as fit.
TEST(subdivision, levels_stop_at_the_face_budget)
{
    mesh m;
    make_cube(m);
    m.object->subdiv = 40;
    ac_object *form = ac_object_get_subdivision(m.object);
    int faces = 24;
    while (faces * 4 <= SUBDIVISION_FACE_BUDGET)
        faces *= 4;
    EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), faces);
}

// The budget is the scene's: many objects that each ask for many levels
// share it, every object gets the same levels whichever is asked for first,
// and only the form last asked for is kept, so a walk over them all never
// holds more than one.
TEST(subdivision, objects_of_one_scene_share_the_budget_and_one_form_is_kept)
{
    ac_object *world = host_new_object(AC_OBJECT_WORLD);
    std::vector<mesh *> cubes;
    for (int k = 0; k < 40; ++k) {
        cubes.push_back(new mesh);
        make_cube(*cubes.back());
        cubes.back()->object->subdiv = 99;
        host_add_child(world, cubes.back()->object);
    }
    auto faces_of = [](ac_object *object) {
        return list_count(ac_object_get_surfacelist(ac_object_get_subdivision(object)));
    };

    // 40 cubes of 24 first-level faces: 40 x 24 x 4^(L-1) within 2^18 gives L = 5.
    std::vector<int> forward, backward(cubes.size());
    long total = 0;
    for (mesh *m : cubes) {
        forward.push_back(faces_of(m->object));
        total += forward.back();
        for (mesh *other : cubes)
            if (other != m)
                EXPECT_EQ(other->object->subdivision, nullptr);
    }
    EXPECT_EQ(forward[0], 24 * 256);
    EXPECT_LE(total, SUBDIVISION_FACE_BUDGET);
    for (size_t k = cubes.size(); k-- > 0;)
        backward[k] = faces_of(cubes[k]->object);
    EXPECT_EQ(forward, backward);

    // The kept form's object deleted: nothing dangles (the sanitizer sees).
    ac_object *last = cubes[0]->object;
    ac_object_get_subdivision(last);
    for (mesh *m : cubes) {
        m->object = nullptr;
        delete m;
    }
    host_delete_model(world);
    mesh alone;
    make_cube(alone);
    alone.object->subdiv = 1;
    EXPECT_EQ(faces_of(alone.object), 24);
}

// Fewer levels than an object asks for are told, once for each object and
// what it asks, however often its form is made again; an object within the
// budget is not told of.
TEST(subdivision, a_shortfall_in_levels_is_told_once_for_each_object)
{
    std::vector<std::string> notices;
    host_set_message_sink([&](host_message_kind, const std::string &text) { notices.push_back(text); });
    ac_object *world = host_new_object(AC_OBJECT_WORLD);
    std::vector<mesh *> cubes;
    for (int k = 0; k < 3; ++k) {
        cubes.push_back(new mesh);
        make_cube(*cubes.back());
        cubes.back()->object->subdiv = 99;
        host_add_child(world, cubes.back()->object);
    }
    cubes[0]->object->name = "first\x1b";
    cubes[0]->object->has_name = true;
    for (int walk = 0; walk < 2; ++walk)
        for (mesh *m : cubes)
            ac_object_get_subdivision(m->object);
    // 3 cubes of 24 first-level faces: 72 x 4^(L-1) within 2^18 gives L = 6.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], "subdivision of \"first\\e\" held to 6 levels of the 99 asked: a scene's "
                          "subdivided forms make at most 262,144 faces");
    EXPECT_EQ(notices[1], "subdivision of an unnamed object held to 6 levels of the 99 asked: a scene's "
                          "subdivided forms make at most 262,144 faces");

    // Asked for other levels, the object is told again; within the budget, not at all.
    host_object_set_subdivision(cubes[1]->object, 50);
    ac_object_get_subdivision(cubes[1]->object);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_NE(notices[3].find("held to 6 levels of the 50 asked"), std::string::npos) << notices[3];
    for (mesh *m : cubes)
        host_object_set_subdivision(m->object, 2);
    for (mesh *m : cubes)
        ac_object_get_subdivision(m->object);
    EXPECT_EQ(notices.size(), 4u);

    host_set_message_sink(nullptr);
    for (mesh *m : cubes) {
        m->object = nullptr;
        delete m;
    }
    host_delete_model(world);
}

// A level asked for is always made, even where the scene's first level
// alone passes the budget: each object gets that one level (its own four
// faces a quad, bounded by the model), and the scene is told once, however
// many of its objects are drawn, with no shortfall notice for each.
TEST(subdivision, a_first_level_past_the_budget_is_made_and_told_once)
{
    std::vector<std::string> notices;
    host_set_message_sink([&](host_message_kind, const std::string &text) { notices.push_back(text); });
    ac_object *world = host_new_object(AC_OBJECT_WORLD);
    // 24 first-level faces a cube: 10,923 of them make 262,152 at one level.
    const int count = SUBDIVISION_FACE_BUDGET / 24 + 1;
    std::vector<mesh *> cubes;
    for (int k = 0; k < count; ++k) {
        cubes.push_back(new mesh);
        make_cube(*cubes.back());
        cubes.back()->object->subdiv = k < 2 ? 3 : 1;
        host_add_child(world, cubes.back()->object);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(list_count(ac_object_get_surfacelist(ac_object_get_subdivision(cubes[k]->object))), 24);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "subdivision held to 1 level: at one level the scene's subdivided forms make "
                          "262,152 faces, more than the 262,144 they are held to, but a level asked for is "
                          "always made");

    // One cube fewer asking: the scene is within the budget at one level,
    // and the two asking for three levels are told they are held to one.
    host_object_set_subdivision(cubes.back()->object, 0);
    ac_object_get_subdivision(cubes[0]->object);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find("held to 1 level of the 3 asked"), std::string::npos) << notices[1];

    host_set_message_sink(nullptr);
    for (mesh *m : cubes) {
        m->object = nullptr;
        delete m;
    }
    host_delete_model(world);
}

// Topology the refinement cannot take, or takes only oddly, never crashes:
// edges shared by three faces, faces that visit a vertex twice, faces
// squeezed to a point or a line, and random soups of faces.  What comes back
// is a well-formed object.
TEST(subdivision, survives_input_it_cannot_refine)
{
    {
        mesh m;  // three quads on one edge, and a bow-tie through vertex 0
        for (int i = 0; i < 8; ++i)
            m.vertex(float(i % 3), float(i / 3), float(i % 2));
        m.face({0, 1, 2, 3});
        m.face({1, 0, 4, 5});
        m.face({0, 1, 6, 7});
        m.face({0, 2, 4, 0, 5, 7});
        m.face({3, 3, 3});     // all one vertex
        m.face({2, 5, 2, 5});  // back and forth on one edge
        m.object->subdiv = 2;
        ac_object *form = ac_object_get_subdivision(m.object);
        ASSERT_NE(form, nullptr);
        expect_well_formed(form);
        EXPECT_GT(list_count(ac_object_get_surfacelist(form)), 0);
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        mesh m;
        const int nv = 3 + round % 9;
        std::uniform_int_distribution<int> vertex(0, nv - 1), size(1, 6);
        std::uniform_real_distribution<float> coord(-1, 1);
        for (int i = 0; i < nv; ++i)
            m.vertex(coord(rng), coord(rng), round % 4 ? coord(rng) : 0.0f);
        for (int f = 0; f < 1 + round % 7; ++f) {
            std::vector<int> corners(size(rng));
            for (int &c : corners)
                c = vertex(rng);
            m.face(corners, {}, round % 5 == 0 ? 1 : 0);
        }
        m.object->subdiv = 1 + round % 2;
        ac_object *form = ac_object_get_subdivision(m.object);
        ASSERT_NE(form, nullptr);
        expect_well_formed(form);
    }
}

// The levels a model file gives are the levels made.
TEST(subdivision, follows_the_levels_of_a_model_file)
{
    const std::string path = ::testing::TempDir() + "subdivided_square.ac";
    {
        std::ofstream f(path);
        f << "AC3Db\n"
             "MATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n"
             "OBJECT world\nkids 1\nOBJECT poly\nname \"square\"\nsubdiv 2\nnumvert 4\n"
             "0 0 0\n1 0 0\n1 1 0\n0 1 0\nnumsurf 1\nSURF 0x20\nmat 0\nrefs 4\n"
             "0 0 0\n1 1 0\n2 1 1\n3 0 1\nkids 0\n";
    }
    std::string error;
    ac_object *root = read_ac_file(path, &error);
    ASSERT_NE(root, nullptr) << error;
    ac_object *square = static_cast<ac_object *>(ac_object_get_childrenlist(root)->item);
    ASSERT_TRUE(ac_object_is_subdivided(square));
    ac_object *form = ac_object_get_subdivision(square);
    EXPECT_EQ(list_count(ac_object_get_surfacelist(form)), 16);
    EXPECT_EQ(ac_object_get_num_vertices(form), 25);
    expect_well_formed(form);
    host_delete_model(root);
}

}  // namespace
