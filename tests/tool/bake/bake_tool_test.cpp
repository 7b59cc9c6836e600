// qelmprims bake through the tool: its maps decoded as the viewer decodes
// them, placed with the size and position it prints, against the models
// they were baked from.
#include "tests/tool/bake/bake_json.h"
#include "tests/tool/bake/bake_models.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include "sculpt/sculpt_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

class bake_tool : public scratch_dir {
protected:
    tool_result bake(std::vector<std::string> args)
    {
        args.insert(args.begin(), "bake");
        return run_tool(args, dir.string());
    }
};

struct grid_case {
    sculpt_type type;
    int width, height;
    bool every_level;  // false: only the highest level's grid is the model's
};

std::string describe(const grid_case &c)
{
    return std::string(sculpt_type_name(c.type)) + " " + std::to_string(c.width) + "x"
           + std::to_string(c.height);
}

// The map's promise: a model whose texture layout is the prim's own grid
// comes back vertex for vertex, each within half a colour step of its axis,
// at each level the viewer builds from full-size grids.  Most power-of-two
// shapes give grids that divide the map at every level; a few (128x64,
// 16x128) give grids such as 46 x 22 that fall between pixels, where the
// highest level is the one that comes back, the lower ones sharing its
// pixels.
// One test for each type, so that they run side by side.
class bake_grid : public bake_tool, public testing::WithParamInterface<sculpt_type> {};

