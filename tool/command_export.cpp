// qelmprims export MODEL [-o FILE.tga]: runs the plug-in's sculpt-map
// exporter on the model, as the host's File > Export does.
#include "commands.h"
#include "tool_common.h"

#include "map_previews.h"
#include "standin/standin.h"

#include <cstdio>

namespace {

// The model's own name with the extension .tga, in the current directory.
std::string default_output(const std::string &model)
{
    const size_t slash = model.find_last_of('/');
    std::string base = slash == std::string::npos ? model : model.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base + ".tga";
}

}  // namespace

int command_export(int argc, char **argv)
{
    CLI::App app{"Writes every mesh object of MODEL (.ac or .obj) as a 64x64 sculpt map.\n"
                 "With more than one mesh object, each file is named after its object.",
                 "qelmprims export"};
    std::string model, output, plugin_path;
    int subdiv = -1;
    bool preview = false;
    app.add_option("MODEL", model, "The model to export (.ac or .obj)")->required();
    app.add_option("-o,--output", output, "The sculpt map to write (default: MODEL's name with .tga)");
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels before drawing")
        ->check(CLI::Range(0, 16));
    std::string type_name = "sphere";
    app.add_flag("--preview", preview, "Also write a picture of each prim beside its map");
    app.add_option("--type", type_name, "Stitching type the --preview pictures show (default: sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (output.empty())
        output = default_output(model);

    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);

    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin)
        return EXIT_USAGE;
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    if (!exporter) {
        std::fprintf(stderr, "qelmprims: %s registers no \"SCULPTY\" exporter\n", plugin_path.c_str());
        host_unload_plugin(plugin);
        return EXIT_USAGE;
    }
    const map_snapshot before = preview ? snapshot_maps(output) : map_snapshot();
    const int result = exporter->exporter(output.c_str(), host_scene_root());
    sculpt_type type = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &type);
    const bool previewed = !preview || write_map_previews(maps_written_since(before), type);
    host_scene_set(nullptr);
    host_unload_plugin(plugin);
    return result == 1 && previewed ? EXIT_OK : EXIT_FAILED;
}
