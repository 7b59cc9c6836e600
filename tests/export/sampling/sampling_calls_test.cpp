// How an object is drawn, seen from inside the process: the sampling code
// runs against the stand-in host, and a recording draw_triangle_at (the
// rasterizer's entry for the exporter's own calls) stands in for it, so each triangle's corner records, the passes and the
// progress positions can be checked one by one.
#include "export/position_map.h"
#include "export/rasterizer.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Where the recording goes. It is set only while sample() runs; at other times it is null and
// calls are not recorded.
std::vector<std::vector<corner_record>> *drawn_triangles = nullptr;

}  // namespace

// This has to stand outside the unnamed namespace: inside it the function would have internal
// linkage, and the sampling code's call would not reach it. The map is ignored, so no pixels are
// drawn in these tests.
void draw_triangle_at(const corner_record &a, const corner_record &b, const corner_record &c, unsigned char *,
                      int width, int height)
{
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    if (drawn_triangles)
        drawn_triangles->push_back({a, b, c});
}

namespace {

struct point {
    float x, y, z, u, v;
};

// An object of the stand-in host, surface by surface.
class object_builder {
public:
    object_builder() : object_(host_new_object(AC_OBJECT_MESH)) { host_scene_root(); }
    ~object_builder() { host_delete_model(object_); }
    // The builder owns its object and deletes it in the destructor; a copy would delete it a
    // second time.
    object_builder(const object_builder &) = delete;
    object_builder &operator=(const object_builder &) = delete;

    ac_vertex *vertex(float x, float y, float z)
    {
        ac_vertex *v = host_add_vertex(object_, x, y, z);
        return v;
    }
    // Every corner gets a vertex of its own, even where positions coincide; u and v belong to the
    // surface's corner and not to the vertex.
    ac_surface *surface(const std::vector<point> &corners)
    {
        ac_surface *s = new_surface();
        for (const point &p : corners)
            surface_add_vertex(s, vertex(p.x, p.y, p.z), p.u, p.v);
        host_add_surface(object_, s);
        return s;
    }
    // The pointer is only lent and is good for as long as the builder lives.
    ac_object *object() const { return object_; }

private:
    ac_object *object_;
};

// The object drawn, with every draw_triangle call and progress event.
struct sampled {
    // In the order of the calls, which the tests rely on: the triangles of the first pass fill the
    // first half, those of the second pass the other.
    std::vector<std::vector<corner_record>> triangles;
    std::vector<host_progress_event> progress;
};

sampled sample(ac_object *object)
{
    sampled out;
    // Both recorders point into the local result, so they have to be detached again before it is
    // returned.
    drawn_triangles = &out.triangles;
    host_set_progress_sink([&](const host_progress_event &e) { out.progress.push_back(e); });
    std::vector<unsigned char> map(POSITION_MAP_BYTES, 0);
    sample_position_map(object, map.data());
    // The sink holds a reference to out; left in place, a later event would write to an object
    // that is gone.
    host_set_progress_sink({});
    drawn_triangles = nullptr;
    return out;
}

// Exact comparison works because callers compute u * 512 in double as the drawing does, and a
// factor of 512 adds no rounding. The corner found is the first match; the pointer leads into s
// and is null if nothing matches.
const corner_record *find_corner(const sampled &s, double x, double y)
{
    for (auto &t : s.triangles)
        for (auto &c : t)
            if (c.x == x && c.y == y)
                return &c;
    return nullptr;
}

TEST(sampling, quad_is_drawn_as_a_fan_in_each_pass)
{
    object_builder b;
    b.surface(
        {{0, 0, 0, 0.125f, 0.25f}, {1, 0, 0, 0.5f, 0.25f}, {1, 1, 0, 0.5f, 0.75f}, {0, 1, 0, 0.125f, 0.75f}});
    sampled s = sample(b.object());
    ASSERT_EQ(s.triangles.size(), 4u);
    // These coordinates are exact in binary, so the products below can be compared with EXPECT_EQ.
    const double us[4] = {0.125, 0.5, 0.5, 0.125}, vs[4] = {0.25, 0.25, 0.75, 0.75};
    const int fan[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // The enlarged pass comes first, the one at the map's own size second.
    const double scale[2] = {517.12, 512.0};
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) {
                const corner_record &c = s.triangles[pass * 2 + t][k];
                int corner = fan[t][k];
                EXPECT_EQ(c.x, us[corner] * scale[pass]) << pass << " " << t << " " << k;
                EXPECT_EQ(c.y, vs[corner] * scale[pass]) << pass << " " << t << " " << k;
            }
}

TEST(sampling, channels_are_mirrored_x_then_z_then_y)
{
    struct {
        const char *name;
        std::vector<point> corners;  // the surface; u, v tell the corners apart
        point probe;                 // a corner and its expected c0, c1, c2 in x, y, z
    } cases[] = {
        {"cube",
         {{-1, -1, -1, 0.1f, 0.1f}, {1, 1, 1, 0.2f, 0.1f}, {1, -1, 1, 0.2f, 0.2f}, {-1, 1, -1, 0.1f, 0.2f}},
         {0, 1, 0, 0.2f, 0.2f}},
        {"cube, other corner",
         {{-1, -1, -1, 0.1f, 0.1f}, {1, 1, 1, 0.2f, 0.1f}, {1, -1, 1, 0.2f, 0.2f}, {-1, 1, -1, 0.1f, 0.2f}},
         {1, 0, 1, 0.1f, 0.2f}},
        {"box of unequal sides",
         {{0, 0, 0, 0.1f, 0.1f}, {4, 2, 1, 0.3f, 0.1f}, {4, 0, 0, 0.3f, 0.3f}},
         {0, 0.25f, 0.5f, 0.3f, 0.1f}},
    };
    // For the box of unequal sides the longest side is 4 and the scale 1/4. Its corner (4, 2, 1)
    // gives c0 = 1 - 4/4 = 0, c1 = 1/4 from z and c2 = 2/4 from y.
    for (auto &c : cases) {
        object_builder b;
        b.surface(c.corners);
        sampled s = sample(b.object());
        const corner_record *r = find_corner(s, double(c.probe.u) * 512, double(c.probe.v) * 512);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->c0, c.probe.x) << c.name;
        EXPECT_EQ(r->c1, c.probe.y) << c.name;
        EXPECT_EQ(r->c2, c.probe.z) << c.name;
    }
}

