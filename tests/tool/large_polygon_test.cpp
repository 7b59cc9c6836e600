// Models of one large polygon through the tool: the sculpt map it exports
// and the model it saves after an extrusion stay byte for byte what they
// were when the host cut polygons by walking their outline.  The cut's
// triangles reach the map (drawn in their order) and the extrusion (its
// areas and normals), so a different cut of the same polygon shows here.
// The maps are fixtures; the saved models, too large for that, are
// checked by their 64-bit FNV-1a hash.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct polygon_case {
    const char *name;
    int corners;
    int vertices;  // corner i uses vertex i % vertices
    bool star;     // radii from a fixed pseudo-random sequence, else 1
    uint64_t extruded_hash;
};

// One object, one surface of `corners` corners; corner i at angle
// 2 pi i / corners in texture space, its vertex on the unit circle (or at a
// random radius, for a star).  Numbers written with %.9g.
std::string polygon_model(const polygon_case &c)
{
    std::string text = "AC3Db\nMATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 0  trans 0\n"
                       "OBJECT world\nkids 1\nOBJECT poly\nname \"p\"\nnumvert "
                       + std::to_string(c.vertices) + "\n";
    char line[128];
    uint32_t seed = 29;
    for (int i = 0; i < c.vertices; ++i) {
        const double a = 2 * M_PI * i / c.vertices;
        double r = 1;
        if (c.star) {
            seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
            r = 0.3 + 0.7 * seed / 2147483648.0;
        }
        std::snprintf(line, sizeof line, "%.9g %.9g 0\n", r * std::cos(a), r * std::sin(a));
        text += line;
    }
    text += "numsurf 1\nSURF 0x10\nmat 0\nrefs " + std::to_string(c.corners) + "\n";
    for (int i = 0; i < c.corners; ++i) {
        const double a = 2 * M_PI * i / c.corners;
        std::snprintf(line, sizeof line, "%d %.9g %.9g\n", i % c.vertices, 0.5 + 0.5 * std::cos(a),
                      0.5 + 0.5 * std::sin(a));
        text += line;
    }
    return text + "kids 0\n";
}

void PrintTo(const polygon_case &c, std::ostream *out)
{
    *out << c.name;
}

uint64_t fnv1a(const std::vector<unsigned char> &bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

class large_polygon : public scratch_dir, public ::testing::WithParamInterface<polygon_case> {};

TEST_P(large_polygon, exports_and_extrudes_as_before)
{
    const polygon_case &c = GetParam();
    const std::string model = path(std::string(c.name) + ".ac");
    std::ofstream(model) << polygon_model(c);
    tool_options bounded;
    bounded.timeout_seconds = 600;

    const std::string map = path("map.tga");
    tool_result exported =
        run_tool({"export", model, "-o", map, "--plugin", QELMPRIMS_PLUGIN_PATH}, dir.string(), bounded);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(read_bytes(map) == read_bytes(std::string(QELMPRIMS_FIXTURES) + "/large_polygons/" + c.name + ".tga"))
        << "the map differs from tests/fixtures/large_polygons/" << c.name << ".tga";

    const std::string saved = path("extruded.ac");
    tool_result extruded = run_tool(
        {"extrude", model, "--select", "#0:*", "-o", saved, "--plugin", QELMPRIMS_PLUGIN_PATH}, dir.string(), bounded);
    ASSERT_EQ(extruded.status, 0) << extruded.err;
    EXPECT_EQ(fnv1a(read_bytes(saved)), c.extruded_hash);
}

INSTANTIATE_TEST_SUITE_P(cases, large_polygon,
                         ::testing::Values(polygon_case{"circle", 4096, 4096, false, 0xbb8a345974d6c27eull},
                                           polygon_case{"star", 3000, 3000, true, 0x513f8dc78b81dffdull},
                                           polygon_case{"three_points", 4095, 3, false, 0x842529c05acceea9ull}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