TEST_P(bake_grid, sculpty_grid_comes_back_within_half_a_colour_step)
{
    // Every size bake allows; the lower levels come back too where each of
    // their vertices reads the pixel of the highest level's vertex that
    // stands where it does.
    std::vector<grid_case> cases;
    for (sculpt_type type : {GetParam()})
        for (int w = 8; w <= 512; w *= 2)
            for (int h = 8; h <= 512; h *= 2) {
                if (w * h < 1024 || w * h > 16384)
                    continue;
                const sculpt_grid_size top = sculpt_level_size(w, h, SCULPT_HIGHEST_LEVEL);
                bool every_level = true;
                for (int level = 1; level < SCULPT_HIGHEST_LEVEL; ++level) {
                    const sculpt_grid_size g = sculpt_level_size(w, h, level);
                    every_level = every_level && top.t % g.t == 0 && top.s % g.s == 0;
                    for (int s = 0; s <= g.s && every_level; ++s)
                        for (int t = 0; t <= g.t && every_level; ++t) {
                            const sculpt_pixel a = sculpt_pixel_for(t, s, g, w, h, type, false, false);
                            const sculpt_pixel b = sculpt_pixel_for(t * (top.t / g.t), s * (top.s / g.s), top,
                                                                    w, h, type, false, false);
                            every_level = a.x == b.x && a.y == b.y;
                        }
                }
                cases.push_back({type, w, h, every_level});
            }
    for (const grid_case &c : cases) {
        SCOPED_TRACE(describe(c));
        const sculpt_grid_size grid = sculpt_level_size(c.width, c.height, SCULPT_HIGHEST_LEVEL);
        const std::string model_path = path("grid.obj"), map_path = path("grid.tga");
        const grid_model model = write_grid_model(model_path, c.type, grid.t, grid.s);
        const tool_result r = bake({model_path, "-o", map_path, "--json", "--type", sculpt_type_name(c.type),
                                    "--size", std::to_string(c.width) + "x" + std::to_string(c.height)});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<json_object> objects = json_objects(r.out);
        ASSERT_EQ(objects.size(), 1u) << r.out;
        EXPECT_EQ(objects[0].text("viewer"), "accepted");
        EXPECT_EQ(objects[0].text("type"), sculpt_type_name(c.type));
        // The prim's figures to the millimetre, as printed; the promise is
        // for the prim of the exact figures, those of the model's box.
        const std::vector<double> printed_size = objects[0].triple("size"),
                                  printed_position = objects[0].triple("position");
        ASSERT_EQ(printed_size.size(), 3u) << r.out;
        ASSERT_EQ(printed_position.size(), 3u) << r.out;
        double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const sculpt_vec3 &p : model.points) {
            const double world[3] = {-double(p.x), p.z, p.y};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], world[k]);
                high[k] = std::max(high[k], world[k]);
            }
        }
        double size[3], position[3];
        for (int k = 0; k < 3; ++k) {
            size[k] = std::max(high[k] - low[k], 0.01);
            position[k] = (low[k] + high[k]) / 2;
            EXPECT_NEAR(printed_size[k], size[k], 0.0005 + 1e-9) << r.out;
            EXPECT_NEAR(printed_position[k], position[k], 0.0005 + 1e-9) << r.out;
        }

        sculpt_image map;
        std::string error;
        ASSERT_TRUE(read_sculpt_image(map_path, &map, &error)) << error;
        ASSERT_EQ(map.width, c.width);
        ASSERT_EQ(map.height, c.height);
        double worst = 0;  // in colour steps
        for (int level = 1; level <= SCULPT_HIGHEST_LEVEL; ++level) {
            sculpt_options options;
            options.type = c.type;
            options.level = level;
            const sculpt_mesh mesh = decode_sculpt_map(map, options);
            if (level < SCULPT_HIGHEST_LEVEL && !c.every_level)
                continue;
            ASSERT_EQ(grid.t % mesh.t_segments, 0);
            ASSERT_EQ(grid.s % mesh.s_segments, 0);
            for (int s = 0; s <= mesh.s_segments; ++s)
                for (int t = 0; t <= mesh.t_segments; ++t) {
                    const sculpt_vec3 local = mesh.positions[size_t(mesh.index(t, s))];
                    const sculpt_vec3 m = model.at(t * (grid.t / mesh.t_segments),
                                                   s * (grid.s / mesh.s_segments));
                    // Model (x, y, z) stands in the world at (-x, z, y).
                    const double expected[3] = {-double(m.x), m.z, m.y};
                    const double got[3] = {position[0] + size[0] * local.x, position[1] + size[1] * local.y,
                                           position[2] + size[2] * local.z};
                    for (int k = 0; k < 3; ++k) {
                        const double steps = std::fabs(got[k] - expected[k]) / (size[k] / 255);
                        worst = std::max(worst, steps);
                        ASSERT_LE(steps, 0.5 + 1e-5)
                            << "level " << level << ", vertex (" << t << ", " << s << "), axis " << k << ": "
                            << got[k] << " for " << expected[k];
                    }
                }
        }
        // Rounding to the nearest step, not truncating: well over a third
        // of a step would mean the colours are off by a bias.
        EXPECT_GT(worst, 0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(types, bake_grid,
                         testing::Values(SCULPT_SPHERE, SCULPT_TORUS, SCULPT_PLANE, SCULPT_CYLINDER),
                         [](const testing::TestParamInfo<sculpt_type> &info) {
                             return std::string(sculpt_type_name(info.param));
                         });

// A sphere as modellers lay it out, its poles fans of triangles: every
// pixel read holds a point of the surface (none is left black), and the
// prim stays within 1 % of the sphere.
TEST_F(bake_tool, fan_poles_leave_no_black_pixel_and_stay_close)
{
    write_fan_sphere(path("ball.obj"), 32, 16, 1);
    const tool_result r = bake({path("ball.obj"), "-o", path("ball.tga"), "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<json_object> objects = json_objects(r.out);
    ASSERT_EQ(objects.size(), 1u) << r.out;
    EXPECT_EQ(objects[0].text("object"), "ball");
    EXPECT_LE(objects[0].number("largest"), 1.0) << r.out;
    EXPECT_LE(objects[0].number("rms"), objects[0].number("largest"));
    EXPECT_EQ(objects[0].triple("size"), (std::vector<double>{2, 2, 2})) << r.out;

    sculpt_image map;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path("ball.tga"), &map, &error)) << error;
    for (size_t i = 0; i < map.rgb.size(); i += 3)
        ASSERT_FALSE(map.rgb[i] == 0 && map.rgb[i + 1] == 0 && map.rgb[i + 2] == 0) << "pixel " << i / 3;
    // The pixel the viewer reads for the whole first row stands near the
    // pole: the middle of red and green, the bottom of blue (the model's
    // -y).  (0.5, 0) lies between two fan tips, so the point nearest to it
    // is on a fan triangle a little way from the tip.
    const uint8_t *pole = map.pixel(map.width / 2, 0);
    EXPECT_NEAR(pole[0], 128, 2);
    EXPECT_NEAR(pole[1], 128, 2);
    EXPECT_EQ(pole[2], 0);
}

// Each axis over its own extent: a flat sheet (z = 0) spans red and blue
// fully, takes 128 in green, and its prim is at least 0.01 on that side,
// centred on the box: (-cx, cz, cy).
TEST_F(bake_tool, an_axis_without_extent_takes_the_middle_value)
{
    {
        std::ofstream out(path("flat.obj"));
        out << "o flat\nv 1 2 0\nv 3 2 0\nv 3 3 0\nv 1 3 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 "
               "4/4\n";
    }
    const tool_result r = bake({path("flat.obj"), "-o", path("flat.tga"), "--type", "plane", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<json_object> objects = json_objects(r.out);
    ASSERT_EQ(objects.size(), 1u) << r.out;
    EXPECT_EQ(objects[0].triple("size"), (std::vector<double>{2, 0.01, 1})) << r.out;
    EXPECT_EQ(objects[0].triple("position"), (std::vector<double>{-2, 0, 2.5})) << r.out;
    sculpt_image map;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path("flat.tga"), &map, &error)) << error;
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (size_t i = 0; i < map.rgb.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], int(map.rgb[i]));
        high[i % 3] = std::max(high[i % 3], int(map.rgb[i]));
    }
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(high[0], 255);
    EXPECT_EQ(low[1], 128);
    EXPECT_EQ(high[1], 128);
    EXPECT_EQ(low[2], 0);
    EXPECT_EQ(high[2], 255);
}

