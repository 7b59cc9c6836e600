// The built plug-in as the host first meets it: what its library exports,
// what the four entry points answer, and what it registers.

#include "standin/standin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Compared character for character with what AC3DPluginInfo returns. Adjacent literals join with
// nothing between them, so only a written \n breaks a line, and the spaces before some of them
// count.
const char *const info_text =
    "Exports a sculpted prim for Second Life.\n"
    "    Start with one of the sculpted prim base models, or create your own model. Your model must be "
    "texture "
    "mapped with a perfect uv space in order to export properly. Models built with subdivision surfaces work "
    "best. \n"
    "Edit your model as desired. When extruding, use the special extrude function which this plugin adds to "
    "the "
    "Surface menu - this retains the special texture mapping\n"
    "From the file menu, choose Export, then SecondLife Sculpted Prim. \n"
    "If your file contains more than one mesh object, then each object will be saved as its own sculpt map. "
    "\n";

// The dynamic symbols of a library that nm lists with `options`, sorted.
std::vector<std::string> dynamic_symbols(const char *library, const char *options)
{
    // Prints bare names, one to a line, so that a line read below is a whole symbol with no
    // address or type letter to strip.
    std::string command = std::string(QELMPRIMS_NM) + " -D --format=just-symbols " + options + " " + library;
    FILE *nm = popen(command.c_str(), "r");
    std::vector<std::string> symbols;
    EXPECT_NE(nm, nullptr) << command;
    // EXPECT_NE records the failure but lets the function run on, so the null stream must be
    // turned away before fgets and pclose.
    if (!nm)
        return symbols;
    char line[512];
    while (fgets(line, sizeof line, nm)) {
        std::string symbol(line);
        // On a line made up solely of line ends the search gives npos, and npos + 1 wraps to 0, so
        // the whole string is erased.
        symbol.erase(symbol.find_last_not_of("\r\n") + 1);
        symbols.push_back(symbol);
    }
    // A failed nm shows up here in the exit status; its empty output alone would look like a
    // library without symbols.
    EXPECT_EQ(pclose(nm), 0) << command;
    // The order matters twice: has() does a binary search, and the export test compares with a
    // list written in this order.
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

bool has(const std::vector<std::string> &symbols, const char *symbol)
{
    return std::binary_search(symbols.begin(), symbols.end(), std::string(symbol));
}

TEST(plugin_library, exports_exactly_the_four_entry_points)
{
    // Whole lists are compared, so an extra exported name fails the test just as a missing one
    // does.
    EXPECT_EQ(
        dynamic_symbols(QELMPRIMS_PLUGIN_PATH, "--defined-only"),
        (std::vector<std::string>{"AC3DPluginAbout", "AC3DPluginExit", "AC3DPluginInfo", "AC3DPluginInit"}));
}

// The undo entry's type information names its base as the host defines
// it: the plug-in leaves UndoableModifyGeometry's to the loader, and the
// host exports both of its classes' for every plug-in to bind to.
TEST(plugin_library, takes_the_host_classes_type_information_from_the_host)
{
    const std::vector<std::string> wanted = dynamic_symbols(QELMPRIMS_PLUGIN_PATH, "--undefined-only");
    // _ZTI marks type information in the mangled name, _ZTS the type's name string, and 22 is the
    // length of the class name that follows.
    EXPECT_TRUE(has(wanted, "_ZTI22UndoableModifyGeometry"));
    const std::vector<std::string> host = dynamic_symbols(QELMPRIMS_HOST_PATH, "--defined-only");
    EXPECT_TRUE(has(host, "_ZTI8Undoable"));
    EXPECT_TRUE(has(host, "_ZTI22UndoableModifyGeometry"));
    EXPECT_TRUE(has(host, "_ZTS22UndoableModifyGeometry"));
}

// Called straight from the library, before and after Init, as a host may.
TEST(plugin_library, entry_points_answer_constants_with_or_without_init)
{
    // RTLD_NOW binds the plug-in's functions during the load, so a host function that cannot be
    // found fails here and not in a later call.
    void *library = dlopen(QELMPRIMS_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto init = reinterpret_cast<ac_plugin_init_fn>(dlsym(library, "AC3DPluginInit"));
    auto exit = reinterpret_cast<ac_plugin_exit_fn>(dlsym(library, "AC3DPluginExit"));
    auto about = reinterpret_cast<ac_plugin_text_fn>(dlsym(library, "AC3DPluginAbout"));
    auto info = reinterpret_cast<ac_plugin_text_fn>(dlsym(library, "AC3DPluginInfo"));
    ASSERT_TRUE(init && exit && about && info);

    const char *first_about = about();
    const char *first_info = info();
    EXPECT_EQ(exit(library), 0);  // before any Init: nothing to give back
    EXPECT_EQ(std::string(first_info), info_text);
    EXPECT_EQ(std::string(first_info).size(), 592u);
    ASSERT_NE(first_about, nullptr);
    EXPECT_GT(std::string(first_about).size(), 0u);
    EXPECT_EQ(std::string(first_about).find('\n'), std::string::npos) << "one line";

    EXPECT_EQ(init(library), 0);
    // Both sides are char pointers, so this compares addresses: Init must leave the same string in
    // place, not an equal copy.
    EXPECT_EQ(about(), first_about);
    EXPECT_EQ(info(), first_info);
    EXPECT_EQ(exit(library), 0);
    EXPECT_EQ(info(), first_info);
    dlclose(library);
}

TEST(plugin_library, registers_the_exporter_the_command_and_the_menu_item)
{
    std::string error;
    host_plugin *plugin = host_load_plugin(QELMPRIMS_PLUGIN_PATH, &error);
    ASSERT_NE(plugin, nullptr) << error;

    const host_exporter *exporter = host_find_exporter("SCULPTY");
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->extension, ".tga");
    EXPECT_EQ(exporter->description, "Second Life Sculpted Prim");
    EXPECT_EQ(exporter->plugin, plugin);

    const host_command *command = host_find_command("qelmprims_extrudesurface");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->plugin, plugin);

    std::vector<const host_menu_item *> items;
    // The menu may hold items from elsewhere; the owner is compared so that the count below covers
    // this plug-in alone.
    for (const host_menu_item &item : host_surface_menu_items())
        if (item.plugin == plugin)
            items.push_back(&item);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->label, "Vorozoz Uzudere");
    // The word after ac3d is the command name looked up above, which ties the menu item to that
    // command.
    EXPECT_EQ(items[0]->command_line, "ac3d qelmprims_extrudesurface");
    EXPECT_EQ(items[0]->help, "Extrude a surface");

    host_unload_plugin(plugin);
    EXPECT_EQ(host_find_exporter("SCULPTY"), nullptr);
}

}  // namespace
