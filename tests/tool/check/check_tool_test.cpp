// qelmprims check on whole models, through the tool and the built plug-in:
// how far the viewer's prim strays from the bundled sphere, and a map the
// viewer refuses.
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double percent(const std::string &cell)
{
    return std::stod(cell.substr(0, cell.find('%')));
}

class check_tool : public scratch_dir {
protected:
    tool_result check(const std::string &model)
    {
        return run_tool({"check", model, "--plugin", QELMPRIMS_PLUGIN_PATH}, dir.string());
    }
};

// The bound on the sphere's deviation, in percent of its longest side m
// (the diameter 2R of the unit sphere, so R = m / 2):
//
// Quantisation.  The exporter floors each channel to 1/255 of m, then the
// 8 x 8 box filter floors the block's mean again: each channel read back
// is short of the block's true mean by less than 2/255, so a decoded
// vertex lies less than 2 sqrt(3) / 255 m = 1.36% of m from the mean of
// its block.  A point of a decoded triangle, a weighted mean of three
// vertices, is off by no more than that either.
//
// Faceting.  The sphere has 32 x 32 quads, each spanning 1/32 of u and v;
// the map's blocks are 1/64 wide, and the viewer reads every second one,
// so each block lies inside one planar facet and its mean lies on that
// facet.  (The one exception is the pole pixel's top map row, which the
// enlarged drawing pass fills from two neighbouring pole triangles; that
// patch is narrower than a facet, so the bound below holds for it too.)  A facet spans 2 pi / 32 of longitude and pi / 32 of latitude;
// its half-diagonal is a = 0.1098 rad, so its points lie at least
// R cos a from the centre.  A decoded triangle is half of a grid quad of
// the same angular size, so its points lie at least R cos a cos a from
// the centre.  The sphere model is convex with its vertices on radius R,
// so from a point inside it the model's surface is no farther than the
// radius R along the ray from the centre: at most
// R (1 - cos^2 a) = 0.0120 R = 0.60% of m.  (The triangles at the poles,
// fanned from a pole vertex read a little off the axis, are narrower.)
//
// Together: 1.36% + 0.60% = 1.96% of m.  The samples on each decoded
// triangle can only miss the worst point, never exceed it.
constexpr double SPHERE_DEVIATION_BOUND_PERCENT = 1.96;

TEST_F(check_tool, sphere_stays_within_the_derived_bound)
{
    const tool_result r = check(std::string(QELMPRIMS_EXAMPLES) + "/sphere.ac");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> row = table_row(r.out, 1);
    ASSERT_GE(row.size(), 12u) << r.out;
    EXPECT_EQ(row[1], "sphere");
    const double largest = percent(row[2]), rms = percent(row[3]);
    EXPECT_LE(largest, SPHERE_DEVIATION_BOUND_PERCENT) << r.out;
    EXPECT_LE(rms, largest);
    // Quantisation alone moves vertices by about 1/255 of m a channel; a
    // measure that finds nearly nothing is not measuring.
    EXPECT_GT(largest, 0.1) << r.out;
    EXPECT_EQ(row[5], "accepted");
    // The prim size keeping the unit sphere round: its diameter each way.
    EXPECT_EQ((std::vector<std::string>(row.begin() + 6, row.begin() + 11)),
              (std::vector<std::string>{"2.000", "x", "2.000", "x", "2.000"}));
    // Every pixel the viewer reads was drawn.
    EXPECT_EQ(row[11], "0") << r.out;
}

TEST_F(check_tool, one_colour_map_is_refused)
{
    // The object's texture coordinates all lie outside the map, so nothing
    // is drawn and the whole map stays black.
    const tool_result r = check(std::string(QELMPRIMS_FIXTURES) + "/one_colour.ac");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> row = table_row(r.out, 1);
    ASSERT_GE(row.size(), 14u) << r.out;
    EXPECT_EQ(row[1], "offmap");
    EXPECT_EQ(row[2], "-") << "the refused shape is never shown";
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5], "refused:");
    EXPECT_EQ(row[6], "placeholder");
    EXPECT_EQ(row[12], row[14]) << "every pixel read is black:\n" << r.out;
}

// The table's columns line up by characters: an object named in UTF-8
// ("b\xc3\xa4ll", five bytes, four characters) keeps its row's later
// columns under their headings.
TEST_F(check_tool, columns_line_up_by_characters_for_utf8_names)
{
    std::string scene = slurp(std::string(QELMPRIMS_EXAMPLES) + "/scene.ac");
    const std::string ball = "name \"ball\"";
    scene.replace(scene.find(ball), ball.size(), "name \"b\xc3\xa4ll\"");
    {
        std::ofstream out(path("scene.ac"), std::ios::binary);
        out << scene;
    }
    const tool_result r = check(path("scene.ac"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The character at which each row's third column starts.
    auto third_column = [](const std::string &line) {
        size_t bytes = line.find("  ");
        bytes = line.find_first_not_of(' ', bytes);
        bytes = line.find_first_not_of(' ', line.find("  ", bytes));
        size_t characters = 0;
        for (size_t k = 0; k < bytes; ++k)
            characters += (static_cast<unsigned char>(line[k]) & 0xc0) != 0x80;
        return characters;
    };
    std::istringstream lines(r.out);
    std::vector<std::string> table;
    for (std::string line; std::getline(lines, line) && !line.empty();)
        table.push_back(line);
    ASSERT_EQ(table.size(), 4u) << r.out;
    EXPECT_NE(table[1].find("b\xc3\xa4ll"), std::string::npos) << r.out;
    for (size_t k = 1; k < table.size(); ++k)
        EXPECT_EQ(third_column(table[k]), third_column(table[0])) << r.out;
}

TEST_F(check_tool, unreadable_model_is_a_usage_error)
{
    const tool_result r = check(path("missing.ac"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.ac"), std::string::npos) << r.err;
}

}  // namespace
