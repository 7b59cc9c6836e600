// Undo, redo and repeat of extrusions through the host's history, and the
// entries' lives in every state.
#include "extrude_fixture.h"

namespace {

using extrude_undo = extrude_fixture;

TEST_F(extrude_undo, cycles_end_in_the_same_saved_model)
{
    ac_object *a = add_grid(6, 5, 1);
    ac_object *b = add_grid(3, 3, 2, 20);
    std::vector<ac_surface *> sa = surfaces(a), sb = surfaces(b);
    // A scattered selection across two objects, in no list order.
    for (int k : {17, 3, 8, 9, 22})
        selection_add(sa[static_cast<size_t>(k)]);
    selection_add(sb[4]);
    selection_add(sa[0]);
    const std::vector<ac_surface *> selected = selection_surfaces();
    const std::string before = saved();

    run_extrude();
    const std::string once = saved();
    const std::vector<ac_surface *> caps = selection_surfaces();
    run_extrude();
    const std::string twice = saved();
    ASSERT_NE(once, before);
    ASSERT_NE(twice, once);

    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(history_undo());
        EXPECT_EQ(saved(), once);
        EXPECT_EQ(selection_surfaces(), caps);
        ASSERT_TRUE(history_undo());
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(selection_surfaces(), selected);
        EXPECT_FALSE(history_undo());
        ASSERT_TRUE(history_redo());
        EXPECT_EQ(saved(), once);
        EXPECT_EQ(selection_surfaces(), caps);
        ASSERT_TRUE(history_redo());
        EXPECT_EQ(saved(), twice);
        EXPECT_FALSE(history_redo());
    }
}

TEST_F(extrude_undo, undo_and_redo_bring_back_the_selection_of_their_moment)
{
    ac_object *grid = add_grid(3, 3, 2);
    ac_surface *square = surfaces(grid)[4];
    selection_add(square);
    run_extrude();
    ac_surface *cap = surfaces(grid)[0];
    // Selecting is no step of the history.
    clear_selection();
    selection_add(surfaces(grid).back());

    ASSERT_TRUE(history_undo());
    EXPECT_EQ(selection_surfaces(), std::vector<ac_surface *>{square});
    ASSERT_TRUE(history_redo());
    EXPECT_EQ(selection_surfaces(), std::vector<ac_surface *>{cap});
}

TEST_F(extrude_undo, repeat_runs_the_command_again_on_the_selection)
{
    ac_object *grid = add_grid(3, 3, 2);
    selection_add(surfaces(grid)[4]);
    run_extrude();
    run_extrude();
    const std::string twice = saved();
    ASSERT_TRUE(history_undo());

    ASSERT_TRUE(history_repeat());

    // The second run was cut off and repeat made it again.
    EXPECT_EQ(history_size(), 2);
    EXPECT_EQ(history_done(), 2);
    EXPECT_EQ(saved(), twice);
}

// Entries die with the history in every state they can be in; the
// sanitizer build's leak check sees anything they fail to free.
// What the tool asks of each run: whether its entry changed the scene,
// told from the entry alone.  A run with nothing selected files an entry
// that changed nothing; undoing or redoing an entry does not change the
// answer, which is about the run that made it.
TEST_F(extrude_undo, the_history_tells_whether_a_run_changed_the_scene)
{
    ac_object *grid = add_grid(3, 3, 1);
    clear_selection();
    run_extrude();
    ASSERT_EQ(history_size(), 1);
    EXPECT_FALSE(history_changed_scene(0));

    selection_add(surfaces(grid)[4]);
    const std::string before = saved();
    run_extrude();
    ASSERT_EQ(history_size(), 2);
    EXPECT_TRUE(history_changed_scene(1));
    ASSERT_NE(saved(), before);
    ASSERT_TRUE(history_undo());
    EXPECT_TRUE(history_changed_scene(1));
    ASSERT_TRUE(history_redo());
    EXPECT_TRUE(history_changed_scene(1));
    EXPECT_FALSE(history_changed_scene(0));
}

TEST_F(extrude_undo, entries_are_destroyed_in_every_state)
{
    ac_object *grid = add_grid(4, 4);
    const std::string before = saved();
    enum step {
        run,
        undo,
        redo
    };
    const std::vector<std::vector<step>> histories = {
        {run},                        // in effect: owns the removed surfaces
        {run, undo},                  // undone: owns the added records
        {run, undo, redo},            // in effect again
        {run, run, undo},             // one of each
        {run, undo, run},             // the undone one cut off by a new run
        {run, run, undo, undo, run},  // two cut off at once
    };
    for (const std::vector<step> &steps : histories) {
        clear_selection();
        selection_add(surfaces(grid).back());
        for (step s : steps) {
            if (s == run)
                run_extrude();
            else if (s == undo)
                ASSERT_TRUE(history_undo());
            else
                ASSERT_TRUE(history_redo());
        }
        while (history_undo()) {
        }
        EXPECT_EQ(saved(), before);
        history_clear();
        EXPECT_EQ(history_size(), 0);
    }
    // An entry whose run changed nothing.
    clear_selection();
    run_extrude();
    history_clear();
    EXPECT_EQ(saved(), before);
}

}  // namespace