// The frame is the surface's: a vertex that only a line uses, and one that
// nothing uses, far outside the sheet, change neither the prim nor a byte
// of the map.
TEST_F(bake_tool, vertices_off_the_surface_leave_the_frame_alone)
{
    const std::string sheet = "o flat\nv 1 2 0\nv 3 2 0\nv 3 3 0\nv 1 3 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                              "f 1/1 2/2 3/3 4/4\n";
    std::ofstream(path("bare.obj")) << sheet;
    std::ofstream(path("lined.obj")) << sheet << "v 9 -8 7\nv -6 5 -4\nl 1 5\n";
    const tool_result bare = bake({path("bare.obj"), "-o", path("bare.tga"), "--type", "plane", "--json"});
    const tool_result lined = bake({path("lined.obj"), "-o", path("lined.tga"), "--type", "plane", "--json"});
    ASSERT_EQ(bare.status, 0) << bare.out << bare.err;
    ASSERT_EQ(lined.status, 0) << lined.out << lined.err;
    const std::vector<json_object> a = json_objects(bare.out), b = json_objects(lined.out);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u) << lined.out;
    EXPECT_EQ(b[0].triple("size"), (std::vector<double>{2, 0.01, 1})) << lined.out;
    EXPECT_EQ(b[0].triple("position"), a[0].triple("position")) << lined.out;
    EXPECT_EQ(b[0].number("largest"), a[0].number("largest")) << lined.out;
    sculpt_image from_bare, from_lined;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path("bare.tga"), &from_bare, &error)) << error;
    ASSERT_TRUE(read_sculpt_image(path("lined.tga"), &from_lined, &error)) << error;
    EXPECT_EQ(from_lined.rgb, from_bare.rgb);
}

