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
    // For "maps/rock.v2.tga" the part after the last slash is "rock.v2.tga", and cutting at its
    // last dot leaves "rock.v2". A name whose only dot comes first, such as ".tga", is kept whole,
    // as cutting it would leave nothing.
    const size_t slash = map.find_last_of('/');
    std::string name = map.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// What a preview asks for once its options are read.
struct preview_request {
    std::string map, output;
    sculpt_options options;
    // Chosen from the output's extension in command_preview; it decides which writer run_preview
    // calls.
    enum { picture, obj, mesh_upload } kind = picture;
    sculpt_vec3 size = {1, 1, 1}, position = {0, 0, 0};
};

// What it did: the prim shown, what to warn of, and whether the file was
// written (else why not).
struct preview_report {
    // Separates the two failures that share the error text: with read false the command ends in
    // EXIT_USAGE, while a map that was read but whose file was not written ends in EXIT_FAILED.
    bool read = false;  // the map could be read and gives a grid
    preview_result shown;
    std::vector<std::string> warnings;
    bool written = false;
    std::string error;
};

// Builds the prim, gathers the warnings, then writes the file. It prints nothing itself:
// everything to be said travels in the report to print_preview_report.
preview_report run_preview(const preview_request &request)
{
    preview_report report;
    if (!preview_sculpt_map(request.map, request.options, &report.shown, &report.error))
        return report;
    report.read = true;
    const preview_result &shown = report.shown;
    const std::string output = printable(request.output);
    if (!shown.path_text.empty())
        report.warnings.push_back(printable(request.map) + ": " + shown.path_text + "; " + output
                                  + " shows the prim as the viewer builds it");
    // Two flags are at work: the verdict says that the map is refused, and shown.refused whether
    // the shape built is the refused one itself. When only the verdict is set, the warning says
    // that the lowest level's shape is shown instead.
    if (shown.verdict.refused)
        report.warnings.push_back(refusal_text(shown) + "; " + output + " shows "
                                  + (shown.refused ? "it" : "the lowest level's shape, which the viewer builds all the same"));
    // Only the upload mesh takes the position; the .obj and the picture get the size alone, which
    // is why command_preview turns away --position for them. The picture also needs the map's name
    // and the options.
    switch (request.kind) {
        case preview_request::mesh_upload:
            report.written = write_sculpt_mesh(shown.mesh, request.size, request.position, map_stem(request.map),
                                               request.output, &report.error);
            break;
        case preview_request::obj:
            report.written = write_sculpt_obj(shown.mesh, request.size, request.output, &report.error);
            break;
        case preview_request::picture:
            report.written = write_preview_png(shown, request.map, request.options, request.size, request.output,
                                               &report.error);
            break;
    }
    return report;
}

// The warnings and the error on standard error, the summary on standard
// output; the exit status.
int print_preview_report(const preview_request &request, const preview_report &report)
{
    if (!report.read) {
        std::fprintf(stderr, "qelmprims: %s\n", report.error.c_str());
        return EXIT_USAGE;
    }
    // Printed before the write is checked, so the warnings about the map are seen even when the
    // output could not be written.
    for (const std::string &warning : report.warnings)
        std::fprintf(stderr, "qelmprims: warning: %s\n", warning.c_str());
    if (!report.written) {
        std::fprintf(stderr, "qelmprims: %s\n", report.error.c_str());
        return EXIT_FAILED;
    }
    const preview_result &shown = report.shown;
    // The mesh counts segments, and a row of n segments has n + 1 vertices: 32 by 32 segments are
    // reported as 33 x 33 vertices.
    std::printf("%s: %s, level %d, %d x %d vertices, area %.4g; wrote %s\n", printable(request.map).c_str(),
                sculpt_type_name(request.options.type), request.options.level, shown.mesh.t_segments + 1,
                shown.mesh.s_segments + 1, shown.area, printable(request.output).c_str());
    return EXIT_OK;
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
    // Each starts with three values and expected(3) turns away any other number of them, so the
    // indexing by 0 to 2 further down stays in range.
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
    // The IsMember check has let only the four listed words through, and the default is one of
    // them, so the word is known by the time it is turned into a type.
    parse_sculpt_type(type_name, &options.type);
    // Filled in before the extension test, so that a default name passes through the same checks
    // as one given with -o.
    if (output.empty())
        output = picture_name(map);
    const bool as_obj = has_extension(output, ".obj"), as_mesh = is_mesh_upload_name(output);
    if (!as_obj && !as_mesh && !has_extension(output, ".png")) {
        std::fprintf(stderr, "qelmprims: cannot tell what to write to '%s': name it .png, .obj, .dae or .glb\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }
    // NaN compares false with everything, so size[k] <= 0 would let it pass; isfinite catches it,
    // and infinity as well. A position may be zero or negative, so it only has to be finite.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(size[k]) || size[k] <= 0 || !std::isfinite(position[k])) {
            std::fprintf(stderr, "qelmprims: --size takes three finite numbers above 0 and --position three "
                                 "finite numbers, e.g. --size 0.5 0.5 2 --position 128 128 25\n");
            return EXIT_USAGE;
        }
    // Asks whether the option was given, not what it holds: a typed 0 0 0 equals the default, yet
    // is still refused for a .png or .obj.
    if (app.count("--position") > 0 && !as_mesh) {
        std::fprintf(stderr, "qelmprims: --position places the mesh for upload: it applies to .dae and .glb, "
                             "not to '%s'\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }

    // Must come before run_preview, which writes the output: afterwards the map standing there
    // would already be gone.
    if (picture_would_replace_map(output, {map})) {
        std::fprintf(stderr,
                     "qelmprims: not writing '%s': a sculpt map is there, which it would replace (choose "
                     "another name with -o)\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }

    preview_request request;
    request.map = map;
    request.output = output;
    request.options = options;
    // The extension test above has left only .png for the last case, so picture needs no test of
    // its own.
    request.kind = as_mesh ? preview_request::mesh_upload : as_obj ? preview_request::obj : preview_request::picture;
    request.size = {static_cast<float>(size[0]), static_cast<float>(size[1]), static_cast<float>(size[2])};
    request.position = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                        static_cast<float>(position[2])};
    // The run is finished, file and all, before anything of its report is printed; the exit status
    // comes from the printing step.
    return print_preview_report(request, run_preview(request));
}
