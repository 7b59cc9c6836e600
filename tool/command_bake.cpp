// qelmprims bake MODEL: makes each mesh object's sculpt map by sampling the
// object's surface where the viewer reads the map, each axis over its own
// extent, and prints the prim to build from it: its size and position
// in-world, the viewer's verdict and how closely it follows the object.
#include "commands.h"
#include "json_text.h"
#include "map_files.h"
#include "map_previews.h"
#include "result_table.h"
#include "run_outputs.h"
#include "tool_common.h"

#include "pictures/preview_picture.h"
#include "sculpt/bake_map.h"
#include "sculpt/encode_sculpt_image.h"
#include "sculpt/map_assessment.h"
#include "standin/standin.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Bakes each mesh object that has vertices into its own sculpt map file and reports the prim to
// build from it. command_bake first settles the options, the model and the file names, and gives
// up before writing if one of them will not do. Its loop then takes one object at a time through
// reading, baking, encoding, writing, measuring and, on request, a preview picture. Each map
// written becomes one baked_object, and print_json or print_results shows them all at the end. An
// object that fails is reported and skipped, and the others go on.
struct baked_object {
    std::string name;  // empty with `named` false when the object has none
    bool named = false;
    std::string file;
    prim_placement prim;
    // Its percentages mean something only when `measured` is set; the JSON gives null for them
    // otherwise.
    map_assessment assessment;
};

std::string json_triple(point3 p)
{
    return "[" + json_number(p.x) + ", " + json_number(p.y) + ", " + json_number(p.z) + "]";
}

void print_json(const std::vector<baked_object> &objects, sculpt_type type)
{
    std::printf("[");
    for (size_t i = 0; i < objects.size(); ++i) {
        const baked_object &o = objects[i];
        const map_assessment &a = o.assessment;
        // The comma goes in front of every entry but the first, so none trails. A missing name is
        // null while an empty one stays "", a difference the table does not show. The temporary
        // strings behind the c_str() calls live until printf returns.
        std::printf("%s\n  {\"object\": %s, \"file\": %s, \"type\": \"%s\", \"size\": %s, \"position\": %s, "
                    "\"largest\": %s, \"rms\": %s, \"viewer\": \"%s\"}",
                    i ? "," : "", o.named ? json_string(o.name).c_str() : "null", json_string(o.file).c_str(),
                    sculpt_type_name(type), json_triple(o.prim.size).c_str(),
                    json_triple(o.prim.position).c_str(),
                    a.measured ? json_number(a.largest_percent).c_str() : "null",
                    a.measured ? json_number(a.rms_percent).c_str() : "null",
                    a.viewer.refused ? "refused" : "accepted");
    }
    // With no objects this closes the bracket on the same line, giving "[]".
    std::printf("%s]\n", objects.empty() ? "" : "\n");
}

void print_results(const std::vector<baked_object> &objects, sculpt_type type)
{
    // The columns check shows too come in check's order.
    std::vector<std::vector<std::string>> rows;
    // The rows below must keep these nine cells in this order. Their number counts the maps made,
    // not the model's objects: if object 1 cannot be baked, object 2 is row 1.
    rows.push_back({"#", "object", "largest", "rms", "viewer", "prim size", "type", "position", "file"});
    for (size_t i = 0; i < objects.size(); ++i) {
        const baked_object &o = objects[i];
        const map_assessment &a = o.assessment;
        rows.push_back(
            {std::to_string(i + 1), o.named && !o.name.empty() ? printable(o.name, 100) : "(unnamed)",
             deviation_cell(a, a.largest_percent), deviation_cell(a, a.rms_percent),
             a.viewer.refused ? "refused" : "accepted", prim_size_text(o.prim.size), sculpt_type_name(type),
             prim_position_text(o.prim.position, o.prim.size), printable(o.file)});
    }
    print_table(rows);
    std::printf("\n"
                "largest, rms: distance between the prim and the object, measured both ways, in\n"
                "  percent of the object's longest side; - when the viewer refuses the map\n"
                "viewer: whether the viewer builds the shape, or shows a placeholder sphere instead\n"
                "prim size, position: the prim's size X x Y x Z and the position X, Y, Z of its centre\n"
                "  to set in-world, in the model's units taken as metres; world X is the model's -x,\n"
                "  Y its z, Z its y\n");
}

}  // namespace

