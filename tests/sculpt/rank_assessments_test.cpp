// The order in which check offers the stitching types: the viewer's
// verdict, then the deviation, and among types that fit alike the one the
// object's surface suggests by its shape.
#include "sculpt/map_assessment.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-made assessments to rank_assessments and checks which type comes out first. Each row
// pairs a list of deviations with an optional surface shape; fits sets just the type, the
// deviation and the viewer's refusal, and shaped a topology that suggests one type.
map_assessment fits(sculpt_type type, double largest, bool refused = false)
{
    map_assessment a;
    a.type = type;
    a.measured = true;
    a.largest_percent = largest;
    a.viewer.refused = refused;
    return a;
}

surface_topology shaped(sculpt_type type)
{
    surface_topology t;
    t.suggests_type = true;
    t.suggested = type;
    return t;
}

TEST(rank_assessments, ties_go_to_the_type_the_shape_suggests)
{
    // The rows below keep pointers to these, so they must outlive the table.
    const surface_topology torus = shaped(SCULPT_TORUS), plane = shaped(SCULPT_PLANE), none;
    const struct {
        const char *what;
        std::vector<map_assessment> all;
        const surface_topology *shape;
        sculpt_type best;
    } cases[] = {
        {"a torus tied with a cylinder, no shape known",
         {fits(SCULPT_TORUS, 1.18), fits(SCULPT_CYLINDER, 1.18), fits(SCULPT_SPHERE, 9)}, nullptr,
         SCULPT_CYLINDER},
        {"the same tie on a surface with a handle",
         {fits(SCULPT_TORUS, 1.18), fits(SCULPT_CYLINDER, 1.18), fits(SCULPT_SPHERE, 9)}, &torus, SCULPT_TORUS},
        {"alike within 0.01 points", {fits(SCULPT_CYLINDER, 1.175), fits(SCULPT_TORUS, 1.184)}, &torus,
         SCULPT_TORUS},
        {"a shape that suggests nothing", {fits(SCULPT_TORUS, 1.18), fits(SCULPT_CYLINDER, 1.18)}, &none,
         SCULPT_CYLINDER},
        {"a clear winner over the shape", {fits(SCULPT_TORUS, 2.5), fits(SCULPT_SPHERE, 1.0)}, &torus,
         SCULPT_SPHERE},
        {"a refused map never leads", {fits(SCULPT_PLANE, 0.5, true), fits(SCULPT_SPHERE, 4)}, &plane,
         SCULPT_SPHERE},
    };
    // The third row sets 1.175 against 1.184: they differ by 0.009, so they count as a tie and the
    // suggested torus beats the smaller cylinder. In the last row the refused plane loses although
    // it has both the smallest deviation and the shape's suggestion.
    for (const auto &c : cases) {
        // Ranking reorders the vector in place, and the table is const.
        std::vector<map_assessment> all = c.all;
        rank_assessments(all, c.shape);
        EXPECT_EQ(all.front().type, c.best) << c.what;
    }
}

}  // namespace
