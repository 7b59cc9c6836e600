// The bundled sphere subdivided on its way to the map, through the tool and
// the built plug-in.  It is a sculpty: its pole quads stand on the pole
// twice, and their refined faces must still draw every pixel of their cells.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string sphere = std::string(QELMPRIMS_EXAMPLES) + "/sphere.ac";

class subdivided_sphere : public scratch_dir {};

// A pixel stays black only where nothing was drawn: black is the corner of
// the bounding box in all three axes at once, and no point of a sphere is.
TEST_F(subdivided_sphere, draws_every_pixel_of_the_map)
{
    for (const char *levels : {"1", "2"}) {
        const std::string map = path(std::string("sphere") + levels + ".tga");
        const tool_result r = run_tool(
            {"export", sphere, "--subdiv", levels, "-o", map, "--plugin", QELMPRIMS_PLUGIN_PATH},
            dir.string());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<unsigned char> bytes = read_bytes(map);
        ASSERT_EQ(bytes.size(), 18u + 64 * 64 * 3);
        int black = 0;
        for (size_t i = 18; i < bytes.size(); i += 3)
            black += bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0;
        EXPECT_EQ(black, 0) << levels << " levels";
    }
}

// Levels beyond the scene's face budget make the budget's map, the same
// bytes as the most levels within it, and the user is told so once.
TEST_F(subdivided_sphere, levels_beyond_the_budget_are_told_and_draw_the_most_the_budget_allows)
{
    auto exported = [&](const char *levels, tool_result *r) {
        const std::string map = path(std::string("capped") + levels + ".tga");
        *r = run_tool({"export", sphere, "--subdiv", levels, "-o", map, "--plugin", QELMPRIMS_PLUGIN_PATH},
                      dir.string());
        return read_bytes(map);
    };
    tool_result within, beyond;
    // The sphere's 1,024 quads make 4,096 faces at one level: four levels
    // make 262,144, the budget.
    const std::vector<unsigned char> four = exported("4", &within);
    const std::vector<unsigned char> sixteen = exported("16", &beyond);
    ASSERT_EQ(within.status, 0) << within.err;
    ASSERT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_EQ(four.size(), 18u + 64 * 64 * 3);
    EXPECT_TRUE(four == sixteen);
    EXPECT_EQ(within.out.find("subdivision of"), std::string::npos) << within.out;
    EXPECT_EQ(beyond.out, "subdivision of \"sphere\" held to 4 levels of the 16 asked: a scene's subdivided "
                          "forms make at most 262,144 faces\nDone.\nwrote "
                              + path("capped16.tga") + "\n");
}

// What is left of the deviation is the quantisation and faceting that bound
// the unrefined sphere's to 1.96% of its longest side; 3% leaves room for
// the smoothed surface, which no longer lies flat across a map block.
// Undrawn pixels at the poles would pull the prim's pole far in.
TEST_F(subdivided_sphere, prim_follows_the_smoothed_sphere)
{
    for (const char *levels : {"1", "2"}) {
        const tool_result r = run_tool(
            {"check", sphere, "--subdiv", levels, "--plugin", QELMPRIMS_PLUGIN_PATH}, dir.string());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<std::string> row = table_row(r.out, 1);
        ASSERT_GE(row.size(), 12u) << r.out;
        EXPECT_EQ(row[1], "sphere");
        EXPECT_LT(std::stod(row[2]), 3.0) << levels << " levels:\n" << r.out;
        EXPECT_EQ(row[5], "accepted");
        // The poles stay in place, so the prim keeps the sphere's size.
        EXPECT_EQ((std::vector<std::string>(row.begin() + 6, row.begin() + 11)),
                  (std::vector<std::string>{"2.000", "x", "2.000", "x", "2.000"}));
        EXPECT_EQ(row[11], "0") << r.out;
    }
}

}  // namespace
