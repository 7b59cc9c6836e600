// Exported sculpt maps of models whose bytes can be told beforehand, through
// the qelmprims tool and the built plug-in: whole files computed here from
// the geometry where the drawing is exact, and otherwise the facts that
// follow from the normalisation (flat channels, channel ranges, black
// blocks where nothing is drawn).
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct corner_ref {
    int vertex;
    float u, v;
};

struct model {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::vector<corner_ref>> surfaces;
    int subdiv = 0;

    int vertex(float x, float y, float z)
    {
        vertices.push_back({x, y, z});
        return int(vertices.size()) - 1;
    }
    // A flat quad of four new vertices.
    void quad(const std::array<std::array<float, 3>, 4> &p, float u0, float v0, float u1, float v1)
    {
        int a = vertex(p[0][0], p[0][1], p[0][2]), b = vertex(p[1][0], p[1][1], p[1][2]);
        int c = vertex(p[2][0], p[2][1], p[2][2]), d = vertex(p[3][0], p[3][1], p[3][2]);
        surfaces.push_back({{a, u0, v0}, {b, u1, v0}, {c, u1, v1}, {d, u0, v1}});
    }

    std::string ac_text() const
    {
        std::string s = "AC3Db\nMATERIAL \"\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  "
                        "shi 10  trans 0\nOBJECT world\nkids 1\nOBJECT poly\nname \"shape\"\n";
        char line[200];
        if (subdiv) {
            std::snprintf(line, sizeof line, "subdiv %d\n", subdiv);
            s += line;
        }
        std::snprintf(line, sizeof line, "numvert %zu\n", vertices.size());
        s += line;
        for (auto &v : vertices) {
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", v[0], v[1], v[2]);
            s += line;
        }
        std::snprintf(line, sizeof line, "numsurf %zu\n", surfaces.size());
        s += line;
        for (auto &surface : surfaces) {
            std::snprintf(line, sizeof line, "SURF 0x%s\nmat 0\nrefs %zu\n", surface.size() < 3 ? "2" : "20",
                          surface.size());
            s += line;
            for (auto &c : surface) {
                std::snprintf(line, sizeof line, "%d %.9g %.9g\n", c.vertex, c.u, c.v);
                s += line;
            }
        }
        return s + "kids 0\n";
    }
};

// A 512 x 512 map of three bytes a pixel, as a function of column and row.
using map_pixel = std::function<std::array<int, 3>(int column, int row)>;

// The sculpt map file of a map: header, then 8 x 8 block sums shifted right
// by 6, rows from v = 0, channels stored 2, 1, 0.
std::vector<unsigned char> sculpt_file_of(const map_pixel &pixel)
{
    std::vector<unsigned char> bytes = sculpt_map_header();
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            int sum[3] = {0, 0, 0};
            for (int y = 8 * r; y < 8 * r + 8; ++y)
                for (int x = 8 * c; x < 8 * c + 8; ++x) {
                    auto p = pixel(x, y);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += p[k];
                }
            bytes.push_back((unsigned char)(sum[2] >> 6));
            bytes.push_back((unsigned char)(sum[1] >> 6));
            bytes.push_back((unsigned char)(sum[0] >> 6));
        }
    return bytes;
}

// One stored pixel of a sculpt map file, as channels 0, 1, 2.
std::array<int, 3> block(const std::vector<unsigned char> &file, int column, int row)
{
    size_t at = 18 + 3 * (size_t(row) * 64 + column);
    return {file[at + 2], file[at + 1], file[at]};
}

class sampling_export : public scratch_dir {
protected:
    // Writes the model, exports it, and returns the sculpt map's bytes.
    std::vector<unsigned char> exported(const model &m, const std::vector<std::string> &extra = {})
    {
        std::string model_path = path("model" + std::to_string(++exports_) + ".ac");
        std::string text = m.ac_text();
        write_bytes(model_path, std::vector<unsigned char>(text.begin(), text.end()));
        std::string out = path("map" + std::to_string(exports_) + ".tga");
        std::vector<std::string> args = {"export", model_path, "-o", out, "--plugin", QELMPRIMS_PLUGIN_PATH};
        args.insert(args.end(), extra.begin(), extra.end());
        tool_result r = run_tool(args, dir.string());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<unsigned char> bytes = read_bytes(out);
        EXPECT_EQ(bytes.size(), 12306u);
        return bytes;
    }
    int exports_ = 0;
};

// A flat square in y = 0 whose x and z run with u and v from `low` to
// `high`.  Its two fan triangles put every sample on whole map columns, so
// each pixel gets the channel value of its own column and row.
model flat_square(float low, float high)
{
    model m;
    m.quad({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}, low, low, high, high);
    return m;
}

