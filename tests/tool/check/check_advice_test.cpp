// What check advises, through the tool: the best stitching type, what a
// large error comes from, a prim the world cannot hold, where each prim
// goes, and the exporter's maps beside the baked ones.
#include "tests/tool/bake/bake_models.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The value after "key": in the line of the n-th object of --json output.
std::string json_field(const std::string &out, int n, const std::string &key)
{
    std::istringstream lines(out);
    int seen = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("{\"object\"") == std::string::npos || seen++ != n)
            continue;
        std::smatch m;
        if (std::regex_search(line, m, std::regex("\"" + key + "\": (\\[[^\\]]*\\]|\"[^\"]*\"|[^,}]+)")))
            return m[1];
    }
    return "<missing>";
}

class check_advice : public scratch_dir {
protected:
    tool_result check(std::vector<std::string> args)
    {
        args.insert(args.begin(), "check");
        args.insert(args.end(), {"--plugin", QELMPRIMS_PLUGIN_PATH});
        return run_tool(args, dir.string());
    }
};

// The poles' fans leave part of the exporter's 8 x 8 blocks undrawn there;
// check counts those pixels and names them as the cause, and the baked map
// of the same model has none and stays within 1 %.
TEST_F(check_advice, undrawn_blocks_are_named_as_the_cause_and_the_bake_has_none)
{
    write_fan_sphere(path("ball.obj"), 32, 16, 1);
    const tool_result exported = check({path("ball.obj"), "--type", "sphere", "--json"});
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    EXPECT_GT(std::stod(json_field(exported.out, 0, "largest")), 3.0) << exported.out;
    EXPECT_EQ(json_field(exported.out, 0, "black"), "0") << "no pixel read is wholly black";
    EXPECT_GT(std::stoi(json_field(exported.out, 0, "partly_undrawn")), 0) << exported.out;
    EXPECT_NE(exported.err.find("undrawn"), std::string::npos) << exported.err;

    const tool_result baked = check({path("ball.obj"), "--type", "sphere", "--bake", "--json"});
    ASSERT_EQ(baked.status, 0) << baked.out << baked.err;
    EXPECT_LE(std::stod(json_field(baked.out, 0, "largest")), 1.0) << baked.out;
    EXPECT_EQ(json_field(baked.out, 0, "black"), "0");
    EXPECT_EQ(baked.err.find("undrawn"), std::string::npos) << baked.err;
}

// A model without texture coordinates gets a black map: check says that
// the coordinates are missing and what to do, not only that the viewer
// refuses the map.  One whose layout lies outside the texture has
// coordinates, and is not told so.
TEST_F(check_advice, a_model_without_texture_coordinates_is_told_what_to_do)
{
    const struct {
        const char *what, *faces;
        bool told;
    } cases[] = {
        {"no vt at all", "f 1 2 3\nf 1 3 4\n", true},
        {"every corner at one vt", "vt 0.5 0.5\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n", true},
        {"a layout outside the texture", "vt 2 2\nvt 3 2\nvt 3 3\nf 1/1 2/2 3/3\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path("bare.obj")) << "o bare\nv 0 0 0\nv 1 0 0\nv 1 1 0.5\nv 0 1 0.5\n" << c.faces;
        const tool_result r = check({path("bare.obj")});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.out.find("object 1 (bare): it has no texture coordinates") != std::string::npos, c.told)
            << r.out;
        if (c.told)
            EXPECT_NE(r.out.find("give it a texture layout"), std::string::npos) << r.out;
    }
}

// A tube stitched as a torus closes its last row onto its first: the wall
// is doubled and the end band is missing, which only the distance from the
// model to the prim sees.  Left to choose, check takes the cylinder.
TEST_F(check_advice, tube_as_torus_is_caught_and_auto_takes_the_cylinder)
{
    write_grid_model(path("tube.obj"), SCULPT_CYLINDER, 32, 32);
    const tool_result torus = check({path("tube.obj"), "--type", "torus", "--bake", "--json"});
    ASSERT_EQ(torus.status, 0) << torus.out << torus.err;
    EXPECT_GT(std::stod(json_field(torus.out, 0, "largest")), 2.0) << torus.out;

    const tool_result best = check({path("tube.obj"), "--bake"});
    ASSERT_EQ(best.status, 0) << best.out << best.err;
    EXPECT_NE(best.out.find("best as cylinder"), std::string::npos) << best.out;
    EXPECT_NE(best.out.find("cylinder (best)"), std::string::npos) << best.out;
    const tool_result json = check({path("tube.obj"), "--bake", "--json"});
    EXPECT_EQ(json_field(json.out, 0, "type"), "\"cylinder\"") << json.out;
    EXPECT_LT(std::stod(json_field(json.out, 0, "largest")), 0.5) << json.out;
}

