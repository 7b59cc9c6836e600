// The base models of examples/ are sculpt-ready: each, in either format,
// made into a map of its own stitching type, gives a prim that follows it,
// by the tool's own measure (check, both ways between the surfaces, in
// percent of the object's longest side).
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// One colour step of a map channel, in percent of the side it spans.
constexpr double COLOUR_STEP_PERCENT = 100.0 / 255;

// The exporter floors twice (each sample, then each 8 x 8 block's mean),
// which alone may move a vertex by 2 sqrt(3) / 255 of the side, 1.36%
// (derived in tests/check/check_tool_test.cpp); the prim's facets add
// their sagitta, r (1 - cos(pi / 32)) for the 32 quads around each model,
// at most 0.24% of the longest side here.
constexpr double EXPORT_BOUND_PERCENT = 1.6;

// The number after "key": in check's JSON for its one object.
double json_number(const std::string &json, const std::string &key)
{
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

class base_models : public scratch_dir {};

TEST_F(base_models, bake_within_a_colour_step_and_export_within_its_rounding)
{
    for (const char *name : {"sphere", "torus", "cylinder", "plane"})
        for (const char *format : {".ac", ".obj"}) {
            const std::string model = std::string(QELMPRIMS_EXAMPLES) + "/" + name + format;
            for (const bool bake : {true, false}) {
                std::vector<std::string> args = {"check", model, "--type", name, "--json"};
                if (bake)
                    args.push_back("--bake");
                const tool_result r = run_tool(args, dir.string());
                const std::string what = model + (bake ? " baked" : " exported");
                ASSERT_EQ(r.status, 0) << what << ": " << r.err;
                EXPECT_NE(r.out.find("\"viewer\": \"accepted\""), std::string::npos) << what << ": " << r.out;
                EXPECT_EQ(json_number(r.out, "black"), 0) << what << ": " << r.out;
                const double largest = json_number(r.out, "largest");
                EXPECT_GE(largest, 0) << what << ": " << r.out;
                EXPECT_LE(largest, bake ? COLOUR_STEP_PERCENT : EXPORT_BOUND_PERCENT) << what << ": " << r.out;
            }
        }
}

}  // namespace
