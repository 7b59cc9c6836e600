// Areas by Heron's formula, from the plug-in's own source, on surfaces the
// stand-in host makes (and cuts into triangles for more than three corners).
#include "extrude/surface_area.h"

#include "standin/standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct area_case {
    const char *name;
    std::vector<float> points;  // x y z per corner
    float area;
};
void PrintTo(const area_case &c, std::ostream *os)
{
    *os << c.name;
}

class surface_area_cases : public ::testing::TestWithParam<area_case> {};

TEST_P(surface_area_cases, area)
{
    const area_case &c = GetParam();
    ac_object *object = host_new_object(AC_OBJECT_MESH);
    ac_surface *s = new_surface();
    for (size_t i = 0; i + 2 < c.points.size(); i += 3) {
        ac_vertex *v = host_add_vertex(object, c.points[i], c.points[i + 1], c.points[i + 2]);
        surface_add_vertex(s, v, 0, 0);
    }
    host_add_surface(object, s);
    // Exactly: in double, the host's right triangles of a square round to
    // their 32-bit areas, and a triangle with exact sides is exact.
    EXPECT_EQ(surface_area(s), c.area);
    host_delete_model(object);
}

INSTANTIATE_TEST_SUITE_P(
    heron, surface_area_cases,
    ::testing::Values(area_case{"right_3_4_5", {0, 0, 0, 3, 0, 0, 3, 4, 0}, 6},
                      area_case{"collinear", {0, 0, 0, 1, 1, 1, 2, 2, 2}, 0},
                      area_case{"repeated_corner", {1, 2, 3, 1, 2, 3, 4, 5, 6}, 0},
                      // Area 2.5e-9: its square is below the threshold of 1e-17.
                      area_case{"below_threshold", {0, 0, 0, 1e-4f, 0, 0, 0, 5e-5f, 0}, 0},
                      area_case{"unit_square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 1},
                      area_case{"square_of_side_2", {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, 4},
                      area_case{"two_corners", {0, 0, 0, 1, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<area_case> &info) { return std::string(info.param.name); });

TEST(surface_area, null_surface_is_zero)
{
    EXPECT_EQ(surface_area(nullptr), 0.0f);
}

}  // namespace