// With a type given, a prim that strays far where another type fits is
// put down to the type, not the layout: the scene's ball as a torus, from
// the exporter's map and from the bake's.  The box strays under every type,
// so its layout stays the cause; left to choose, check names no type to try.
TEST_F(check_advice, a_wrong_type_is_named_as_the_cause_when_another_fits)
{
    const std::string scene = std::string(QELMPRIMS_EXAMPLES) + "/scene.ac";
    for (const bool baked : {false, true}) {
        SCOPED_TRACE(baked ? "baked" : "exported");
        std::vector<std::string> args = {scene, "--type", "torus"};
        if (baked)
            args.push_back("--bake");
        const tool_result r = check(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(
            std::regex_search(r.out, std::regex("object 1 \\(ball\\): as a torus it strays [0-9.]+%, "
                                                "as a sphere it fits to [0-9.]+%: try --type sphere\n")))
            << r.out;
        EXPECT_FALSE(std::regex_search(r.out, std::regex("object 1 \\(ball\\): the prim does not follow")))
            << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("object 2 \\(box\\): the prim does not follow")))
            << r.out;
        const tool_result automatic = check(baked ? std::vector<std::string>{scene, "--bake"}
                                                  : std::vector<std::string>{scene});
        EXPECT_EQ(automatic.out.find("try --type"), std::string::npos) << automatic.out;
    }
}

// A subdivision held to fewer levels than asked is told of, as export and
// bake tell it: with the table on standard output, beside --json on
// standard error, whichever maps are checked.
TEST_F(check_advice, a_held_subdivision_is_told_of)
{
    const std::string sphere = std::string(QELMPRIMS_EXAMPLES) + "/sphere.ac";
    const std::string notice = "subdivision of \"sphere\" held to 4 levels of the 16 asked";
    for (const bool baked : {false, true})
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(baked ? "baked" : "exported") + (json ? ", json" : ""));
            std::vector<std::string> args = {sphere, "--subdiv", "16"};
            if (baked)
                args.push_back("--bake");
            if (json)
                args.push_back("--json");
            const tool_result r = check(args);
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            const std::string &told = json ? r.err : r.out, &other = json ? r.out : r.err;
            EXPECT_NE(told.find(notice), std::string::npos) << r.out << r.err;
            EXPECT_EQ(other.find(notice), std::string::npos) << r.out << r.err;
            if (json)
                EXPECT_EQ(r.out.substr(0, 2), "[\n") << r.out;
            EXPECT_EQ(r.out.find("Done."), std::string::npos) << "the exporter's own notice: " << r.out;
        }
}

// Sizes in metres: a prim under 0.01 or over 64 a side is warned about,
// and --scale brings it within.
TEST_F(check_advice, prims_the_world_cannot_hold_are_warned_about)
{
    struct {
        double radius;
        const char *scale;
        bool warned;
    } cases[] = {
        {0.002, "1", true}, {0.002, "100", false}, {40, "1", true}, {40, "0.5", false}, {1, "1", false}};
    for (const auto &c : cases) {
        write_fan_sphere(path("ball.obj"), 8, 4, c.radius);
        const tool_result r = check({path("ball.obj"), "--scale", c.scale});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("the world takes 0.01 to 64") != std::string::npos, c.warned)
            << c.radius << " x " << c.scale << ":\n"
            << r.out;
    }
}

