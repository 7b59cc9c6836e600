// Cutting surfaces into triangles: coverage, corners carried, lists freed.
#include "standin/standin.h"
#include "standin/geometry/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct corner_spec {
    float x, y, z;
};

// One object holding one surface through the given points; corner i gets
// the texture coordinate (i / 16, 1 - i / 32) so that each corner's own
// u, v can be recognised in the triangles.
struct polygon_fixture {
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    ac_surface *surface = nullptr;
    // Kept in corner order, so a position in this vector is the corner number that index_of, u_of
    // and v_of work with.
    std::vector<ac_vertex *> vertices;

    // Each point gets a vertex of its own, even where two points coincide, so a repeated corner
    // still has a separate identity. The surface is given all its corners before it joins the
    // object.
    explicit polygon_fixture(const std::vector<corner_spec> &points)
    {
        surface = new_surface();
        for (size_t i = 0; i < points.size(); ++i) {
            ac_vertex *v = host_add_vertex(object, points[i].x, points[i].y, points[i].z);
            vertices.push_back(v);
            surface_add_vertex(surface, v, u_of(i), v_of(i));
        }
        host_add_surface(object, surface);
    }
    ~polygon_fixture() { host_delete_model(object); }

    // Sixteenths and thirty-seconds are exact in a float at these sizes, so the tests may compare
    // with EXPECT_EQ. Corner 3 carries (0.1875, 0.90625).
    static float u_of(size_t i) { return i / 16.0f; }
    static float v_of(size_t i) { return 1 - i / 32.0f; }
    // Compares pointers, not positions: two corners at one place stay distinct, and a copied
    // vertex gives -1 even if it stands on the right spot.
    int index_of(const ac_vertex *v) const
    {
        for (size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i] == v)
                return static_cast<int>(i);
        return -1;
    }
};