// A table the tool printed as cells by the header's column names: the
// columns stand two or more spaces apart, and no cell holds two spaces.
std::vector<std::pair<std::string, std::string>> table_cells(const std::string &out, int number)
{
    std::vector<std::vector<std::string>> rows;
    const std::regex gap(" {2,}");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        std::vector<std::string> cells;
        for (std::sregex_token_iterator i(line.begin(), line.end(), gap, -1), end; i != end; ++i)
            cells.push_back(*i);
        rows.push_back(cells);
    }
    std::vector<std::pair<std::string, std::string>> cells;
    if (rows.size() > size_t(number))
        for (size_t k = 0; k < rows[0].size() && k < rows[number].size(); ++k)
            cells.emplace_back(rows[0][k], rows[number][k]);
    return cells;
}

// check --bake and bake assess the same map: their shared columns come in
// one order and hold the same text, figures in 6 significant digits with
// the crumbs of the model's 32-bit coordinates (a centre at 1e-8) shown
// as 0, and the same numbers in JSON.
TEST_F(bake_tool, bake_and_check_print_the_same_figures_in_the_same_columns)
{
    write_fan_sphere(path("ball.obj"), 32, 16, 1.2);
    {
        std::ofstream out(path("slab.obj"));
        out << "o slab\nv -0.7 0.1 0.1\nv 0.6 0.1 0.1\nv 0.6 1.3 0.3\nv -0.7 1.3 0.3\nvt 0 0\nvt 1 0\n"
               "vt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";
    }
    struct {
        const char *model, *type, *size, *position;
        std::vector<double> json_position;
    } cases[] = {{"ball.obj", "sphere", "2.400 x 2.400 x 2.400", "0.000, 0.000, 0.000", {0, 0, 0}},
                 {"slab.obj", "plane", "1.300 x 0.200 x 1.200", "0.050, 0.200, 0.700", {0.05, 0.2, 0.7}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        const std::vector<std::string> args = {path(c.model), "--type", c.type};
        std::vector<std::string> bake_args = args, check_args = args;
        bake_args.insert(bake_args.end(), {"-o", path("out.tga")});
        check_args.insert(check_args.begin(), "check");
        check_args.push_back("--bake");
        const tool_result baked = bake(bake_args), checked = run_tool(check_args, dir.string());
        ASSERT_EQ(baked.status, 0) << baked.out << baked.err;
        ASSERT_EQ(checked.status, 0) << checked.out << checked.err;
        const auto from_bake = table_cells(baked.out, 1), from_check = table_cells(checked.out, 1);
        std::vector<std::pair<std::string, std::string>> shared;
        for (const auto &cell : from_check)
            if (std::find_if(from_bake.begin(), from_bake.end(),
                             [&](const auto &other) { return other.first == cell.first; })
                != from_bake.end())
                shared.push_back(cell);
        std::vector<std::pair<std::string, std::string>> bake_shared;
        for (const auto &cell : from_bake)
            if (std::find(shared.begin(), shared.end(), cell) != shared.end())
                bake_shared.push_back(cell);
        EXPECT_EQ(bake_shared, shared) << baked.out << checked.out;
        EXPECT_EQ(shared.size(), 10u) << checked.out;  // method among them
        const std::pair<std::string, std::string> size = {"prim size", c.size},
                                                  position = {"position", c.position};
        EXPECT_NE(std::find(shared.begin(), shared.end(), size), shared.end()) << checked.out;
        EXPECT_NE(std::find(shared.begin(), shared.end(), position), shared.end()) << checked.out;

        bake_args.push_back("--json");
        check_args.push_back("--json");
        const std::vector<json_object> from_bake_json = json_objects(bake(bake_args).out),
                                       from_check_json = json_objects(run_tool(check_args, dir.string()).out);
        ASSERT_EQ(from_bake_json.size(), 1u);
        ASSERT_EQ(from_check_json.size(), 1u);
        EXPECT_EQ(from_bake_json[0].triple("size"), from_check_json[0].triple("size"));
        EXPECT_EQ(from_bake_json[0].triple("position"), from_check_json[0].triple("position"));
        // JSON rounds the figures as the tables do: no crumbs of the model's
        // 32-bit coordinates, no negative zero.
        const tool_result json = bake(bake_args);
        EXPECT_EQ(from_bake_json[0].triple("position"), c.json_position) << json.out;
        const size_t at = json.out.find("\"position\": ");
        ASSERT_NE(at, std::string::npos) << json.out;
        const std::string figures = json.out.substr(at, json.out.find(']', at) - at);
        EXPECT_EQ(figures.find('-'), std::string::npos) << json.out;
        EXPECT_EQ(figures.find('e'), std::string::npos) << json.out;
    }
}

// A map the viewer refuses is shown as a placeholder, so neither table
// gives a deviation for it: both print "-", while --json keeps the measure
// beside the verdict.
TEST_F(bake_tool, a_refused_map_shows_no_deviation_in_either_table)
{
    const std::string model = std::string(QELMPRIMS_FIXTURES) + "/one_colour.ac";
    const tool_result baked = bake({model, "-o", path("out.tga"), "--method", "layout"});
    const tool_result checked = run_tool({"check", model, "--bake", "--method", "layout"}, dir.string());
    for (const tool_result *r : {&baked, &checked}) {
        EXPECT_EQ(r->status, 1) << r->out << r->err;
        const auto cells = table_cells(r->out, 1);
        for (const char *column : {"largest", "rms"})
            EXPECT_NE(
                std::find(cells.begin(), cells.end(), std::make_pair(std::string(column), std::string("-"))),
                cells.end())
                << column << "\n"
                << r->out;
    }
    const std::vector<json_object> objects =
        json_objects(bake({model, "-o", path("out.tga"), "--json", "--method", "layout"}).out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].text("viewer"), "refused");
    EXPECT_FALSE(std::isnan(objects[0].number("largest"))) << objects[0].line;
}