// One rule for the world's least side, in check and bake alike: each side
// is printed as the prim takes it (at least 0.01), and check warns only
// where that changes the shape.  A flat sheet (no extent on an axis) is
// the map's middle colour on it whatever the side, so it is a plane prim
// as it should be; a thin axis that is not flat is stretched to 0.01,
// which shows on a small object and not on a large one.
TEST_F(check_advice, only_a_stretch_that_shows_is_warned_about)
{
    struct {
        double side, thickness;  // a square of `side`, rising `thickness` along z
        const char *prim_size;   // as check and bake print it
        bool warned;
    } cases[] = {
        {1, 0, "1.000 x 0.010 x 1.000", false},
        {0.05, 0, "0.050 x 0.010 x 0.050", false},
        {0.05, 0.001, "0.050 x 0.010 x 0.050", true},
        {10, 0.001, "10.000 x 0.010 x 10.000", false},
        {0.005, 0, "0.010 x 0.010 x 0.010", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prim_size);
        {
            std::ofstream out(path("sheet.obj"));
            out << "o sheet\nv 0 0 0\nv " << c.side << " 0 0\nv " << c.side << " " << c.side << " "
                << c.thickness << "\nv 0 " << c.side << " " << c.thickness
                << "\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
        }
        const tool_result checked = check({path("sheet.obj"), "--bake", "--type", "plane"});
        ASSERT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_NE(checked.out.find("  " + std::string(c.prim_size) + "  "), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("the world takes 0.01 to 64") != std::string::npos, c.warned)
            << checked.out;
        const tool_result baked = run_tool(
            {"bake", path("sheet.obj"), "-o", path("sheet.tga"), "--type", "plane"}, dir.string());
        ASSERT_EQ(baked.status, 0) << baked.out << baked.err;
        EXPECT_NE(baked.out.find("  " + std::string(c.prim_size) + "  "), std::string::npos) << baked.out;
    }
}

// Options that would otherwise be taken without a word: a scale that
// gives no size (nan, infinity, 0, negative, past a double's range) and a
// map size for the exporter's maps, which are always 64x64.
TEST_F(check_advice, scales_of_no_size_and_a_size_without_bake_are_refused)
{
    write_fan_sphere(path("ball.obj"), 8, 4, 1);
    struct {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{"--scale", "nan"}, "--scale nan is not a scale: give a finite number above 0"},
        {{"--scale", "inf"}, "--scale inf is not a scale"},
        {{"--scale", "-inf"}, "--scale -inf is not a scale"},
        {{"--scale", "0"}, "--scale 0 is not a scale"},
        {{"--scale", "-2"}, "--scale -2 is not a scale"},
        {{"--scale", "1e999"}, "--scale 1e999 is not a scale"},
        {{"--scale", "2m"}, "--scale 2m is not a scale"},
        {{"--scale", ""}, "--scale  is not a scale"},
        {{"--size", "32x32"}, "--size goes with --bake"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {path("ball.obj")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const tool_result r = check(args);
        EXPECT_EQ(r.status, 2) << c.said << r.out;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 200u) << "a short message: " << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(check({path("ball.obj"), "--scale", "1e-3"}).status, 0);
    EXPECT_EQ(check({path("ball.obj"), "--bake", "--size", "32x32"}).status, 0);
}

// Each object's prim goes to its own place, so a build of several prims
// can be put back together: the exporter's prim is a cube from the box's
// low corner, the bake's prim the box itself.
TEST_F(check_advice, positions_put_the_prims_back_together)
{
    {
        std::ofstream out(path("two.obj"));
        out << "o a\nv 1 2 3\nv 3 2 3\nv 1 3 4\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
        out << "o b\nv -4 0 0\nv -2 0 0\nv -4 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 4/4 5/5 6/6\n";
    }
    const tool_result exported = check({path("two.obj"), "--type", "plane", "--json"});
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    // a: box (1, 2, 3) to (3, 3, 4), longest side 2, so the cube's centre
    // is (2, 3, 4): in the world (-2, 4, 3).
    EXPECT_EQ(json_field(exported.out, 0, "position"), "[-2, 4, 3]") << exported.out;
    EXPECT_EQ(json_field(exported.out, 0, "size"), "[2, 2, 2]");
    const tool_result baked = check({path("two.obj"), "--type", "plane", "--bake", "--json"});
    ASSERT_EQ(baked.status, 0) << baked.out << baked.err;
    // The box's centre (2, 2.5, 3.5) and its sides 2, 1, 1 as X, Z, Y.
    EXPECT_EQ(json_field(baked.out, 0, "position"), "[-2, 3.5, 2.5]") << baked.out;
    EXPECT_EQ(json_field(baked.out, 0, "size"), "[2, 1, 1]");
    // b lies flat (z = 0): its world Y side is the world's least.
    EXPECT_EQ(json_field(baked.out, 1, "position"), "[3, 0, 0.5]") << baked.out;
    EXPECT_EQ(json_field(baked.out, 1, "size"), "[2, 0.01, 1]");
}

}  // namespace
