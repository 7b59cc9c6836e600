// qelmprims info: the plug-in's About and Info texts and what it registered,
// listed as the host's menus would show it.
#include "commands.h"
#include "tool_common.h"

#include "standin/standin.h"

#include <cstdio>

int command_info(int argc, char **argv)
{
    CLI::App app{"Shows the plug-in's About and Info texts and what it registers.", "qelmprims info"};
    std::string plugin_path;
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;

    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin)
        return EXIT_USAGE;
    const char *about = plugin->about();
    const char *info = plugin->info();
    std::printf("Plug-in: %s\n", plugin->path.c_str());
    std::printf("About: %s\n", about ? about : "");
    // The Info text ends its own lines.
    std::printf("Info:\n%s", info ? info : "");
    std::printf("\nFile > Export:\n");
    for (const host_exporter &e : host_exporters())
        std::printf("  %s (*%s)    format %s\n", e.description.c_str(), e.extension.c_str(),
                    e.identifier.c_str());
    std::printf("Surface menu:\n");
    for (const host_menu_item &m : host_surface_menu_items())
        std::printf("  %s    runs \"%s\": %s\n", m.label.c_str(), m.command_line.c_str(), m.help.c_str());
    std::printf("Commands:\n");
    for (const host_command &c : host_commands())
        std::printf("  %s\n", c.name.c_str());
    host_unload_plugin(plugin);
    return EXIT_OK;
}