TEST(sampling, channels_are_doubles_from_float_box_and_float_scale)
{
    // A box whose scale 1/3 is not a float: the channels must come from the
    // float scale, multiplied in double, and must not be rounded to float.
    object_builder b;
    b.surface({{0.1f, 0, 0, 0.1f, 0.1f}, {3.1f, 1, 2, 0.3f, 0.1f}, {1.7f, 0.3f, 0.9f, 0.3f, 0.3f}});
    sampled s = sample(b.object());
    const corner_record *r = find_corner(s, double(0.3f) * 512, double(0.3f) * 512);
    ASSERT_NE(r, nullptr);
    // The subtraction and the division are done in float, as the scale is expected to be; only
    // then is it widened. A scale computed in double would differ in its low bits and fail the
    // comparisons below.
    const float scale = 1.0f / (3.1f - 0.1f);
    EXPECT_EQ(r->c0, 1.0 - (double(1.7f) - double(0.1f)) * double(scale));
    EXPECT_EQ(r->c1, (double(0.9f) - 0.0) * double(scale));
    EXPECT_EQ(r->c2, (double(0.3f) - 0.0) * double(scale));
    // Guards the choice of values: were this product exact in float, the test could not notice a
    // channel rounded to float.
    EXPECT_NE(r->c1, double(float(r->c1)));
}

TEST(sampling, flat_objects_keep_their_flat_channel)
{
    object_builder in_y, in_x;
    in_y.surface({{0, 5, 0, 0.1f, 0.1f}, {2, 5, 1, 0.2f, 0.1f}, {1, 5, 3, 0.2f, 0.2f}});
    in_x.surface({{-2, 0, 0, 0.1f, 0.1f}, {-2, 2, 1, 0.2f, 0.1f}, {-2, 1, 3, 0.2f, 0.2f}});
    // The loop's reference to the member keeps the whole temporary result alive until the loop
    // ends. Here y - min is 0 at each corner, so c2 is 0; for the other object x - min is 0, and
    // mirroring turns that into 1.
    for (auto &t : sample(in_y.object()).triangles)
        for (auto &c : t)
            EXPECT_EQ(c.c2, 0.0);
    for (auto &t : sample(in_x.object()).triangles)
        for (auto &c : t)
            EXPECT_EQ(c.c0, 1.0);
}

TEST(sampling, coinciding_vertices_give_channels_that_are_not_numbers)
{
    object_builder b;
    // All sides of the box are 0, so the scale is 1 / 0 = infinity and each channel comes from 0 *
    // infinity, which is NaN. The triangle is still drawn, once in each pass.
    b.surface({{1, 2, 3, 0.1f, 0.1f}, {1, 2, 3, 0.2f, 0.1f}, {1, 2, 3, 0.2f, 0.2f}});
    sampled s = sample(b.object());
    ASSERT_EQ(s.triangles.size(), 2u);
    for (auto &t : s.triangles)
        for (auto &c : t) {
            EXPECT_TRUE(std::isnan(c.c0));
            EXPECT_TRUE(std::isnan(c.c1));
            EXPECT_TRUE(std::isnan(c.c2));
        }
}

