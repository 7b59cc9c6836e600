#include "tool_common.h"

#include "standin/standin.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

std::string default_plugin_path()
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "qelmprims.p";
    std::string self(buffer.data(), static_cast<size_t>(n));
    const size_t slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/qelmprims.p";
}

void add_plugin_option(CLI::App &app, std::string &plugin_path)
{
    plugin_path = default_plugin_path();
    app.add_option("--plugin", plugin_path, "The plug-in to load (default: qelmprims.p beside the tool)");
}

int parse_arguments(CLI::App &app, int argc, char **argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int status = app.exit(e);
        return status == 0 ? EXIT_OK : EXIT_USAGE;
    }
    return -1;
}

bool open_model(const std::string &path)
{
    std::string error;
    if (host_open_model(path, &error))
        return true;
    // The stand-in quotes the file's text and name printable already.
    std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
    return false;
}

host_plugin *load_plugin(const std::string &path)
{
    std::string error;
    host_plugin *plugin = host_load_plugin(path, &error);
    if (!plugin)
        std::fprintf(stderr, "qelmprims: %s\n", printable(error).c_str());
    return plugin;
}

void set_subdivision_levels(ac_object *root, int levels)
{
    for (ac_object *object : host_mesh_objects(root))
        host_object_set_subdivision(object, levels);
}

bool empty_output_given(const CLI::App &app, const std::string &output)
{
    if (app.count("--output") == 0 || !output.empty())
        return false;
    std::fprintf(stderr, "qelmprims: -o was given an empty name, which names no file: give the file to "
                         "write, or leave -o out for the default name\n");
    return true;
}
