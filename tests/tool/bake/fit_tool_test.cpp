// bake's fit through the tool, on models made as other modellers make
// them: each prim decoded as the viewer decodes it, placed at the size and
// position bake prints, and measured against its piece of the model both
// ways; its grid vertices at every level the viewer reads on the surface;
// no face turned against the model; the type and the files as told.
#include "tests/tool/bake/bake_json.h"
#include "tests/tool/bake/bake_models.h"
#include "tests/tool/bake/fit_models.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include "sculpt/sculpt_decode.h"
#include "sculpt/sculpt_image.h"
#include "sculpt/surface_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The model's triangles in world axes: (x, y, z) stands at (-x, z, y).
std::vector<point3> world_triangles(const mesh_model &m)
{
    std::vector<point3> corners;
    for (const auto &f : m.faces)
        for (size_t k = 1; k + 1 < f.size(); ++k)
            for (int i : {f[0], f[k], f[k + 1]}) {
                const mesh_model::point p = m.points[size_t(i)];
                corners.push_back({-p.x, p.z, p.y});
            }
    return corners;
}

double longest_side(const std::vector<point3> &corners)
{
    point3 low = corners[0], high = corners[0];
    for (const point3 &p : corners) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

struct prim_check {
    double largest = 0, rms = 0;  // percent of the piece's longest side, the larger way
    double folded = 0;            // percent of the prim's area facing against the model
    // The farthest grid vertex of levels 1 to 3 from the model, in shares
    // of half a colour step (see check_prim).
    double off_surface = 0;
};

// The prim of `map` as the viewer builds it, at the printed size and
// position (world axes), against `piece` (world axes).
prim_check check_prim(const sculpt_image &map, sculpt_type type, const std::vector<double> &size,
                      const std::vector<double> &position, const std::vector<point3> &piece)
{
    prim_check result;
    const surface_index model = build_surface_index(piece);
    const double longest = longest_side(piece);
    // Half a colour step along each axis, and the printed figures'
    // rounding to the millimetre, bound a vertex's distance; `off_surface`
    // is in shares of that bound.
    double bound = 0;
    for (double side : size)
        bound += std::pow(side / 255 / 2 + 0.0005 + 0.0005 / 2, 2);
    const double step = std::sqrt(bound);
    for (int level = 1; level <= SCULPT_HIGHEST_LEVEL; ++level) {
        sculpt_options options;
        options.type = type;
        options.level = level;
        const sculpt_mesh mesh = decode_sculpt_map(map, options);
        std::vector<point3> prim;
        for (const sculpt_vec3 &p : mesh.positions) {
            prim.push_back({position[0] + size[0] * p.x, position[1] + size[1] * p.y, position[2] + size[2] * p.z});
            result.off_surface = std::max(result.off_surface, distance_to_surface(model, prim.back()) / step);
        }
        if (level < SCULPT_HIGHEST_LEVEL)
            continue;
        std::vector<point3> triangles;
        double area = 0, against = 0;
        const std::vector<int> order = sculpt_mesh_triangles(mesh);
        for (size_t i = 0; i < order.size(); i += 3) {
            const point3 a = prim[size_t(order[i])], b = prim[size_t(order[i + 1])], c = prim[size_t(order[i + 2])];
            triangles.insert(triangles.end(), {a, b, c});
            const point3 n = cross(minus(b, a), minus(c, a));
            const double twice = std::sqrt(dot(n, n));
            const surface_point near =
                nearest_on_surface(model, {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3});
            const point3 *t = &piece[size_t(near.triangle) * 3];
            // World axes turn the model without mirroring it, so its
            // faces wind as they did.
            const point3 m = cross(minus(t[1], t[0]), minus(t[2], t[0]));
            area += twice;
            if (dot(n, m) < 0)
                against += twice;
        }
        result.folded = area > 0 ? 100 * against / area : 0;
        const surface_deviation out = measure_deviation(triangles, model, 6);
        // By area: a coarse model's few triangles would put most samples
        // on its edges and corners.
        const surface_deviation back = measure_deviation_by_area(piece, build_surface_index(triangles), 20000);
        result.largest = 100 * std::max(out.largest, back.largest) / longest;
        result.rms = 100 * std::max(out.rms, back.rms) / longest;
    }
    return result;
}

struct fit_case {
    std::string name;           // the object's name, and the case's
    std::vector<mesh_model> pieces;  // each a separate piece, each measured on its own
    std::vector<sculpt_type> types;  // the type told for each piece's prim
    double largest, rms;        // bounds, percent of the piece's longest side
    std::string notice;         // a notice bake must give ("" for none)
    // The model bake reads, when it is not the pieces together: the
    // holed sphere, whose prim spans the hole as its closed piece does.
    mesh_model given;
};

class fit_tool : public scratch_dir {};

TEST_F(fit_tool, models_of_other_modellers_come_out_close_unfolded_and_typed)
{
    mesh_model holed = sphere_model(48, 24, 1);
    const mesh_model closed = holed;
    holed.faces.erase(holed.faces.begin() + 48 * 11 + 5);  // one quad near the equator
    const mesh_model ball = sphere_model(32, 16, 0.8), tube = bent_tube_model(24, 48, 2, 0.3);
    // A cube with one face turned inside out, as a modeller leaves it when
    // a face is flipped by hand: the fit winds it back with the others.
    // That face's quad is cut along its other diagonal.
    mesh_model turned = cube_model(1);
    std::reverse(turned.faces[2].begin(), turned.faces[2].end());
    // The cube as another modeller writes it: two faces start a corner
    // on, so their quads are cut along the other diagonals.
    mesh_model quads = cube_model(1);
    for (size_t f : {0, 3})
        std::rotate(quads.faces[f].begin(), quads.faces[f].begin() + 3, quads.faces[f].end());
    std::vector<fit_case> cases = {
        {"cube", {cube_model(1)}, {SCULPT_SPHERE}, 1.5, 0.3, "", {}},
        {"vase", {vase_model(48, 40)}, {SCULPT_SPHERE}, 1.5, 0.3, "", {}},
        {"head", {head_model()}, {SCULPT_SPHERE}, 3, 0.6, "", {}},
        {"can", {lathe_model(32, 8, [](int) { return 0.5; }, [](int j) { return 2.0 * j / 8; }, true)},
         {SCULPT_SPHERE}, 1, 0.3, "", {}},
        {"tube", {tube}, {SCULPT_CYLINDER}, 1, 0.3, "", {}},
        {"ring", {torus_model(48, 24, 1, 0.35)}, {SCULPT_TORUS}, 1, 0.3, "", {}},
        {"terrain", {terrain_model(40, 4, 0.3)}, {SCULPT_PLANE}, 1, 0.3, "", {}},
        {"pair", {ball, tube}, {SCULPT_SPHERE, SCULPT_CYLINDER}, 1, 0.3, "", {}},
        {"holed", {closed}, {SCULPT_SPHERE}, 1, 0.3, "1 hole spanned as if closed", holed},
        {"turned", {cube_model(1)}, {SCULPT_SPHERE}, 1.5, 0.3, "", turned},
        {"quads", {quads}, {SCULPT_SPHERE}, 1.5, 0.3, "", {}},
    };
    for (fit_case &c : cases) {
        SCOPED_TRACE(c.name);
        mesh_model whole = c.given;
        if (whole.faces.empty())
            for (size_t i = 0; i < c.pieces.size(); ++i)
                whole.append(c.pieces[i], 4.0 * i, 0, 0);
        write_obj(path(c.name + ".obj"), whole, c.name);
        const tool_result r =
            run_tool({"bake", path(c.name + ".obj"), "-o", path("prim.tga"), "--json"}, dir.string());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        if (!c.notice.empty())
            EXPECT_NE(r.err.find(c.notice), std::string::npos) << r.err;
        const std::vector<json_object> objects = json_objects(r.out);
        ASSERT_EQ(objects.size(), c.pieces.size()) << r.out;
        // The pieces largest first; twins' names after the first.
        for (size_t i = 0; i < objects.size(); ++i) {
            const json_object &o = objects[i];
            EXPECT_EQ(o.text("method"), "fit") << o.line;
            EXPECT_EQ(o.text("type"), sculpt_type_name(c.types[i])) << o.line;
            EXPECT_EQ(o.text("viewer"), "accepted") << o.line;
            const std::string file =
                c.pieces.size() == 1 ? path("prim.tga")
                                     : path(c.name + (i ? "-" + std::to_string(i + 1) : "") + "_prim.tga");
            ASSERT_EQ(o.text("file"), file) << o.line;
            sculpt_image map;
            std::string error;
            ASSERT_TRUE(read_sculpt_image(file, &map, &error)) << error;
            // Which piece is this prim's: the one whose box its position is the middle of.
            const std::vector<double> size = o.triple("size"), position = o.triple("position");
            ASSERT_EQ(size.size(), 3u) << o.line;
            ASSERT_EQ(position.size(), 3u) << o.line;
            size_t which = 0;
            double nearest = INFINITY;
            for (size_t k = 0; k < c.pieces.size(); ++k) {
                mesh_model moved;
                moved.append(c.pieces[k], 4.0 * k, 0, 0);
                const std::vector<point3> w = world_triangles(moved);
                point3 low = w[0], high = w[0];
                for (const point3 &p : w) {
                    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
                }
                const double d = std::fabs((low.x + high.x) / 2 - position[0]);
                if (d < nearest) {
                    nearest = d;
                    which = k;
                }
            }
            mesh_model piece;
            piece.append(c.pieces[which], 4.0 * which, 0, 0);
            const prim_check got = check_prim(map, c.types[i], size, position, world_triangles(piece));
            EXPECT_LE(got.largest, c.largest) << o.line;
            EXPECT_LE(got.rms, c.rms) << o.line;
            EXPECT_LE(got.folded, 1.0) << o.line;
            EXPECT_LE(got.off_surface, 1.0) << o.line;
        }
    }
}

// A layout that is no sculpt sheet (the cube's faces share the texture
// square) is fitted under auto, and baked by its layout when asked; a
// sculpt sheet is baked by its layout under auto, and fitted when asked;
// check --bake measures what bake makes.
TEST_F(fit_tool, method_auto_keeps_a_sculpt_sheet_and_fits_the_rest)
{
    write_obj(path("cube.obj"), cube_model(1), "cube");
    const tool_result fitted = run_tool({"bake", path("cube.obj"), "-o", path("cube.tga"), "--json"}, dir.string());
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(json_objects(fitted.out).at(0).text("method"), "fit");
    const tool_result laid = run_tool(
        {"bake", path("cube.obj"), "-o", path("cube.tga"), "--json", "--method", "layout"}, dir.string());
    ASSERT_EQ(laid.status, 0) << laid.err;
    EXPECT_EQ(json_objects(laid.out).at(0).text("method"), "layout");
    write_grid_model(path("ball.obj"), SCULPT_SPHERE, 32, 32);
    for (const char *method : {"auto", "fit"}) {
        const tool_result r =
            run_tool({"bake", path("ball.obj"), "-o", path("ball.tga"), "--json", "--method", method}, dir.string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(json_objects(r.out).at(0).text("method"), method == std::string("fit") ? "fit" : "layout");
        EXPECT_EQ(json_objects(r.out).at(0).text("type"), "sphere");
    }
    // check --bake measures what bake makes, and says how.
    const tool_result checked = run_tool({"check", path("cube.obj"), "--bake", "--json"}, dir.string());
    ASSERT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(json_objects(checked.out).at(0).text("method"), "fit");
    EXPECT_EQ(json_objects(checked.out).at(0).text("type"), "sphere");
    EXPECT_NEAR(json_objects(checked.out).at(0).number("largest"), json_objects(fitted.out).at(0).number("largest"),
                1e-9);
}

}  // namespace
