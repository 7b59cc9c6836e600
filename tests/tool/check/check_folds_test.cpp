// Prims that lie on their model's surface but face the wrong way: a layout
// that runs the other way round turns the whole prim inside out, a face
// laid out mirrored folds part of it over.  check measures the share of
// the prim's area that faces inward; bake writes maps that face outward.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class check_folds : public scratch_dir {
protected:
    tool_result check(std::vector<std::string> args)
    {
        args.insert(args.begin(), "check");
        args.insert(args.end(), {"--json", "--plugin", QELMPRIMS_PLUGIN_PATH});
        return run_tool(args, dir.string());
    }
};

double json_number_after(const std::string &json, const std::string &key)
{
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::stod(json.substr(at + key.size() + 4));
}

// The example torus with its texture layout's u turned round: 1 - u.
std::string mirrored_torus()
{
    std::ifstream in(QELMPRIMS_EXAMPLES "/torus.obj");
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("vt ", 0) == 0) {
            std::istringstream words(line.substr(3));
            double u, v;
            words >> u >> v;
            out << "vt " << 1 - u << " " << v << "\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

// A cube, its faces wound outward, laid out as a cross of six squares in a
// grid of 4 x 3 cells, as modellers lay out a box: as a sphere its prim
// lies near the cube but folds over where the cells meet.
std::string cross_laid_cube()
{
    std::string text = "o cube\n"
                       "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";
    const struct {
        int corners[4];  // counter-clockwise seen from outside
        int column, row;  // the cell of the cross
    } faces[] = {
        {{1, 4, 3, 2}, 1, 0}, {{5, 6, 7, 8}, 1, 2}, {{1, 2, 6, 5}, 1, 1},
        {{4, 8, 7, 3}, 3, 1}, {{1, 5, 8, 4}, 0, 1}, {{2, 3, 7, 6}, 2, 1},
    };
    int vt = 0;
    for (const auto &f : faces) {
        const double u0 = f.column / 4.0, v0 = f.row / 3.0;
        const double us[4] = {u0, u0 + 0.25, u0 + 0.25, u0}, vs[4] = {v0, v0, v0 + 1 / 3.0, v0 + 1 / 3.0};
        for (int k = 0; k < 4; ++k)
            text += "vt " + std::to_string(us[k]) + " " + std::to_string(vs[k]) + "\n";
        text += "f";
        for (int k = 0; k < 4; ++k)
            text += " " + std::to_string(f.corners[k]) + "/" + std::to_string(++vt);
        text += "\n";
    }
    return text;
}

TEST_F(check_folds, inward_faces_are_measured_and_the_bake_faces_outward)
{
    const struct {
        const char *what;
        std::string model;
        const char *type;
        double exported_low, exported_high;  // the exporter's map, folded percent
        double baked_high;
        const char *told;  // in the advice on the exporter's map, or null
    } cases[] = {
        {"the torus as laid out", "", "torus", 0, 1, 1, nullptr},
        {"the torus laid out the other way round", mirrored_torus(), "torus", 99, 100, 1, "is inside out"},
        {"a cube laid out as a cross, as a sphere", cross_laid_cube(), "sphere", 5, 60, 60, "folds over itself"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string model = c.model.empty() ? std::string(QELMPRIMS_EXAMPLES "/torus.obj") : path("model.obj");
        if (!c.model.empty())
            std::ofstream(model) << c.model;
        const tool_result exported = check({model, "--type", c.type});
        const double folded = json_number_after(exported.out, "folded");
        EXPECT_GE(folded, c.exported_low) << exported.out;
        EXPECT_LE(folded, c.exported_high) << exported.out;
        if (c.told)
            EXPECT_NE(exported.err.find(c.told), std::string::npos) << exported.err;
        else
            EXPECT_EQ(exported.err.find("inward"), std::string::npos) << exported.err;
        const tool_result baked = check({model, "--type", c.type, "--bake"});
        EXPECT_LE(json_number_after(baked.out, "folded"), c.baked_high) << baked.out;
    }
}

}  // namespace