TEST_F(sampling_export, flat_square_filling_the_texture_is_linear_in_u_and_v)
{
    // c0 = 1 - u, c1 = v, c2 = 0 at u = X / 512, v = Y / 512.  255 X / 512
    // is never within rounding of a whole number inside the map, so the
    // repeated additions land on these bytes.
    auto expected = sculpt_file_of([](int x, int y) {
        return std::array<int, 3>{255 * (512 - x) / 512, 255 * y / 512, 0};
    });
    EXPECT_EQ(exported(flat_square(0, 1)), expected);
}

TEST_F(sampling_export, texture_coordinates_outside_the_square_draw_their_part_inside)
{
    // u and v from -0.5 to 1.5: map positions -256 to 768, so every span
    // starts far left of the map and every triangle far above it.  At
    // column X the position is x = (X + 256) / 1024.
    auto expected = sculpt_file_of([](int x, int y) {
        return std::array<int, 3>{255 * (768 - x) / 1024, 255 * (y + 256) / 1024, 0};
    });
    EXPECT_EQ(exported(flat_square(-0.5f, 1.5f)), expected);
}

TEST_F(sampling_export, surfaces_of_fewer_than_three_corners_draw_nothing)
{
    model m = flat_square(0, 1);
    int a = m.vertex(0.5f, 0, 0.5f), b = m.vertex(0.25f, 0, 0.75f);
    m.surfaces.push_back({{a, 0.2f, 0.2f}, {b, 0.8f, 0.8f}});
    m.surfaces.push_back({{b, 0.5f, 0.5f}});
    EXPECT_EQ(exported(m), exported(flat_square(0, 1)));
}

TEST_F(sampling_export, coinciding_vertices_give_a_black_map)
{
    model m;
    m.quad({{{2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}}}, 0, 0, 1, 1);
    EXPECT_EQ(exported(m), black_sculpt_map());
}

// Six faces of a box on its eight shared corners, wound outwards, each face
// on one cell of a 3 x 2 grid of the texture.
model box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    model m;
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                m.vertex(xs[i], ys[j], zs[k]);
    auto at = [](int i, int j, int k) { return i * 4 + j * 2 + k; };
    auto cell = [&](int i, int j, std::array<int, 4> corners) {
        float u0 = i / 3.0f, v0 = j / 2.0f, u1 = (i + 1) / 3.0f, v1 = (j + 1) / 2.0f;
        m.surfaces.push_back(
            {{corners[0], u0, v0}, {corners[1], u1, v0}, {corners[2], u1, v1}, {corners[3], u0, v1}});
    };
    cell(0, 0, {at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)});  // x high
    cell(1, 0, {at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)});  // x low
    cell(2, 0, {at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0)});  // y high
    cell(0, 1, {at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)});  // y low
    cell(1, 1, {at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)});  // z high
    cell(2, 1, {at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0)});  // z low
    return m;
}

// For each face: the channel it holds constant, and that channel's byte.
struct flat_face {
    int channel, byte;
};

void expect_faces(const std::vector<unsigned char> &file, const flat_face (&faces)[6])
{
    // Blocks well inside each cell, clear of its edges and of the enlarged
    // pass's margin: cells are 21.3 blocks wide and 32 high.
    for (int face = 0; face < 6; ++face) {
        int i = face % 3, j = face / 3;
        int c0 = int(std::ceil(i * 64 / 3.0)) + 1, c1 = int((i + 1) * 64 / 3.0) - 2;
        int r0 = j * 32 + 1, r1 = j * 32 + 30;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ASSERT_EQ(block(file, c, r)[faces[face].channel], faces[face].byte)
                    << "face " << face << " block " << c << "," << r;
    }
}

TEST_F(sampling_export, cube_faces_hold_their_side_at_the_extremes)
{
    std::vector<unsigned char> file = exported(box(-1, -1, -1, 1, 1, 1));
    // Mirrored x: the x = 1 face is 0 in channel 0, x = -1 is 255; z is
    // channel 1 and y channel 2.
    const flat_face faces[6] = {{0, 0}, {0, 255}, {2, 255}, {2, 0}, {1, 255}, {1, 0}};
    expect_faces(file, faces);
    int lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            for (int k = 0; k < 3; ++k) {
                lowest[k] = std::min(lowest[k], block(file, c, r)[k]);
                highest[k] = std::max(highest[k], block(file, c, r)[k]);
            }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lowest[k], 0) << k;
        EXPECT_EQ(highest[k], 255) << k;
    }
}

