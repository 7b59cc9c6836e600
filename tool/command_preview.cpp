// qelmprims preview MAP.tga: builds the prim from a sculpt map the way the
// viewer does and writes it as a picture (.png) or a mesh (.obj), so that
// the shape can be seen before the map is uploaded.
#include "commands.h"
#include "tool_common.h"

#include "map_previews.h"
#include "obj_write.h"
#include "pictures/preview_picture.h"

#include "standin/standin.h"

#include <cctype>
#include <cstdio>

int command_preview(int argc, char **argv)
{
    CLI::App app{"Builds the prim from a sculpt map as the viewer does, and writes a shaded\n"
                 "picture of it from four sides (OUT.png) or its mesh with texture coordinates\n"
                 "(OUT.obj).",
                 "qelmprims preview"};
    std::string map, output, type_name = "sphere", plugin_path;
    sculpt_options options;
    app.add_option("MAP", map, "The sculpt map")->required();
    app.footer(std::string("Sculpt maps read: ") + SCULPT_MAP_FORMATS + ".");
    app.add_option("--type", type_name, "Stitching type set on the prim (default: sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    app.add_flag("--mirror", options.mirror, "The prim's Mirror box is ticked");
    app.add_flag("--invert", options.invert, "The prim's Inside Out box is ticked");
    app.add_option("--lod", options.level, "Level of detail, 0 (lowest) to 3 (highest, the default)")
        ->check(whole_number(0, 3));
    app.add_option("-o,--output", output,
                   "The file to write, .png or .obj (default: MAP's name with .png, or with "
                   "-preview.png for a .png map)");
    add_plugin_option(app, plugin_path);  // accepted like everywhere; a preview needs no plug-in
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;
    parse_sculpt_type(type_name, &options.type);
    if (output.empty())
        output = picture_name(map);
    const bool as_obj = has_extension(output, ".obj");
    if (!as_obj && !has_extension(output, ".png")) {
        std::fprintf(stderr, "qelmprims: cannot tell what to write to '%s': name it .png or .obj\n",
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

    const sculpt_vec3 unit = {1, 1, 1};
    const bool written = as_obj ? write_sculpt_obj(result.mesh, unit, output, &error)
                                : write_preview_png(result, map, options, unit, output, &error);
    if (!written) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    std::printf("%s: %s, level %d, %d x %d vertices, area %.4g; wrote %s\n", printable(map).c_str(),
                sculpt_type_name(options.type), options.level, result.mesh.t_segments + 1,
                result.mesh.s_segments + 1, result.area, printable(output).c_str());
    return EXIT_OK;
}
