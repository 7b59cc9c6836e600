/*
 * Exercises the host side of the plug-in interface: loading and unloading a library, the
 * exporters, commands and menu items it registers, and the message, progress, redraw and
 * scene-reset services. The state behind these belongs to the process, not to a test, so each test
 * removes the sinks it installs and unloads the plug-ins it loads. A small recorder gathers
 * messages as pairs of kind and text, which lets a test compare both content and order.
 */
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Collects the host's messages for the test's length.
struct message_log {
    std::vector<std::pair<host_message_kind, std::string>> seen;
    message_log()
    {
        host_set_message_sink([this](host_message_kind k, const std::string &t) { seen.emplace_back(k, t); });
    }
    ~message_log() { host_set_message_sink(nullptr); }
};

}  // namespace

TEST(plugin_loader, loads_registers_runs_and_unloads)
{
    message_log log;
    std::string error;
    host_plugin *plugin = host_load_plugin(FAKE_PLUGIN, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_STREQ(plugin->about(), "fake about");
    EXPECT_STREQ(plugin->info(), "fake info");

    const host_exporter *e = host_find_exporter("FAKE");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->extension, ".fake");
    EXPECT_EQ(e->description, "A fake format");
    EXPECT_EQ(e->plugin, plugin);
    // Calls the registered function directly; the file name passed here comes back as the first
    // message in the expected log.
    EXPECT_EQ(e->exporter("x.fake", host_scene_root()), 1);
    ASSERT_EQ(host_surface_menu_items().size(), 1u);
    EXPECT_EQ(host_surface_menu_items()[0].label, "Fake");
    EXPECT_EQ(host_surface_menu_items()[0].command_line, "ac3d fake_command");
    EXPECT_EQ(host_surface_menu_items()[0].help, "Does nothing much");

    int result = 0;
    // The command line is taken from the menu item itself, proving that what was registered can be
    // run as it stands.
    ASSERT_TRUE(host_run_command_line(host_surface_menu_items()[0].command_line, &result, &error)) << error;
    EXPECT_EQ(result, 7);
    ASSERT_TRUE(host_run_command_line("ac3d fake_command one two", &result, &error)) << error;
    EXPECT_FALSE(host_run_command_line("ac3d no_such_command", &result, &error));
    EXPECT_NE(error.find("no_such_command"), std::string::npos);
    // The same command without the leading "ac3d" word is refused, even though it is registered.
    EXPECT_FALSE(host_run_command_line("fake_command", &result, &error));

    // From here on the test looks things up by name and no longer goes through e or plugin, which
    // belong to the plug-in being unloaded.
    host_unload_plugin(plugin);
    EXPECT_EQ(host_find_exporter("FAKE"), nullptr);
    EXPECT_EQ(host_find_command("fake_command"), nullptr);
    EXPECT_TRUE(host_surface_menu_items().empty());

    // In order: the exporter call, the command without arguments, the command with "one two", and
    // the notice given during unloading. The two refused command lines add no message.
    const std::vector<std::pair<host_message_kind, std::string>> expected = {
        {host_message_kind::notice, "x.fake"},
        {host_message_kind::dialog, "0:"},
        {host_message_kind::dialog, "2:two"},
        {host_message_kind::notice, "fake plug-in exits"},
    };
    EXPECT_EQ(log.seen, expected);
}

TEST(plugin_loader, names_the_missing_entry_points)
{
    std::string error;
    EXPECT_EQ(host_load_plugin(INCOMPLETE_PLUGIN, &error), nullptr);
    EXPECT_NE(error.find(INCOMPLETE_PLUGIN), std::string::npos) << error;
    // Both missing names must appear in one message, and the next check makes sure that an entry
    // point which does exist is not blamed.
    EXPECT_NE(error.find("AC3DPluginAbout, AC3DPluginInfo"), std::string::npos) << error;
    EXPECT_EQ(error.find("AC3DPluginInit"), std::string::npos) << error;
}

TEST(plugin_loader, names_a_file_that_cannot_be_loaded)
{
    std::string error;
    EXPECT_EQ(host_load_plugin("/nonexistent/qelmprims.p", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/qelmprims.p"), std::string::npos) << error;
}

TEST(messages, go_to_the_sink_in_order_formatted_like_printf)
{
    message_log log;
    display_message("Done.");
    message_dialog("Could not write to file %s.", "a/b.tga");
    // The doubled percent sign must come out as one, giving "50%", which shows that the text
    // really passes through printf-style formatting.
    message_dialog("%d%%", 50);
    ASSERT_EQ(log.seen.size(), 3u);
    EXPECT_EQ(log.seen[0], std::make_pair(host_message_kind::notice, std::string("Done.")));
    EXPECT_EQ(log.seen[1],
              std::make_pair(host_message_kind::dialog, std::string("Could not write to file a/b.tga.")));
    EXPECT_EQ(log.seen[2].second, "50%");
}

TEST(messages, progress_and_redraws_are_counted)
{
    std::vector<host_progress_event> events;
    host_set_progress_sink([&](const host_progress_event &e) { events.push_back(e); });
    set_progress_bar_tick(5, 2);
    set_progress_bar(0);
    // Cleared before the first ASSERT, because the sink refers to a local vector and a failed
    // ASSERT returns at once.
    host_set_progress_sink(nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].tick);
    EXPECT_EQ(events[0].total, 5);
    EXPECT_EQ(events[0].done, 2);
    EXPECT_FALSE(events[1].tick);
    EXPECT_EQ(events[1].done, 0);

    // The counter is shared by the process, so redraws from earlier tests have to be cleared
    // before counting.
    host_reset_redraw_count();
    redraw_all();
    redraw_all();
    EXPECT_EQ(host_redraw_count(), 2);
    host_reset_redraw_count();
    EXPECT_EQ(host_redraw_count(), 0);
}

TEST(scene, reset_hooks_run_before_the_scene_is_replaced_or_a_plug_in_unloaded)
{
    // Hooks stay for the process, so this one records into storage that
    // outlives the test, and only while the test runs.
    static std::vector<ac_object *> roots_seen;
    // Static, like the vector, so the hook needs no capture. Once it is false, later resets in the
    // same process record nothing.
    static bool recording = true;
    host_add_reset_hook([] {
        if (recording)
            roots_seen.push_back(host_scene_root());
    });
    ac_object *first = host_scene_root();
    EXPECT_EQ(ac_object_get_type(first), AC_OBJECT_WORLD);
    ac_object *second = host_new_object(AC_OBJECT_WORLD);
    host_scene_set(second);  // the hook still sees the scene it is about to lose
    EXPECT_EQ(host_scene_root(), second);

    std::string error;
    host_plugin *plugin = host_load_plugin(FAKE_PLUGIN, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(host_loaded_plugins(), std::vector<host_plugin *>{plugin});
    {
        // Takes in the notice the plug-in gives as it exits; the block ends the log straight after
        // the unload.
        message_log quiet;
        host_unload_plugin(plugin);
    }
    EXPECT_TRUE(host_loaded_plugins().empty());
    host_scene_set(nullptr);
    recording = false;
    // One entry for each reset: replacing first, unloading the plug-in while second is current,
    // then replacing second with null. The roots are compared by address only and not read, as the
    // scene has let go of them by now.
    EXPECT_EQ(roots_seen, (std::vector<ac_object *>{first, second, second}));
}
