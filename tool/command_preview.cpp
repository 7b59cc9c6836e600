// qelmprims preview MAP.tga: builds the prim from a sculpt map the way the
// viewer does and writes it as a picture (.png) or a mesh (.obj), so that
// the shape can be seen before the map is uploaded, or as a mesh the
// world's upload takes (.dae, .glb), placed and sized as the prim is.
#include "commands.h"
#include "tool_common.h"

#include "map_previews.h"
#include "mesh_write.h"
#include "obj_write.h"
#include "pictures/preview_picture.h"

#include "standin/standin.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The map's file name without its folder and extension: the mesh's name.
std::string map_stem(const std::string &map)
{
    const size_t slash = map.find_last_of('/');
    std::string name = map.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int command_preview(int argc, char **argv)
{
    CLI::App app{"Builds the prim from a sculpt map as the viewer does, and writes a shaded\n"
                 "picture of it from four sides (OUT.png) or its mesh with texture coordinates\n"
                 "(OUT.obj), or that mesh y up for the world's mesh upload (OUT.dae, OUT.glb).",
                 "qelmprims preview"};
    std::string map, output, type_name = "sphere", plugin_path;
    sculpt_options options;
    app.add_option("MAP", map, "The sculpt map")->required();
    app.footer(help_paragraph(std::string("Sculpt maps read: ") + SCULPT_MAP_FORMATS + "."));
    app.add_option("--type", type_name, "Stitching type set on the prim (default: sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    app.add_flag("--mirror", options.mirror, "The prim's Mirror box is ticked");
    app.add_flag("--invert", options.invert, "The prim's Inside Out box is ticked");
    app.add_option("--lod", options.level, "Level of detail, 0 (lowest) to 3 (highest, the default)")
        ->check(whole_number(0, 3));
    app.add_option("-o,--output", output,
                   "The file to write, .png, .obj, .dae or .glb (default: MAP's name with .png, or with "
                   "-preview.png for a .png map)");
    std::vector<double> size = {1, 1, 1}, position = {0, 0, 0};
    app.add_option("--size", size, "The prim's size X Y Z in metres (default: 1 1 1)")->expected(3);
    app.add_option("--position", position,
                   "Where the prim stands, X Y Z in the world's axes (z up), for .dae and .glb "
                   "(default: 0 0 0)")
        ->expected(3);
    add_plugin_option(app, plugin_path);  // accepted like everywhere; a preview needs no plug-in
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;
    parse_sculpt_type(type_name, &options.type);
    if (output.empty())
        output = picture_name(map);
    const bool as_obj = has_extension(output, ".obj"), as_mesh = is_mesh_upload_name(output);
    if (!as_obj && !as_mesh && !has_extension(output, ".png")) {
        std::fprintf(stderr, "qelmprims: cannot tell what to write to '%s': name it .png, .obj, .dae or .glb\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(size[k]) || size[k] <= 0 || !std::isfinite(position[k])) {
            std::fprintf(stderr, "qelmprims: --size takes three finite numbers above 0 and --position three "
                                 "finite numbers, e.g. --size 0.5 0.5 2 --position 128 128 25\n");
            return EXIT_USAGE;
        }
    if (app.count("--position") > 0 && !as_mesh) {
        std::fprintf(stderr, "qelmprims: --position places the mesh for upload: it applies to .dae and .glb, "
                             "not to '%s'\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }

    if (picture_would_replace_map(output, {map})) {
        std::fprintf(stderr,
                     "qelmprims: not writing '%s': a sculpt map is there, which it would replace (choose "
                     "another name with -o)\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }

    preview_result result;
    std::string error;
    if (!preview_sculpt_map(map, options, &result, &error)) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    if (!result.path_text.empty())
        std::fprintf(stderr, "qelmprims: warning: %s: %s; %s shows the prim as the viewer builds it\n",
                     printable(map).c_str(), result.path_text.c_str(), printable(output).c_str());
    if (result.verdict.refused)
        std::fprintf(stderr, "qelmprims: warning: %s; %s shows %s\n", refusal_text(result).c_str(),
                     printable(output).c_str(),
                     result.refused ? "it"
                                    : "the lowest level's shape, which the viewer builds all the same");

    const sculpt_vec3 scale = {static_cast<float>(size[0]), static_cast<float>(size[1]), static_cast<float>(size[2])};
    const sculpt_vec3 place = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                               static_cast<float>(position[2])};
    const bool written = as_mesh  ? write_sculpt_mesh(result.mesh, scale, place, map_stem(map), output, &error)
                         : as_obj ? write_sculpt_obj(result.mesh, scale, output, &error)
                                  : write_preview_png(result, map, options, scale, output, &error);
    if (!written) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    std::printf("%s: %s, level %d, %d x %d vertices, area %.4g; wrote %s\n", printable(map).c_str(),
                sculpt_type_name(options.type), options.level, result.mesh.t_segments + 1,
                result.mesh.s_segments + 1, result.area, printable(output).c_str());
    return EXIT_OK;
}
