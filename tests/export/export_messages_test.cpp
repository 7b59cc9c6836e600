// The export inside the host: the plug-in loaded by the stand-in, scenes
// built in place, and the host's messages checked kind by kind and in order.

#include "tests/support/child_process.h"
#include "tests/support/plugin_host.h"
#include "tests/support/scratch_dir.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

struct scene_deleter {
    void operator()(ac_object *root) const { host_delete_model(root); }
};
using scene = std::unique_ptr<ac_object, scene_deleter>;

class export_messages : public scratch_dir {};

TEST_F(export_messages, success_ends_with_done_only)
{
    plugin_host host;
    scene root(world({mesh_object("head"), host_new_object(AC_OBJECT_GROUP)}));
    EXPECT_EQ(host.export_scene(path("prim.tga"), root.get()), 1);
    EXPECT_EQ(host.messages, std::vector<message>{notice("Done.")});
    EXPECT_EQ(names(), std::vector<std::string>{"prim.tga"});
}

TEST_F(export_messages, scene_without_mesh_objects_writes_nothing)
{
    plugin_host host;
    scene root(
        world({with_children(host_new_object(AC_OBJECT_GROUP), {host_new_object(AC_OBJECT_LIGHT)})}));
    EXPECT_EQ(host.export_scene(path("prim.tga"), root.get()), 1);
    EXPECT_EQ(host.messages, std::vector<message>{notice("Done.")});
    EXPECT_TRUE(names().empty());
}

TEST_F(export_messages, failure_dialog_comes_before_the_closing_one)
{
    plugin_host host;
    std::filesystem::create_directory(path("b_prim.tga"));
    scene root(world({mesh_object("a"), mesh_object("b"), mesh_object("c")}));
    EXPECT_EQ(host.export_scene(path("prim.tga"), root.get()), 0);
    EXPECT_EQ(host.messages,
              (std::vector<message>{dialog("Could not write to file " + path("b_prim.tga") + "."),
                                    dialog("Error exporting model.")}));
    EXPECT_EQ(names(), (std::vector<std::string>{"a_prim.tga", "b_prim.tga"}));
}

// Names the .ac format cannot carry: none at all, and every character that
// cannot stand in a file name.  The user's own file part is kept as chosen.
TEST_F(export_messages, object_names_become_safe_file_names)
{
    plugin_host host;
    scene root(world({mesh_object(nullptr), mesh_object(""), mesh_object("q\"uote/sl\\ash\x01\x1f\x7f"),
                      mesh_object("caf\xc3\xa9")}));
    EXPECT_EQ(host.export_scene(path("my prim.tga"), root.get()), 1);
    EXPECT_EQ(host.messages, std::vector<message>{notice("Done.")});
    EXPECT_EQ(names(), (std::vector<std::string>{"_my prim.tga", "caf\xc3\xa9_my prim.tga",
                                                 "object_my prim.tga", "q_uote_sl_ash____my prim.tga"}));
}

// A directory the user may not write to.  Root may write anywhere, so as
// root the child that exports gives up root first; the plug-in is loaded
// and the scene built before that, so only the directory has to be
// reachable for the unprivileged user.
TEST_F(export_messages, read_only_directory)
{
    namespace fs = std::filesystem;
    fs::create_directory(path("locked"));
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                             | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                        | fs::perms::group_exec | fs::perms::others_read
                                        | fs::perms::others_exec);
    std::string report = path("messages.txt");
    const int status = run_in_child([&] {
        plugin_host host;
        scene root(world({mesh_object("a"), mesh_object("b")}));
        FILE *out = fopen(report.c_str(), "w");
        if (!out)
            return 3;
        if (geteuid() == 0 && !become_nobody())
            return 3;
        int result = host.export_scene(path("locked/prim.tga"), root.get());
        fprintf(out, "%d\n", result);
        for (const message &m : host.messages)
            fprintf(out, "%s %s\n", m.kind == host_message_kind::notice ? "notice" : "dialog",
                    m.text.c_str());
        fclose(out);
        return 0;
    });
    ASSERT_EQ(status, 0) << "3: could not give up root";
    EXPECT_EQ(read_text(report), "0\ndialog Could not write to file " + path("locked/a_prim.tga")
                                     + ".\ndialog Error exporting model.\n");
    EXPECT_TRUE(fs::is_empty(path("locked")));
}

// No memory for the map: its dialog, no file, then the closing dialog.
TEST_F(export_messages, no_memory_for_the_map)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator does not honour a data limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's allocator does not honour a data limit";
#endif
#endif
    std::string command = std::string(QELMPRIMS_DATA_LIMIT_HELPER) + " " + QELMPRIMS_PLUGIN_PATH + " "
                          + path("prim.tga") + " > " + path("messages.txt");
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot limit the data segment here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(path("messages.txt")),
              "0\ndialog Could not allocate memory for exported map data.\ndialog Error exporting model.\n");
    EXPECT_EQ(names(), std::vector<std::string>{"messages.txt"});
}

}  // namespace