TEST_F(bake_tool, targa_and_png_hold_the_same_map)
{
    write_fan_sphere(path("ball.obj"), 16, 8, 1);
    ASSERT_EQ(bake({path("ball.obj"), "-o", path("ball.tga"), "--size", "32x128"}).status, 0);
    ASSERT_EQ(bake({path("ball.obj"), "-o", path("ball.png"), "--size", "32x128"}).status, 0);
    const std::vector<unsigned char> tga = read_bytes(path("ball.tga"));
    // The exporter's layout, but this size: 24-bit, uncompressed, bottom-up.
    const std::vector<unsigned char> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 128, 0, 24, 0};
    ASSERT_EQ(tga.size(), 18u + 32 * 128 * 3);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), tga.begin()));
    const std::vector<unsigned char> png = read_bytes(path("ball.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    sculpt_image a, b;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path("ball.tga"), &a, &error)) << error;
    ASSERT_TRUE(read_sculpt_image(path("ball.png"), &b, &error)) << error;
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.rgb, b.rgb);
    // In the file, blue comes first: channel 2 of the first pixel.
    EXPECT_EQ(tga[18], a.rgb[2]);
    EXPECT_EQ(tga[20], a.rgb[0]);
}

TEST_F(bake_tool, sizes_outside_what_the_viewer_builds_are_usage_errors)
{
    write_fan_sphere(path("ball.obj"), 8, 4, 1);
    for (const char *size :
         {"64", "48x64", "4x256", "1024x64", "16x32", "512x256", "x64", "64x", "-64x64", "64x64x"}) {
        const tool_result r = bake({path("ball.obj"), "-o", path("ball.tga"), "--size", size});
        EXPECT_EQ(r.status, 2) << size;
        EXPECT_NE(r.err.find("power of two"), std::string::npos) << size << ": " << r.err;
    }
    // Sizes the viewer halves before reading them are refused, saying why.
    for (const char *size : {"512x128", "256x256", "256x128"}) {
        const tool_result r = bake({path("ball.obj"), "-o", path("ball.tga"), "--size", size});
        EXPECT_EQ(r.status, 2) << size;
        EXPECT_NE(r.err.find("it halves a sculpt map over 128 x 128 pixels"), std::string::npos)
            << size << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("ball.tga")));
    for (const char *size : {"8x128", "512x32", "128x128", "16X64"}) {
        const tool_result r = bake({path("ball.obj"), "-o", path("ball.tga"), "--size", size});
        EXPECT_EQ(r.status, 0) << size << r.err;
    }
}

