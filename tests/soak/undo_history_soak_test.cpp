// Thousands of random steps through the undo history of a sculpty: extrude
// a random selection, repeat the newest command, undo, redo.  The saved
// text of the scene is remembered for every point of the history, and each
// undo and redo must bring back exactly the text of the point it reaches.
// A new command after undos cuts the undone entries off, destroying them;
// under LeakSanitizer the run must end with nothing leaked.
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const int STEPS = 4000;
const int DEEPEST = 10;  // history depth beyond which the walk only undoes

class undo_history_soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
        ASSERT_NE(plugin, nullptr) << error;
        host_set_message_sink([](host_message_kind, const std::string &) {});
        ASSERT_TRUE(host_open_model(QELMPRIMS_SCULPTY, &error)) << error;
    }
    void TearDown() override
    {
        host_scene_set(nullptr);  // destroys the history's entries
        host_unload_plugin(plugin);
        host_set_message_sink({});
    }

    host_plugin *plugin = nullptr;
};

ac_object *first_mesh(ac_object *root)
{
    for (ac_object *object : host_mesh_objects(root))
        if (host_object_surface_count(object) > 0)
            return object;
    return nullptr;
}

std::string saved()
{
    return ac_file_text(host_scene_root());
}

TEST_F(undo_history_soak, every_undo_and_redo_restores_the_scene_exactly)
{
    ac_object *sculpty = first_mesh(host_scene_root());
    ASSERT_NE(sculpty, nullptr);
    std::mt19937 random(20261222);
    // text[i]: the scene with the first i entries of the history in effect.
    std::vector<std::string> text = {saved()};
    int extrusions = 0, repeats = 0, undos = 0, redos = 0, cuts = 0;

    for (int step = 0; step < STEPS; ++step) {
        const int done = history_done();
        ASSERT_EQ(history_size(), static_cast<int>(text.size()) - 1) << "step " << step;
        const int choice = done >= DEEPEST ? 0 : static_cast<int>(random() % 10);
        if (choice < 3 && done > 0) {
            ASSERT_TRUE(history_undo());
            ASSERT_EQ(saved(), text[static_cast<size_t>(done - 1)]) << "undo at step " << step;
            ++undos;
        } else if (choice < 5 && done < history_size()) {
            ASSERT_TRUE(history_redo());
            ASSERT_EQ(saved(), text[static_cast<size_t>(done + 1)]) << "redo at step " << step;
            ++redos;
        } else {
            cuts += done < history_size();
            if (choice < 7 && done > 0) {
                // Again, on whatever the last step left selected.
                ASSERT_TRUE(history_repeat());
                ++repeats;
            } else {
                // A few surfaces, now and then none (a refused extrude
                // still makes an entry) or a whole row.
                clear_selection();
                std::vector<int> chosen;
                const int count = static_cast<int>(random() % 6);
                const int surfaces = host_object_surface_count(sculpty);
                const int start = static_cast<int>(random() % static_cast<unsigned>(surfaces));
                for (int i = 0; i < count; ++i)
                    chosen.push_back(random() % 4 == 0
                                         ? (start + i) % surfaces
                                         : static_cast<int>(random() % static_cast<unsigned>(surfaces)));
                std::string error;
                ASSERT_TRUE(select_surfaces_by_index(sculpty, chosen, &error)) << error;
                int result = 0;
                ASSERT_TRUE(host_run_command_line("ac3d qelmprims_extrudesurface", &result, &error)) << error;
                ++extrusions;
            }
            ASSERT_EQ(history_done(), done + 1);
            text.resize(static_cast<size_t>(done) + 1);
            text.push_back(saved());
        }
    }
    // The walk must have gone everywhere it was meant to.
    EXPECT_GT(extrusions, STEPS / 10);
    EXPECT_GT(repeats, STEPS / 20);
    EXPECT_GT(undos, STEPS / 10);
    EXPECT_GT(redos, STEPS / 20);
    EXPECT_GT(cuts, STEPS / 50);

    // All the way back, and the scene is the model as it was read.
    while (history_undo()) {
    }
    EXPECT_EQ(saved(), text[0]);
}

}  // namespace
