// qelmprims info: the plug-in's About and Info texts and what it registered,
// listed as the host's menus would show it; or, given a model, what the
// host holds of it once read.
#include "commands.h"
#include "tool_common.h"

#include "standin/standin.h"

#include <cstdio>
#include <vector>

namespace {

// 262144 as "262,144".
std::string with_thousands(long long n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Reads the model and lists what the scene holds, with what the reader
// told of the file (what it could not keep) below.
int show_model(const std::string &path)
{
    std::vector<std::string> notices;
    host_set_message_sink([&](host_message_kind kind, const std::string &text) {
        if (kind == host_message_kind::notice)
            notices.push_back(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    });
    const bool opened = open_model(path);
    host_set_message_sink(nullptr);
    if (!opened)
        return EXIT_USAGE;
    ac_object *root = host_scene_root();
    const std::vector<ac_object *> meshes = host_mesh_objects(root);
    long long vertices = 0, surfaces = 0;
    for (ac_object *mesh : meshes) {
        vertices += ac_object_get_num_vertices(mesh);
        surfaces += host_object_surface_count(mesh);
    }
    std::printf("Model: %s\n", printable(path).c_str());
    std::printf("Mesh objects: %s\n", with_thousands(static_cast<long long>(meshes.size())).c_str());
    std::printf("Vertices: %s\n", with_thousands(vertices).c_str());
    std::printf("Surfaces: %s\n", with_thousands(surfaces).c_str());
    std::printf("Materials: %s\n", with_thousands(host_material_count(root)).c_str());
    // Each mesh object as "#k" names it on the command line.
    if (!meshes.empty())
        std::printf("Objects:\n");
    for (size_t k = 0; k < meshes.size(); ++k) {
        const std::string *name = host_object_name(meshes[k]);
        const int v = ac_object_get_num_vertices(meshes[k]), s = host_object_surface_count(meshes[k]);
        std::printf("  #%zu %s: %s %s, %s %s\n", k, name ? ("\"" + printable(*name) + "\"").c_str() : "(no name)",
                    with_thousands(v).c_str(), v == 1 ? "vertex" : "vertices", with_thousands(s).c_str(),
                    s == 1 ? "surface" : "surfaces");
    }
    for (const std::string &notice : notices)
        std::printf("Notice: %s\n", notice.c_str());
    return EXIT_OK;
}

}  // namespace

int command_info(int argc, char **argv)
{
    CLI::App app{"Shows the plug-in's About and Info texts and what it registers; given a model, what the "
                 "host holds of it.",
                 "qelmprims info"};
    std::string plugin_path, model;
    add_plugin_option(app, plugin_path);
    add_model_argument(app, model, "A model to read and describe instead");
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (app.count("MODEL") > 0 && model.empty()) {
        std::fprintf(stderr, "qelmprims info: MODEL is empty, which names no file: give the model to read, "
                             "or leave it out for the plug-in's texts\n");
        return EXIT_USAGE;
    }
    if (!model.empty())
        return show_model(model);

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
    std::printf("Model formats read (.ac and .obj by the host's own readers, the others through Assimp):\n");
    for (const host_model_format &f : host_model_formats())
        std::printf("  %-10s %s\n", f.extension, printable(f.name).c_str());
    host_unload_plugin(plugin);
    return EXIT_OK;
}
