// The order in which Init registers: the exporter, then the command, then
// the menu item that names the command.  This program defines the three
// registration functions itself; a program's own definitions come first in
// the loader's search, so the plug-in binds to these while every other host
// function still comes from the stand-in.

#include "standin/standin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> &calls()
{
    static std::vector<std::string> seen;
    return seen;
}

}  // namespace

extern "C" {

int ac_register_file_exporter(const char *identifier, const char *extension, const char *description,
                              ac_exporter_fn exporter)
{
    calls().push_back(std::string("exporter ") + identifier + " " + extension + " " + description
                      + (exporter ? "" : " (no function)"));
    return 1;
}

int ac_add_command(const char *name, ac_command_fn command)
{
    calls().push_back(std::string("command ") + name + (command ? "" : " (no function)"));
    return 1;
}

int ac_add_surface_menu_item(const char *label, const char *command_line, const char *help)
{
    calls().push_back(std::string("menu ") + label + " | " + command_line + " | " + help);
    return 1;
}

}  // extern "C"

namespace {

TEST(plugin_init, registers_exporter_then_command_then_menu_item)
{
    std::string error;
    host_plugin *plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "exporter SCULPTY .tga Second Life Sculpted Prim",
                           "command qelmprims_extrudesurface",
                           "menu Vorozoz Uzudere | ac3d qelmprims_extrudesurface | Extrude a surface",
                       }));
    host_unload_plugin(plugin);
}

}  // namespace