struct vec3 {
    double x, y, z;
};
vec3 sub(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The result's length is twice the area of the triangle the two edges span, and its direction
// tells which way that triangle turns.
vec3 cross(vec3 a, vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
vec3 pos(const ac_svertex *c)
{
    return {c->vertex->x, c->vertex->y, c->vertex->z};
}

// Whether (x, y) lies inside the polygon's outline in the xy plane, or on it.
bool inside_xy(const std::vector<corner_spec> &poly, double x, double y)
{
    // Two passes: the first settles points on the outline, where the crossing count below could
    // fall either way through rounding; the second counts crossings for the rest.
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {  // on an edge counts as inside
        const double ax = poly[i].x, ay = poly[i].y;
        const double bx = poly[(i + 1) % n].x, by = poly[(i + 1) % n].y;
        // c is twice the signed area of the triangle made by the edge and the point, so it is near
        // zero on the edge's whole line. The bounding box then keeps just the stretch between the
        // two ends.
        const double c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (std::fabs(c) < 1e-9 && x >= std::fmin(ax, bx) - 1e-9 && x <= std::fmax(ax, bx) + 1e-9
            && y >= std::fmin(ay, by) - 1e-9 && y <= std::fmax(ay, by) + 1e-9)
            return true;
    }
    bool in = false;
    // j trails i by one corner and starts at the last, so the closing edge is counted too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = poly[i].x, ay = poly[i].y, bx = poly[j].x, by = poly[j].y;
        // Counts the edges crossed by a ray towards larger x. One end must lie above y and the
        // other not, which skips level edges, so by - ay is never zero, and counts a corner at
        // height y once where the outline passes through it. In the L-shape, (0.5, 1.5) crosses
        // just the edge at x = 1 and is inside; (1.5, 1.5) crosses none.
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
            in = !in;
    }
    return in;
}

struct polygon_case {
    std::string name;
    std::vector<corner_spec> points;
    double area;
    bool flat_in_xy;  // the inside test of each triangle applies
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the struct's raw bytes.
void PrintTo(const polygon_case &c, std::ostream *os)
{
    *os << c.name;
}

class triangulation : public ::testing::TestWithParam<polygon_case> {};

// Each triangle stands on the surface's own corners with their u, v, turns
// the way the surface does, lies inside it, and together they cover its
// whole area.
TEST_P(triangulation, covers_the_polygon_with_its_own_corners)
{
    const polygon_case &c = GetParam();
    polygon_fixture fx(c.points);
    const int n = static_cast<int>(c.points.size());

    ac_list *triangles = surface_get_triangulations(fx.surface);
    ASSERT_EQ(list_count(triangles), n - 2);

    // The surface's own winding, from its corners' Newell normal.
    vec3 normal{0, 0, 0};
    // Summing over all edges lets concave corners cancel out, where the cross product at a single
    // corner might point backwards. For the square of side 2 the sum is (0, 0, 8): twice the area,
    // pointing to +z because the corners run counterclockwise. Corners on one line or at one point
    // give zero.
    for (int i = 0; i < n; ++i) {
        const corner_spec &a = c.points[i], &b = c.points[(i + 1) % n];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }

    double area = 0;
    for (int t = 0; t < n - 2; ++t) {
        ac_surface *tri = static_cast<ac_surface *>(list_get_item(triangles, t));
        ASSERT_EQ(list_count(tri->vertices), 3);
        EXPECT_EQ(tri->num_vertices, 3);
        const ac_svertex *k[3];
        for (int j = 0; j < 3; ++j) {
            k[j] = surface_get_svertex_at(tri, j);
            const int i = fx.index_of(k[j]->vertex);
            ASSERT_GE(i, 0) << "triangle " << t << " corner " << j;
            EXPECT_EQ(k[j]->u, polygon_fixture::u_of(i));
            EXPECT_EQ(k[j]->v, polygon_fixture::v_of(i));
        }
        const vec3 twice = cross(sub(pos(k[1]), pos(k[0])), sub(pos(k[2]), pos(k[0])));
        // Zero must pass, because repeated or collinear corners yield triangles without area; the
        // small margin below it absorbs rounding.
        EXPECT_GE(dot(twice, normal), -1e-9) << "triangle " << t << " turns against the surface";
        // The areas are added unsigned, so a wrong cut shows up as too large a sum. The dart cut
        // along 0-2 would give 8 + 2 = 10 instead of 6.
        area += std::sqrt(dot(twice, twice)) / 2;
        if (c.flat_in_xy) {
            const vec3 a = pos(k[0]), b = pos(k[1]), d = pos(k[2]);
            // The centroid and the three edge midpoints. A diagonal across a notch has both ends
            // on the outline, so its midpoint is what gives it away.
            const double probes[4][2] = {{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3},
                                         {(a.x + b.x) / 2, (a.y + b.y) / 2},
                                         {(b.x + d.x) / 2, (b.y + d.y) / 2},
                                         {(d.x + a.x) / 2, (d.y + a.y) / 2}};
            for (const auto &p : probes)
                EXPECT_TRUE(inside_xy(c.points, p[0], p[1])) << "triangle " << t << " leaves the surface";
        }
    }
    // The margin grows with the area, since the corners are rounded to float: 5e-5 for an area of
    // 4, and still 1e-5 where the expected area is 0.
    EXPECT_NEAR(area, c.area, 1e-5 * (1 + c.area));

    // The list is released while the fixture, and so the vertices its triangles point to, still
    // exists.
    ac_surfacelist_free(&triangles);
    EXPECT_EQ(triangles, nullptr);
}

// An L-shape tilted out of every axis plane: cut in its own plane.
std::vector<corner_spec> tilted_l_shape()
{
    const double pts[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // An orthonormal frame: e1 = (2, 2, 1) / 3, e2 = (-1, 2, -2) / 3.
    std::vector<corner_spec> out;
    // Each point becomes p[0] * e1 + p[1] * e2 + (5, -1, 2); the corner (2, 1) lands on (6, 1, 2).
    // Unit axes at right angles keep lengths and areas, so the expected area stays 3.
    for (const auto &p : pts)
        out.push_back({float((2 * p[0] - p[1]) / 3 + 5), float((2 * p[0] + 2 * p[1]) / 3 - 1),
                       float((p[0] - 2 * p[1]) / 3 + 2)});
    return out;
}

std::vector<corner_spec> regular_polygon(int n, double r)
{
    std::vector<corner_spec> out;
    for (int i = 0; i < n; ++i)
        out.push_back({float(r * std::cos(2 * M_PI * i / n)), float(r * std::sin(2 * M_PI * i / n)), 0});
    return out;
}

// Ignores z and is positive for counterclockwise outlines alone, so a clockwise one would give a
// negative expected area. It works from the corners as rounded to float, which the triangles are
// also measured from.
double shoelace_area(const std::vector<corner_spec> &p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const corner_spec &u = p[i], &w = p[(i + 1) % p.size()];
        a += double(u.x) * w.y - double(w.x) * u.y;
    }
    return a / 2;
}

// A star of `n` points: every other corner turns the wrong way.
std::vector<corner_spec> star(int n)
{
    std::vector<corner_spec> out;
    // Even corners lie at radius 0.4 and odd ones at 1, half a point's angle apart: star(20) has
    // 40 corners and must give 38 triangles.
    for (int i = 0; i < 2 * n; ++i) {
        const double r = i % 2 ? 1 : 0.4, a = M_PI * i / n;
        out.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    return out;
}

std::vector<polygon_case> polygon_cases()
{
    const std::vector<corner_spec> pentagon = regular_polygon(5, 1);
    const std::vector<corner_spec> many = regular_polygon(400, 3);
    const std::vector<corner_spec> star_of_20 = star(20);
    std::vector<corner_spec> l_shape = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    // The same corners in reverse: the area is unchanged, but the surface's normal points to -z
    // and the triangles must turn with it.
    std::vector<corner_spec> l_clockwise(l_shape.rbegin(), l_shape.rend());
    // The areas written as numbers are worked out by hand: the arrow is a 3 by 2 shaft and a head
    // of 4, making 10; the comb is a 5 by 1 back and three teeth of 2, making 11. The inside test
    // is off for shapes out of the xy plane and for those without area.
    return {
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, 3, true},
        {"square_of_side_2", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4, true},
        {"quad_standing_in_xz", {{0, 0, 0}, {0, 0, 3}, {2, 0, 3}, {2, 0, 0}}, 6, false},
        {"concave_quad_dart", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, 6, true},
        {"l_shape", l_shape, 3, true},
        {"l_shape_clockwise", l_clockwise, 3, true},
        {"l_shape_tilted", tilted_l_shape(), 3, false},
        {"arrow", {{0, 1, 0}, {3, 1, 0}, {3, 0, 0}, {5, 2, 0}, {3, 4, 0}, {3, 3, 0}, {0, 3, 0}}, 10, true},
        {"comb",
         {{0, 0, 0},
          {5, 0, 0},
          {5, 3, 0},
          {4, 3, 0},
          {4, 1, 0},
          {3, 1, 0},
          {3, 3, 0},
          {2, 3, 0},
          {2, 1, 0},
          {1, 1, 0},
          {1, 3, 0},
          {0, 3, 0}},
         11,
         true},
        {"pentagon", pentagon, shoelace_area(pentagon), true},
        {"many_sided", many, shoelace_area(many), true},
        {"star", star_of_20, shoelace_area(star_of_20), true},
        {"collinear_corners",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
         4,
         true},
        {"repeated_corner", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4, true},
        {"all_on_one_line", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0, false},
        {"all_at_one_point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0, false},
    };
}

// The case names become part of the test names, so each must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(shapes, triangulation, ::testing::ValuesIn(polygon_cases()),
                         [](const ::testing::TestParamInfo<polygon_case> &i) { return i.param.name; });

// A quad is cut into (0, 1, 2) and (0, 2, 3), the fan the export draws
// quads with, so that both see the same two triangles.
TEST(triangulation_of_quads, follows_the_fan_from_corner_0)
{
    polygon_fixture fx({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    ac_list *triangles = surface_get_triangulations(fx.surface);
    ASSERT_EQ(list_count(triangles), 2);
    // The order within each triangle is checked as well: (1, 2, 0) would fail although it covers
    // the same ground as (0, 1, 2).
    const int expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        ac_surface *tri = static_cast<ac_surface *>(list_get_item(triangles, t));
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(fx.index_of(surface_get_svertex_at(tri, j)->vertex), expected[t][j]);
    }
    ac_surfacelist_free(&triangles);
}

TEST(triangulation_of_short_surfaces, gives_no_list)
{
    // With fewer than three corners count - 2 is zero or less, and the result must be a null
    // pointer rather than an empty list.
    for (int n = 0; n < 3; ++n) {
        std::vector<corner_spec> points;
        for (int i = 0; i < n; ++i)
            points.push_back({float(i), float(i * i), 0});
        polygon_fixture fx(points);
        ac_list *triangles = surface_get_triangulations(fx.surface);
        EXPECT_EQ(triangles, nullptr) << n << " corners";
        ac_surfacelist_free(&triangles);  // freeing the empty list is harmless
        EXPECT_EQ(triangles, nullptr);
    }
    EXPECT_EQ(surface_get_triangulations(nullptr), nullptr);
}

// Whatever the outline (random points crossing themselves, coincident and
// non-finite coordinates), the cut ends with count - 2 triangles of valid
// corners.
TEST(triangulate_polygon, always_ends_with_count_minus_two_triangles)
{
    // The fixed seed repeats the same outlines on each run with the same library, so the round
    // number in a failure message is enough to find the outline again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-1, 1);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 2000; ++round) {
        // Runs through 3 to 16 corners, so the lone triangle, which needs no cut, comes up every
        // 14 rounds.
        const int n = 3 + round % 14;
        std::vector<ac_point3> p(n);
        for (int i = 0; i < n; ++i) {
            switch (pick(rng)) {
                case 0:  // a repeat of the corner before
                    p[i] = p[i > 0 ? i - 1 : 0];
                    break;
                case 1:  // on the line of two earlier corners
                    // Steps on from the last corner by the same distance as between the last two:
                    // x of 0.2 and 0.5 is followed by 0.8. A non-finite coordinate carries over
                    // into the new corner.
                    p[i] = i >= 2 ? ac_point3{2 * p[i - 1].x - p[i - 2].x, 2 * p[i - 1].y - p[i - 2].y,
                                              2 * p[i - 1].z - p[i - 2].z}
                                  : ac_point3{0, 0, 0};
                    break;
                case 2:
                    // Non-finite values appear just in rounds divisible by 97 (NaN in x) or 89
                    // (infinity in z), and round 0 allows both; in other rounds this is an
                    // ordinary flat corner.
                    p[i] = ac_point3{round % 97 == 0 ? NAN : coord(rng), coord(rng),
                                     round % 89 == 0 ? INFINITY : 0.0f};
                    break;
                default:
                    // One round in three also scatters z, so the outline has no common plane.
                    p[i] = ac_point3{coord(rng), coord(rng), round % 3 == 0 ? coord(rng) : 0.0f};
            }
        }
        std::vector<int> tri;
        triangulate_polygon(p.data(), n, tri);
        ASSERT_EQ(tri.size(), size_t(3 * (n - 2))) << "round " << round;
        // Marks corners by index, not position, so each of several coincident corners must turn up
        // in a triangle of its own or a shared one. Area and winding are not checked here, as a
        // self-crossing outline has no plain inside to compare with.
        std::vector<int> used(n, 0);
        for (int k : tri) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, n);
            used[k] = 1;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(used[i]) << "round " << round << ": corner " << i << " is in no triangle";
    }
}

}  // namespace