TEST(sampling, other_surfaces_go_through_the_hosts_triangulation)
{
    object_builder b;
    // A concave hexagon, a surface of two corners and one of one corner.
    ac_surface *hexagon = b.surface({{0, 0, 0, 0.1f, 0.1f},
                                     {4, 0, 0, 0.5f, 0.1f},
                                     {4, 0, 4, 0.5f, 0.5f},
                                     {2, 0, 1, 0.3f, 0.2f},
                                     {0, 0, 4, 0.1f, 0.5f},
                                     {-1, 0, 2, 0.05f, 0.3f}});
    b.surface({{0, 1, 0, 0.6f, 0.6f}, {1, 1, 0, 0.7f, 0.6f}});
    b.surface({{0, 2, 0, 0.8f, 0.8f}});
    ac_list *triangulation = surface_get_triangulations(hexagon);
    // Counted before the list is freed. Six corners give 6 - 2 = 4 triangles, and the surfaces of
    // two corners and of one add none, hence the 2 * 4 calls expected below.
    const size_t triangles = list_count(triangulation);
    ac_surfacelist_free(&triangulation);
    EXPECT_EQ(triangles, 4u);
    sampled s = sample(b.object());
    ASSERT_EQ(s.triangles.size(), 2 * triangles);
    // The same triangles in both passes, corners at the hexagon's own u, v.
    for (size_t i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) {
            // Scaling back from 517.12 rounds, so the positions are compared with a tolerance; the
            // channels do not depend on the pass and must be equal.
            EXPECT_DOUBLE_EQ(s.triangles[i][k].x * 512 / 517.12, s.triangles[triangles + i][k].x);
            EXPECT_EQ(s.triangles[i][k].c0, s.triangles[triangles + i][k].c0);
        }
}

TEST(sampling, progress_runs_over_both_passes_then_resets)
{
    object_builder b;
    for (int i = 0; i < 5; ++i)
        b.surface({{0, 0, float(i), 0.1f, 0.1f}, {1, 0, 0, 0.2f, 0.1f}, {1, 1, 0, 0.2f, 0.2f}});
    sampled s = sample(b.object());
    // Each pass counts for half, and the halves are rounded down separately: i / 2 in the first
    // pass, 5 / 2 + i / 2 in the second. That is why 2 comes three times and the last tick stands
    // at 4, not 5.
    const int done[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    ASSERT_EQ(s.progress.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(s.progress[i].tick);
        EXPECT_EQ(s.progress[i].total, 5);
        EXPECT_EQ(s.progress[i].done, done[i]) << i;
    }
    EXPECT_FALSE(s.progress[10].tick);
    EXPECT_EQ(s.progress[10].done, 0);

    // With no surfaces there are no ticks, but the reset is still sent.
    object_builder empty;
    s = sample(empty.object());
    EXPECT_TRUE(s.triangles.empty());
    ASSERT_EQ(s.progress.size(), 1u);
    EXPECT_FALSE(s.progress[0].tick);
    EXPECT_EQ(s.progress[0].done, 0);
}

TEST(sampling, bounding_box_of_no_vertices_is_the_origin)
{
    object_builder b;
    // Filled with 7 so that values left unwritten would show.
    float max[3] = {7, 7, 7}, min[3] = {7, 7, 7};
    EXPECT_EQ(object_bounding_box(b.object(), max, min), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(max[i], 0);
        EXPECT_EQ(min[i], 0);
    }
    // No surface uses these vertices, yet they count: the box is taken from the object's vertices.
    b.vertex(-1, 5, 2);
    b.vertex(3, -2, 2);
    EXPECT_EQ(object_bounding_box(b.object(), max, min), 1);
    EXPECT_EQ(max[0], 3);
    EXPECT_EQ(max[1], 5);
    EXPECT_EQ(max[2], 2);
    EXPECT_EQ(min[0], -1);
    EXPECT_EQ(min[1], -2);
    EXPECT_EQ(min[2], 2);
}

TEST(sampling, subdivided_object_is_drawn_from_its_subdivided_form)
{
    object_builder b;
    b.surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 1, 1, 1}, {0, 0, 1, 0, 1}});
    host_object_set_subdivision(b.object(), 2);
    ASSERT_NE(ac_object_is_subdivided(b.object()), 0);
    ac_object *form = ac_object_get_subdivision(b.object());
    // Two levels split the one quad into 4 * 4 = 16. Each of these is drawn as two triangles in
    // two passes, hence the 4 * quads below.
    const int quads = list_count(ac_object_get_surfacelist(form));
    EXPECT_EQ(quads, 16);
    float max[3], min[3];
    object_bounding_box(form, max, min);
    sampled s = sample(b.object());
    EXPECT_EQ(s.triangles.size(), size_t(4 * quads));
    // Its box, not the original's, normalises the channels.
    const float m = max[0] - min[0] > max[2] - min[2] ? max[0] - min[0] : max[2] - min[2];
    // Both start at the far end of the channel's range, so the first corner already replaces them
    // or equals them.
    double lowest = 1, highest = 0;
    for (auto &t : s.triangles)
        for (auto &c : t) {
            lowest = std::fmin(lowest, c.c0);
            highest = std::fmax(highest, c.c0);
        }
    EXPECT_EQ(highest, 1.0);
    // The lowest channel belongs to the largest x, because x is mirrored. The expression widens
    // the floats and multiplies in the same order as the channels are made, so the results can be
    // compared exactly.
    EXPECT_EQ(lowest, 1.0 - double(max[0] - min[0]) * double(1.0f / m));
}

}  // namespace
