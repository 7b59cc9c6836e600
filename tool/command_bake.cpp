// qelmprims bake MODEL: makes each mesh object's sculpt map by sampling the
// object's surface where the viewer reads the map, each axis over its own
// extent, and prints the prim to build from it: its size and position
// in-world, the viewer's verdict and how closely it follows the object.
#include "commands.h"
#include "bake_objects.h"
#include "bake_printers.h"
#include "map_files.h"
#include "map_previews.h"
#include "run_outputs.h"
#include "tool_common.h"

#include "standin/standin.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

int command_bake(int argc, char **argv)
{
    CLI::App app{"Bakes each mesh object of MODEL into a sculpt map that the viewer builds back\n"
                 "into the object's shape, each axis over its own extent: by the object's texture\n"
                 "layout where that lays its surface out as one sheet over the texture square\n"
                 "(the map holds the surface at exactly the texture coordinates the viewer\n"
                 "reads), else by fitting the prim's grid to the surface itself, one prim for\n"
                 "each piece of it.  Prints the prim's type, size and position to set in-world\n"
                 "for each map.  With more than one mesh object or piece, each file is named\n"
                 "after its object, as export names them (ball_prim.tga, ball-2_prim.tga).",
                 "qelmprims bake"};
    std::string model, output, type_name = "auto", method_name = "auto", size_text = "64x64", plugin_path;
    int subdiv = -1;
    bool preview = false, json = false;
    add_model_argument(app, model, "The model to bake")->required();
    app.add_option("-o,--output", output,
                   "The sculpt map to write, .tga or .png (default: MODEL's name with .tga)");
    app.add_option("--type", type_name,
                   "Stitching type the prims will be given, or auto for the type the surface's shape\n"
                   "takes: closed a sphere, closed round a hole a torus, one open edge a plane, two a\n"
                   "cylinder (default: auto)")
        ->check(CLI::IsMember({"auto", "sphere", "torus", "plane", "cylinder"}));
    app.add_option("--method", method_name,
                   "layout: sample the surface by its texture layout; fit: lay the grid on the\n"
                   "surface, whatever its layout; auto: layout where it is one sheet over the\n"
                   "texture square, fit otherwise (default: auto)")
        ->check(CLI::IsMember({"auto", "layout", "fit"}));
    app.add_option("--size", size_text,
                   "Map size WxH, each side a power of two from 8 to 512, 1024 to 16384 pixels "
                   "in all (default: 64x64)");
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels before baking")
        ->check(whole_number(0, 16));
    app.add_flag("--preview", preview,
                 "Also write a picture of each prim beside its map (MAP's name with .png, or\n-preview.png "
                 "for a .png map); never over a map");
    app.add_flag("--json", json, "Print the results as JSON");
    add_plugin_option(app, plugin_path);  // accepted like everywhere; a bake needs no plug-in
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;

    object_bake_request baking;
    baking.automatic_type = type_name == "auto";
    parse_sculpt_type(type_name, &baking.map.type);
    parse_bake_method(method_name, &baking.method);
    bake_request &request = baking.map;
    if (const std::string problem = bake_size_problem(size_text, &request.width, &request.height); !problem.empty()) {
        std::fprintf(stderr, "qelmprims: --size %s %s\n", printable(size_text, 40).c_str(), problem.c_str());
        return EXIT_USAGE;
    }
    if (output.empty())
        output = output_beside_model(model, ".tga");
    const bool as_png = has_extension(output, ".png");

    if (json)
        send_notices_to_standard_error();
    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);

    // Every mesh object counts for the per-object names, as the exporter
    // counts them; those with a vertex get a map.
    const std::vector<ac_object *> meshes = host_mesh_objects(host_scene_root());
    std::vector<ac_object *> objects;
    for (ac_object *object : meshes)
        if (ac_object_get_num_vertices(object) > 0)
            objects.push_back(object);
    const planned_bakes plan = plan_bakes(objects, baking);
    std::vector<std::string> files;
    std::string error;
    if (!map_file_names(plan.owners, meshes.size() > 1 || plan.owners.size() > 1, output, &files, &error)) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    // No map, and no picture, may be the model itself, nor two maps one
    // file (a link from one name to another).
    std::vector<run_output> outputs;
    for (const std::string &file : files)
        outputs.push_back({file, files.size() > 1 ? "the map" : "the map (-o)"});
    if (preview)
        for (const std::string &file : files)
            outputs.push_back({picture_name(file), "the preview picture", false});
    if (!outputs_are_separate("qelmprims bake", model, outputs)) {
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    // Any other name would hold a Targa image the world takes for another
    // kind by its name; checked after the outputs, so that a bake over its
    // own model is told as that.
    if (foreign_map_extension(output)) {
        std::fprintf(stderr,
                     "qelmprims: -o %s: bake writes Targa or PNG sculpt maps: name the map .tga or .png\n",
                     printable(output).c_str());
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }

    bake_objects_request run;
    run.png = as_png;
    run.preview = preview;
    run.files = files;
    const bake_report report = bake_objects(plan, run);
    print_run_messages(report.messages, json);
    int status = report.failed ? EXIT_FAILED : EXIT_OK;
    if (json)
        print_bake_json(report);
    else
        print_bake_table(report);
    if (objects.empty()) {
        flush_standard_output();
        std::fprintf(stderr,
                     "qelmprims: nothing to bake: %s has no mesh object with vertices (a group or a light "
                     "gets no map)\n",
                     printable(model).c_str());
        status = EXIT_FAILED;
    }
    host_scene_set(nullptr);
    host_set_message_sink(nullptr);
    return status;
}