TEST_F(bake_tool, names_follow_export_and_keep_twins_apart)
{
    // Three triangles; two objects share a name, one has a separator in it.
    {
        std::ofstream out(path("scene.obj"));
        int base = 0;
        for (const char *name : {"ball", "ball", "a/b"}) {
            out << "o " << name << "\nv 0 0 0\nv 1 0 0\nv 0 1 1\nvt 0 0\nvt 1 0\nvt 0 1\n";
            out << "f " << base + 1 << "/" << base + 1 << " " << base + 2 << "/" << base + 2 << " "
                << base + 3 << "/" << base + 3 << "\n";
            base += 3;
        }
    }
    const tool_result r = bake({path("scene.obj"), "-o", path("prim.tga"), "--json", "--type", "plane"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<json_object> objects = json_objects(r.out);
    ASSERT_EQ(objects.size(), 3u) << r.out;
    EXPECT_EQ(objects[0].text("file"), path("ball_prim.tga"));
    EXPECT_EQ(objects[1].text("file"), path("ball-2_prim.tga"));
    EXPECT_EQ(objects[2].text("file"), path("a_b_prim.tga"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a_b_prim.tga", "ball-2_prim.tga", "ball_prim.tga",
                                                 "scene.obj", "tool.err", "tool.out"}));
}

// Whether `bytes` are well-formed UTF-8 (RFC 3629): what a JSON reader
// takes.  Written out by code points rather than by the tool's own rule.
bool valid_utf8(const std::string &bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = (unsigned char)bytes[i];
        const int length = c < 0x80             ? 1
                           : (c & 0xe0) == 0xc0 ? 2
                           : (c & 0xf0) == 0xe0 ? 3
                           : (c & 0xf8) == 0xf0 ? 4
                                                : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        unsigned long code = length == 1 ? c : c & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = (unsigned char)bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// An object's name is whatever bytes the model file holds.  --json output
// stays valid JSON in UTF-8 all the same: well-formed UTF-8 passes through,
// control characters are escaped, and each byte outside a well-formed
// sequence is read as the Latin-1 character of that code, escaped.
TEST_F(bake_tool, json_is_valid_whatever_bytes_the_names_hold)
{
    struct {
        std::string name, json;
    } cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e"},
        {"caf\xe9", "caf\\u00e9"},  // Latin-1
        {"a\x80"
         "b\xff",
         "a\\u0080b\\u00ff"},                                             // stray bytes
        {"\xc0\xaf\xe0\x80\xaf", "\\u00c0\\u00af\\u00e0\\u0080\\u00af"},  // overlong
        {"\xed\xa0\x80", "\\u00ed\\u00a0\\u0080"},                        // a surrogate
        {"\xf4\x90\x80\x80", "\\u00f4\\u0090\\u0080\\u0080"},             // past U+10FFFF
        {"x\xe2\x82", "x\\u00e2\\u0082"},                                 // cut short
        {"q\"b\\s\x01\x7f", "q\\\"b\\\\s\\u0001\\u007f"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        {
            std::ofstream out(path("named.obj"), std::ios::binary);
            out << "o " << c.name << "\nv 0 0 0\nv 1 0 0\nv 0 1 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
        }
        const tool_result baked = bake(
            {path("named.obj"), "-o", path("named.tga"), "--type", "plane", "--json"});
        ASSERT_EQ(baked.status, 0) << baked.out << baked.err;
        EXPECT_TRUE(valid_utf8(baked.out)) << baked.out;
        EXPECT_NE(baked.out.find("{\"object\": \"" + c.json + "\", "), std::string::npos) << baked.out;
        const tool_result checked = run_tool(
            {"check", path("named.obj"), "--bake", "--type", "plane", "--json"}, dir.string());
        ASSERT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_TRUE(valid_utf8(checked.out)) << checked.out;
        EXPECT_NE(checked.out.find("{\"object\": \"" + c.json + "\", "), std::string::npos) << checked.out;
    }
}

// A picture goes beside its map (MAP.png, or MAP-preview.png for a PNG
// map) and replaces an earlier picture, but never a sculpt map: not the map
// it shows, not one baked before as a PNG under the picture's name, with
// bake, export or preview alike.
TEST_F(bake_tool, preview_pictures_never_replace_a_map)
{
    write_fan_sphere(path("ball.obj"), 16, 8, 1);
    // Twice: the second run replaces its own picture.
    for (int round = 0; round < 2; ++round) {
        const tool_result r = bake(
            {path("ball.obj"), "-o", path("ball.png"), "--preview", "--type", "torus"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("wrote " + path("ball-preview.png")), std::string::npos) << r.out;
    }
    const std::vector<unsigned char> png_map = read_bytes(path("ball.png"));
    auto map_kept = [&] { return read_bytes(path("ball.png")) == png_map; };
    sculpt_image picture;
    std::string error;
    ASSERT_TRUE(read_sculpt_image(path("ball-preview.png"), &picture, &error)) << error;
    EXPECT_GT(picture.width, 512);

    // A Targa bake's picture would be ball.png: the PNG map stays.
    const tool_result tga = bake({path("ball.obj"), "-o", path("ball.tga"), "--preview"});
    EXPECT_EQ(tga.status, 1) << tga.out << tga.err;
    EXPECT_NE(tga.err.find("not writing the picture '" + path("ball.png") + "': a sculpt map is there"),
              std::string::npos)
        << tga.err;
    EXPECT_TRUE(std::filesystem::exists(path("ball.tga")));
    EXPECT_TRUE(map_kept());

    // So does export's, and preview's own, by default or by -o.
    const tool_result exported = run_tool(
        {"export", path("ball.obj"), "-o", path("ball.tga"), "--preview", "--plugin", QELMPRIMS_PLUGIN_PATH},
        dir.string());
    EXPECT_EQ(exported.status, 1) << exported.out << exported.err;
    EXPECT_NE(exported.err.find("a sculpt map is there"), std::string::npos) << exported.err;
    EXPECT_TRUE(map_kept());
    for (const std::vector<std::string> &args : {std::vector<std::string>{"preview", path("ball.tga")},
                                                 {"preview", path("ball.png"), "-o", path("ball.png")},
                                                 {"preview", path("ball.tga"), "-o", path("./ball.png")}}) {
        const tool_result r = run_tool(args, dir.string());
        EXPECT_EQ(r.status, 2) << args[2] << r.out << r.err;
        EXPECT_NE(r.err.find("a sculpt map is there"), std::string::npos) << r.err;
        EXPECT_TRUE(map_kept());
    }
    const tool_result own = run_tool({"preview", path("ball.png")}, dir.string());
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.out.find("wrote " + path("ball-preview.png")), std::string::npos) << own.out;
    EXPECT_TRUE(map_kept());
}

TEST_F(bake_tool, object_without_texture_layout_fails_and_says_so)
{
    {
        std::ofstream out(path("flat.obj"));
        out << "o flat\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    }
    const tool_result r = bake({path("flat.obj"), "-o", path("flat.tga"), "--method", "layout"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("flat"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("texture"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("flat.tga")));
    // The fit needs no layout: by default the triangle is laid out as a plane.
    const tool_result fitted = bake({path("flat.obj"), "-o", path("flat.tga"), "--json"});
    EXPECT_EQ(fitted.status, 0) << fitted.out << fitted.err;
    EXPECT_NE(fitted.out.find("\"method\": \"fit\""), std::string::npos) << fitted.out;
    EXPECT_NE(fitted.out.find("\"type\": \"plane\""), std::string::npos) << fitted.out;
}

TEST_F(bake_tool, unreadable_model_is_a_usage_error)
{
    const tool_result r = bake({path("missing.obj")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.obj"), std::string::npos) << r.err;
}

}  // namespace
