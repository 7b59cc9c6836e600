// A scene whose root holds a couple of hundred thousand objects: the
// export walks the tree by child index, which must not cost a walk from
// the first child for each one (that took minutes; the test's timeout
// catches it).
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

TEST(wide_tree, export_walks_many_siblings_in_linear_time)
{
    std::string error;
    host_plugin *plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    std::vector<std::string> shown;
    host_set_message_sink([&](host_message_kind, const std::string &text) { shown.push_back(text); });

    ac_object *root = host_new_object(AC_OBJECT_WORLD);
    for (int i = 0; i < 200000; ++i)
        host_add_child(root, host_new_object(AC_OBJECT_GROUP));
    ac_object *mesh = host_new_object(AC_OBJECT_MESH);
    host_add_vertex(mesh, 0, 0, 0);
    host_add_child(root, mesh);
    host_scene_set(root);

    std::string dir = (std::filesystem::temp_directory_path() / "qelmprims-wide-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string file = dir + "/prim.tga";
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->exporter(file.c_str(), host_scene_root()), 1);
    EXPECT_EQ(std::filesystem::file_size(file), 12306u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Done.");

    std::filesystem::remove_all(dir);
    host_scene_set(nullptr);
    host_unload_plugin(plugin);
    host_set_message_sink({});
}
