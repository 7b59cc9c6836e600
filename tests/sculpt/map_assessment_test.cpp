// What the assessment of a map sees beyond the distance at the highest
// level: a map mirrored by mistake (the prim inside out, on the model all
// the same), and a map right at the highest level whose lowest level reads
// pixels that hold nothing.
#include "sculpt/bake_map.h"
#include "sculpt/map_assessment.h"

#include "standin/standin.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(map_assessment, folds_and_the_levels_of_a_wrong_map_are_caught)
{
    std::string error;
    ac_object *scene = host_load_model(QELMPRIMS_EXAMPLES "/torus.obj", &error);
    ASSERT_TRUE(scene) << error;
    const textured_surface surface = read_textured_surface(host_mesh_objects(scene).at(0));
    const model_reference model = make_model_reference(surface);
    bake_request request;
    request.type = SCULPT_TORUS;
    baked_map baked;
    ASSERT_TRUE(bake_sculpt_map(surface, request, &baked, &error)) << error;

    // Mirrored: each row read from its other end.
    sculpt_image mirrored = baked.image;
    for (int y = 0; y < mirrored.height; ++y)
        for (int x = 0; x < mirrored.width; ++x)
            for (int k = 0; k < 3; ++k)
                mirrored.rgb[3 * (size_t(y) * mirrored.width + x) + k] = baked.image.pixel(mirrored.width - 1 - x, y)[k];

    // Black where the lowest level alone reads.
    const auto read_at = [&](int level) {
        std::set<std::pair<int, int>> read;
        const sculpt_grid_size g = sculpt_level_size(64, 64, level);
        for (int s = 0; s <= g.s; ++s)
            for (int t = 0; t <= g.t; ++t) {
                const sculpt_pixel p = sculpt_pixel_for(t, s, g, 64, 64, SCULPT_TORUS, false, false);
                read.insert({p.x, p.y});
            }
        return read;
    };
    sculpt_image far_wrong = baked.image;
    const std::set<std::pair<int, int>> higher = read_at(SCULPT_HIGHEST_LEVEL);
    for (const auto &[x, y] : read_at(SCULPT_LOWEST_LEVEL))
        if (!higher.count({x, y}))
            for (int k = 0; k < 3; ++k)
                far_wrong.rgb[3 * (size_t(y) * 64 + x) + k] = 0;

    const struct {
        const char *what;
        const sculpt_image &map;
        double folded_low, folded_high;
        int worst_level;
    } cases[] = {
        {"as baked", baked.image, 0, 1, SCULPT_HIGHEST_LEVEL},
        {"mirrored by mistake", mirrored, 99, 100, SCULPT_HIGHEST_LEVEL},
        {"black where only the lowest level reads", far_wrong, 0, 1, SCULPT_LOWEST_LEVEL},
    };
    for (const auto &c : cases) {
        const map_assessment a = assess_sculpt_map(c.map, SCULPT_TORUS, baked.frame, model);
        ASSERT_TRUE(a.measured && a.folds_measured) << c.what;
        EXPECT_GE(a.folded_percent, c.folded_low) << c.what;
        EXPECT_LE(a.folded_percent, c.folded_high) << c.what;
        EXPECT_EQ(a.worst_level, c.worst_level) << c.what;
        // The highest level is where the distance says nothing wrong.
        EXPECT_LT(a.levels[SCULPT_HIGHEST_LEVEL].vertices_percent, 1) << c.what;
    }
    host_delete_model(scene);
}

}  // namespace