TEST_F(sampling_export, box_of_unequal_sides_keeps_its_proportions)
{
    // 4 by 2 by 1: the scale is 1/4, so y reaches 0.5 and z 0.25.
    std::vector<unsigned char> file = exported(box(0, 0, 0, 4, 2, 1));
    const flat_face faces[6] = {{0, 0}, {0, 255}, {2, 127}, {2, 0}, {1, 63}, {1, 0}};
    expect_faces(file, faces);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            EXPECT_LE(block(file, c, r)[1], 63);
            EXPECT_LE(block(file, c, r)[2], 127);
        }
}

TEST_F(sampling_export, triangle_covers_its_corner_of_the_map_and_the_rest_stays_black)
{
    // (0, 0), (0.5, 0), (0, 0.5), flat in y and pale in channel 0, so that
    // no drawn pixel is black.
    model m;
    int a = m.vertex(0, 0, 0), b = m.vertex(1, 0, 0), c = m.vertex(0, 0, 1);
    m.vertex(4, 0, 0);  // widens the box: channel 0 stays above 0.75
    m.surfaces.push_back({{a, 0, 0}, {b, 0.5f, 0}, {c, 0, 0.5f}});
    std::vector<unsigned char> file = exported(m);
    for (int r = 0; r < 64; ++r)
        for (int col = 0; col < 64; ++col) {
            auto p = block(file, col, r);
            EXPECT_EQ(p[2], 0);
            // Every pixel of a block whose corners lie under the exact
            // pass's diagonal is drawn; the enlarged pass reaches to about
            // column plus row 258.6.
            if (8 * col + 7 + 8 * r + 7 <= 255) {
                EXPECT_GE(p[0], 191) << col << "," << r;
            }
            if (8 * col + 8 * r > 260) {
                EXPECT_EQ(p, (std::array<int, 3>{0, 0, 0})) << col << "," << r;
            }
        }
}

TEST_F(sampling_export, polygon_of_five_corners_is_drawn_through_the_hosts_triangles)
{
    // A flat regular pentagon, x and z running with u and v: well inside
    // it each block is close to the plain linear values.
    model m;
    const double pi = std::acos(-1.0);
    std::vector<corner_ref> corners;
    for (int k = 0; k < 5; ++k) {
        float u = float(0.5 + 0.45 * std::cos(2 * pi * k / 5)),
              v = float(0.5 + 0.45 * std::sin(2 * pi * k / 5));
        corners.push_back({m.vertex(u, 0, v), u, v});
    }
    m.surfaces.push_back(corners);
    float u_low = 1, u_high = 0, v_low = 1, v_high = 0;
    for (auto &c : corners) {
        u_low = std::min(u_low, c.u), u_high = std::max(u_high, c.u);
        v_low = std::min(v_low, c.v), v_high = std::max(v_high, c.v);
    }
    const double extent = std::max(u_high - u_low, v_high - v_low);
    std::vector<unsigned char> file = exported(m);
    int inside = 0;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            // Inside the pentagon's inscribed circle, with a block to spare.
            double du = (c * 8 + 4) / 512.0 - 0.5, dv = (r * 8 + 4) / 512.0 - 0.5;
            if (std::sqrt(du * du + dv * dv) > 0.45 * std::cos(pi / 5) - 12 / 512.0)
                continue;
            ++inside;
            double u = (c * 8 + 3.5) / 512.0, v = (r * 8 + 3.5) / 512.0;
            auto p = block(file, c, r);
            // Rounding each pixel down and each block's sum down costs
            // half a byte each on average.
            EXPECT_NEAR(p[0], 255 * (1 - (u - u_low) / extent) - 1, 1.0) << c << "," << r;
            EXPECT_NEAR(p[1], 255 * (v - v_low) / extent - 1, 1.0) << c << "," << r;
            EXPECT_EQ(p[2], 0);
        }
    EXPECT_GT(inside, 1000);
}

TEST_F(sampling_export, subdivided_object_is_drawn_from_its_smoothed_form)
{
    model cube = box(-1, -1, -1, 1, 1, 1);
    std::vector<unsigned char> plain = exported(cube);
    std::vector<unsigned char> by_option = exported(cube, {"--subdiv", "2"});
    cube.subdiv = 2;
    std::vector<unsigned char> by_file = exported(cube);
    EXPECT_EQ(by_option, by_file);
    EXPECT_NE(by_option, plain);
    // The rounded form no longer holds a face flat: near a corner of the
    // x = 1 face channel 0 has left 0, while the face's middle is still the
    // form's largest x.
    EXPECT_EQ(block(plain, 3, 3)[0], 0);
    EXPECT_LE(block(by_file, 10, 16)[0], 2);
    EXPECT_NE(block(by_file, 3, 3)[0], 0);
}

}  // namespace