// Once the arguments are parsed, returns EXIT_USAGE for what is wrong before the first map is
// written. EXIT_FAILED means that a map or picture could not be made, that the viewer refuses a
// map, or that there was nothing to bake. One failure sets the status for the whole run, and later
// successes do not reset it.
int command_bake(int argc, char **argv)
{
    CLI::App app{"Bakes each mesh object of MODEL into a sculpt map that the viewer builds back\n"
                 "into the object's shape: the map holds the object's surface at exactly the\n"
                 "texture coordinates the viewer reads, each axis over its own extent.  Prints\n"
                 "the prim size and position to set in-world for each map.  With more than one\n"
                 "mesh object, each file is named after its object, as export names them.",
                 "qelmprims bake"};
    std::string model, output, type_name = "sphere", size_text = "64x64", plugin_path;
    // -1 stands for an option not given: the model then keeps its own levels, while --subdiv 0
    // sets them to 0.
    int subdiv = -1;
    bool preview = false, json = false;
    app.add_option("MODEL", model, "The model to bake (.ac or .obj)")->required();
    app.add_option("-o,--output", output,
                   "The sculpt map to write, .tga or .png (default: MODEL's name with .tga)");
    // As other names are turned away here, the result of parse_sculpt_type can go unchecked
    // further down.
    app.add_option("--type", type_name, "Stitching type the prims will be given (default: sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    app.add_option("--size", size_text,
                   "Map size WxH, each side a power of two from 8 to 512, 1024 to 65536 pixels "
                   "in all (default: 64x64)");
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels before baking")
        ->check(whole_number(0, 16));
    app.add_flag("--preview", preview,
                 "Also write a picture of each prim beside its map (MAP's name with .png, or\n-preview.png "
                 "for a .png map); never over a map");
    app.add_flag("--json", json, "Print the results as JSON");
    add_plugin_option(app, plugin_path);  // accepted like everywhere; a bake needs no plug-in
    // Below 0 means carry on; anything else is the exit status to return at once.
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;

    bake_request request;
    parse_sculpt_type(type_name, &request.type);
    // The limits are tested only once both numbers have been read. By the rules in the message,
    // 32x128 is fine with 4096 pixels, while 8x64 has allowed sides but only 512 pixels in all.
    if (!parse_bake_size(size_text, &request.width, &request.height)
        || !bake_size_allowed(request.width, request.height)) {
        std::fprintf(stderr,
                     "qelmprims: --size %s is not a map size the viewer builds a full prim from: give WxH "
                     "with each side a power of two from 8 to 512 and 1024 to 65536 pixels in all "
                     "(e.g. 64x64, 32x128)\n",
                     size_text.c_str());
        return EXIT_USAGE;
    }
    if (output.empty())
        output = output_beside_model(model, ".tga");
    // Decided once for the whole run; any ending other than .png gets Targa data.
    const bool as_png = has_extension(output, ".png");

    // Has to come before the model is opened, so that notices from reading it do not land in the
    // JSON on standard output.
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
    std::vector<std::string> files;
    std::string error;
    // Goes by the number of mesh objects, not of maps: with two meshes of which one has no
    // vertices, the single map is still named after its object. files[i] belongs to objects[i]
    // from here on.
    if (!map_file_names(objects, meshes.size() > 1, output, &files, &error)) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        // Once the model is open, every way out of this function clears the scene.
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    // No map, and no picture, may be the model itself, nor two maps one
    // file (a link from one name to another).
    std::vector<run_output> outputs;
    for (const std::string &file : files)
        outputs.push_back({file, meshes.size() > 1 ? "the map" : "the map (-o)"});
    if (preview)
        for (const std::string &file : files)
            outputs.push_back({picture_name(file), "the preview picture", false});
    // All names are checked together before the first write, so a clash at the last file does not
    // leave half a set of maps behind.
    if (!outputs_are_separate("qelmprims bake", model, outputs)) {
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }

    int status = EXIT_OK;
    std::vector<baked_object> baked;
    for (size_t i = 0; i < objects.size(); ++i) {
        ac_object *object = objects[i];
        baked_object result;
        // The name can be null, which a std::string cannot hold, hence the separate flag.
        const char *name = ac_object_get_name(object);
        result.named = name != nullptr;
        result.name = name ? name : "";
        result.file = files[i];

        // Read once and used both for the bake and as the reference the prim is measured against,
        // so both see the same surface.
        const textured_surface surface = read_textured_surface(object);
        baked_map map;
        if (!bake_sculpt_map(surface, request, &map, &error)) {
            std::fprintf(stderr, "qelmprims: cannot bake object %zu (%s): %s\n", i + 1,
                         name && *name ? printable(name, 100).c_str() : "unnamed", error.c_str());
            status = EXIT_FAILED;
            continue;
        }
        const std::vector<uint8_t> bytes = as_png ? encode_sculpt_png(map.image)
                                                  : encode_sculpt_targa(map.image);
        // An empty encoding counts as a failure and is tested first, so no empty file is written;
        // its message is filled in below.
        if (bytes.empty() || !write_map_file(result.file, bytes, &error)) {
            if (bytes.empty())
                error = "cannot encode the map of object " + std::to_string(i + 1) + " as PNG";
            std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
            status = EXIT_FAILED;
            continue;
        }
        // Uses the frame the bake itself spread the colours over, so that the prim's sides match
        // the map.
        result.prim = place_prim(map.frame);
        result.assessment = assess_sculpt_map(map.image, request.type, map.frame,
                                              make_model_reference(surface));
        // A refused map stays on disk and keeps its row; only the exit status tells of it.
        if (result.assessment.viewer.refused)
            status = EXIT_FAILED;

        if (preview) {
            sculpt_options options;
            options.type = request.type;
            preview_result shown;
            const std::string picture = picture_name(result.file);
            // The map box.png gets the picture box-preview.png, which may be the map of another
            // object in the same run.
            if (picture_would_replace_map(picture, files)) {
                std::fprintf(stderr, "qelmprims: %s\n", picture_over_map_text(picture).c_str());
                status = EXIT_FAILED;
                // The map itself is already written, so it is still reported; continue would skip
                // the push at the end of the loop.
                baked.push_back(result);
                continue;
            }
            const sculpt_vec3 size = {float(result.prim.size.x), float(result.prim.size.y),
                                      float(result.prim.size.z)};
            // Works from the file's name, not from the image in memory, so it has to follow
            // write_map_file. If it fails, the map keeps its row.
            if (!preview_sculpt_map(result.file, options, &shown, &error)
                || !write_preview_png(shown, result.file, options, size, picture, &error)) {
                std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
                status = EXIT_FAILED;
            } else {
                // Under --json this line moves to standard error, as standard output holds only
                // the JSON.
                std::fprintf(json ? stderr : stdout, "wrote %s\n", printable(picture).c_str());
            }
        }
        baked.push_back(result);
    }

    // JSON is printed even when no map was made, so its reader still gets an array; an empty table
    // is left out.
    if (json)
        print_json(baked, request.type);
    else if (!baked.empty())
        print_results(baked, request.type);
    // Tests the objects found, not the maps made: objects that failed to bake have had their own
    // messages.
    if (objects.empty()) {
        // Keeps the output in order when both streams go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "qelmprims: nothing to bake: %s has no mesh object with vertices (a group or a light "
                     "gets no map)\n",
                     printable(model).c_str());
        status = EXIT_FAILED;
    }
    // Comes last because `objects` points into the scene.
    host_scene_set(nullptr);
    host_set_message_sink(nullptr);
    return status;
}
