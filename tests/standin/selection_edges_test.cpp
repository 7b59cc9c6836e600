// The selection's outline edges against a count of every selected surface
// for every edge, over the layouts where the walk round a vertex has to
// leave edges to the table: a fan round a vertex of many users, a disc of
// many corners inside a ring of quads, degenerate surfaces.
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using edge = std::pair<ac_vertex *, ac_vertex *>;

std::vector<ac_vertex *> corners_of(ac_surface *s)
{
    std::vector<ac_vertex *> c;
    for (ac_list *n = s->vertices; n; n = n->next)
        c.push_back(static_cast<ac_svertex *>(n->item)->vertex);
    return c;
}

bool has_edge(ac_surface *s, ac_vertex *p, ac_vertex *q)
{
    const std::vector<ac_vertex *> c = corners_of(s);
    for (size_t i = 0; i < c.size(); ++i) {
        ac_vertex *a = c[i], *b = c[(i + 1) % c.size()];
        if ((a == p && b == q) || (a == q && b == p))
            return true;
    }
    return false;
}

// Each edge of each selected surface, in selection order, that no other
// selected surface has.
std::vector<edge> outline_by_counting()
{
    const std::vector<ac_surface *> selected = selection_surfaces();
    std::vector<edge> result;
    for (ac_surface *s : selected) {
        const std::vector<ac_vertex *> c = corners_of(s);
        for (size_t i = 0; i < c.size(); ++i) {
            ac_vertex *p = c[i], *q = c[(i + 1) % c.size()];
            bool shared = false;
            for (ac_surface *other : selected)
                shared = shared || (other != s && has_edge(other, p, q));
            if (!shared)
                result.push_back({p, q});
        }
    }
    return result;
}

std::vector<edge> outline_of_host()
{
    ac_list *edges = ac_selection_get_edges_external();
    std::vector<edge> result;
    for (ac_list *n = edges; n; n = n->next) {
        const ac_edge *e = static_cast<ac_edge *>(n->item);
        result.push_back({e->v1, e->v2});
    }
    ac_edgelist_free(&edges);
    return result;
}

struct outline : ::testing::Test {
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    std::vector<ac_surface *> surfaces;
    std::mt19937 random{3};

    outline() { host_add_child(host_scene_root(), object); }
    ~outline() override { host_scene_set(nullptr); }

    ac_vertex *vertex(float x, float y, ac_object *in = nullptr)
    {
        ac_vertex *v = host_add_vertex(in ? in : object, x, y, 0);
        return v;
    }
    ac_surface *surface(const std::vector<ac_vertex *> &corners, ac_object *in = nullptr)
    {
        ac_surface *s = new_surface();
        for (ac_vertex *v : corners)
            surface_add_vertex(s, v, v->x, v->y);
        host_add_surface(in ? in : object, s);
        surfaces.push_back(s);
        return s;
    }
    // Random selections of the surfaces, in random orders, each checked.
    void check_random_selections(int rounds)
    {
        for (int r = 0; r < rounds; ++r) {
            clear_selection();
            std::vector<ac_surface *> order = surfaces;
            std::shuffle(order.begin(), order.end(), random);
            for (ac_surface *s : order)
                if (random() % 3 != 0)
                    selection_add(s);
            ASSERT_EQ(outline_of_host(), outline_by_counting()) << "round " << r;
        }
    }
};

}  // namespace

TEST_F(outline, grid_selections)
{
    const int side = 12;
    std::vector<ac_vertex *> v;
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i)
            v.push_back(vertex(float(i), float(j)));
    auto at = [&](int i, int j) { return v[size_t(j * (side + 1) + i)]; };
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            surface({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});

    // One square: its four edges in its own order.
    selection_add(surfaces[0]);
    EXPECT_EQ(outline_of_host(),
              (std::vector<edge>{
                  {at(0, 0), at(1, 0)}, {at(1, 0), at(1, 1)}, {at(1, 1), at(0, 1)}, {at(0, 1), at(0, 0)}}));
    check_random_selections(40);
}

TEST_F(outline, fan_round_a_vertex_of_many_users)
{
    ac_vertex *hub = vertex(0, 0);
    std::vector<ac_vertex *> rim;
    for (int i = 0; i < 100; ++i)
        rim.push_back(vertex(float(i), 1));
    for (int i = 0; i < 100; ++i)
        surface({hub, rim[size_t(i)], rim[size_t((i + 1) % 100)]});
    // A book of fins on one spoke, both ways round, so that both of its
    // vertices have many users.
    for (int i = 0; i < 40; ++i)
        surface(i % 2 ? std::vector<ac_vertex *>{hub, rim[0], vertex(0, float(2 + i))}
                      : std::vector<ac_vertex *>{rim[0], hub, vertex(0, float(2 + i))});
    check_random_selections(20);
}

TEST_F(outline, disc_of_many_corners_in_a_ring_of_quads)
{
    const int n = 40;
    std::vector<ac_vertex *> inner, outer;
    for (int i = 0; i < n; ++i) {
        inner.push_back(vertex(float(i), 0));
        outer.push_back(vertex(float(i), 1));
    }
    surface(inner);
    for (int i = 0; i < n; ++i)
        surface({inner[size_t((i + 1) % n)], inner[size_t(i)], outer[size_t(i)], outer[size_t((i + 1) % n)]});
    check_random_selections(20);
}

TEST_F(outline, degenerate_surfaces_and_surfaces_outside_the_object)
{
    ac_vertex *a = vertex(0, 0), *b = vertex(1, 0), *c = vertex(1, 1), *d = vertex(0, 1);
    surface({a, b, c, c});  // a corner twice: the edge c-c
    surface({a, b, a, b});  // the edge a-b twice in one surface
    surface({b, a, d});
    surface({a, b});  // a line of two corners
    ac_object *second = host_new_object(AC_OBJECT_MESH);
    host_add_child(host_scene_root(), second);
    ac_vertex *e = vertex(0, 0, second), *f = vertex(1, 0, second), *g = vertex(1, 1, second);
    surface({e, f, g}, second);
    surface({g, f, vertex(2, 1, second)}, second);
    check_random_selections(30);

    // A selected surface taken out of its object is no longer selected
    // for the outline, and its neighbours' shared edges come back.
    clear_selection();
    for (ac_surface *s : surfaces)
        selection_add(s);
    ac_surface *gone = surfaces.back();
    object_remove_surface(second, gone);
    EXPECT_EQ(outline_of_host(), outline_by_counting());
    host_delete_surface(gone);
}
