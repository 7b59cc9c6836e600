// qelmprims check MODEL: makes each mesh object's map (through the
// plug-in's exporter, or with --bake as bake makes it), builds its prim as
// the viewer does, and advises: which stitching type fits, how far the prim
// strays from the object and why, whether the viewer accepts the map, and
// the prim's size and position in-world.
#include "commands.h"
#include "json_text.h"
#include "tool_common.h"

#include "result_table.h"

#include "sculpt/bake_map.h"
#include "sculpt/exporter_coverage.h"
#include "sculpt/map_assessment.h"
#include "sculpt/sculpt_area.h"
#include "standin/standin.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Where the maps go while they are measured: a fresh folder in $TMPDIR,
// or in /tmp when $TMPDIR names no folder that can take one.
struct scratch_folder {
    std::string path;
    std::string tried;  // the folders tried, for the message when none took
    scratch_folder()
    {
        const char *from_environment = std::getenv("TMPDIR");
        std::vector<std::string> places;
        if (from_environment && *from_environment)
            places.push_back(from_environment);
        places.push_back("/tmp");
        for (const std::string &place : places) {
            std::string pattern = place + "/qelmprims-check-XXXXXX";
            if (mkdtemp(pattern.data())) {
                path = pattern;
                return;
            }
            tried += (tried.empty() ? "" : " or ") + place + " (" + std::strerror(errno) + ")";
        }
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// A scale is a finite number above 0, written out whole in decimal ("2",
// "0.5", "1e-3"): nan, inf and 0 would give prims of no size or of none at
// all, and strtod's hexadecimal ("0x10") is no way to write a scale.
bool parse_scale(const std::string &text, double *scale)
{
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value) || !(value > 0))
        return false;
    *scale = value;
    return true;
}

std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// A deviation this large is more than the colour steps and the grid's
// facets make (about 1 % for a smooth object); past it, the advice names a
// cause when it can see one.
constexpr double LARGE_ERROR_PERCENT = 3;

// The world makes every side of a prim at least PRIM_MIN_SIDE, so an axis
// the object spans less than that is stretched to it.  A side of no
// extent is the map's flat middle colour whatever the prim's side, so a
// flat sheet stays flat: nothing to warn about.  A thin side that is not
// flat is stretched, its points moved by up to half the difference; past
// this share of the object's longest side, about what the grid's facets
// cost a smooth object anyway, the prim visibly differs from the object.
constexpr double STRETCH_NOTICED_PERCENT = 1;

// What the world cannot hold of a prim whose object spans `extent` and
// whose prim is `prim` (world axes, metres): "" when it holds it all.
std::string size_limit_text(point3 extent, point3 prim)
{
    const double sides[3] = {extent.x, extent.y, extent.z};
    const double longest = std::max({extent.x, extent.y, extent.z});
    bool over = false, stretched = false;
    for (double side : sides) {
        over = over || side > PRIM_MAX_SIDE;
        stretched = stretched
                    || (side > 0 && side < PRIM_MIN_SIDE
                        && (PRIM_MIN_SIDE - side) / 2 > STRETCH_NOTICED_PERCENT / 100 * longest);
    }
    if (over)
        return "'s prim would be " + prim_size_text(prim) + " m, more than the world takes";
    if (stretched)
        return " spans " + prim_size_text(extent) + " m, and the world stretches its prim to "
               + prim_size_text(prim) + " m";
    return "";
}

struct checked_object {
    const char *name = nullptr;
    prim_placement prim;
    point3 unclamped_size;            // the object's extent in world axes, times the scale
    map_assessment chosen;            // the type given, or the best of all
    std::vector<map_assessment> all;  // with --type auto: every type, best first
    // With a type given whose prim strays far: the other three, best first,
    // to tell a wrong type from a layout the grid cannot follow.
    std::vector<map_assessment> others;
};

// The type to suggest instead of `given`, when one of `others` (best
// first) fits much better: accepted, within half the given type's largest
// deviation and within what a smooth object costs anyway.  Null otherwise.
const map_assessment *better_type(const map_assessment &given, const std::vector<map_assessment> &others)
{
    if (others.empty())
        return nullptr;
    const map_assessment &best = others.front();
    if (!best.measured || best.viewer.refused || best.largest_percent > LARGE_ERROR_PERCENT
        || best.largest_percent >= given.largest_percent / 2)
        return nullptr;
    return &best;
}

std::string json_triple(point3 p)
{
    return "[" + json_number(p.x) + ", " + json_number(p.y) + ", " + json_number(p.z) + "]";
}

}  // namespace

int command_check(int argc, char **argv)
{
    CLI::App app{"Makes each mesh object's sculpt map through the plug-in's exporter (or, with\n"
                 "--bake, as bake makes it), builds the prim from it as the viewer does, and\n"
                 "advises: which stitching type fits best, how far the prim strays from the\n"
                 "object (measured both ways) and why, whether the viewer accepts the map, and\n"
                 "the prim's size and position in-world.\n"
                 "Exit status 1 when the viewer would refuse an object's map.",
                 "qelmprims check"};
    std::string model, type_name = "auto", size_text = "64x64", plugin_path;
    app.add_option("MODEL", model, "The model to check (.ac or .obj)")->required();
    app.add_option("--type", type_name,
                   "Stitching type the prims will be given, or auto to try all four and report the "
                   "best (default: auto)")
        ->check(CLI::IsMember({"auto", "sphere", "torus", "plane", "cylinder"}));
    int subdiv = -1;
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels first, as export --subdiv does")
        ->check(whole_number(0, 16));
    std::string scale_text = "1";
    app.add_option("--scale", scale_text,
                   "Multiply the model's units (taken as metres) by F, a number above 0, for the prim "
                   "sizes (default: 1)");
    bool baked = false, json = false;
    app.add_flag("--bake", baked, "Assess the maps bake makes instead of the exporter's");
    app.add_option("--size", size_text, "With --bake: the map size WxH, as bake takes it (default: 64x64)");
    app.add_flag("--json", json, "Print the results as JSON");
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    double scale = 1;
    if (!parse_scale(scale_text, &scale)) {
        std::fprintf(stderr,
                     "qelmprims: --scale %s is not a scale: give a finite number above 0, e.g. 0.01 or 100\n",
                     printable(scale_text, 40).c_str());
        return EXIT_USAGE;
    }
    if (!baked && app.count("--size") > 0) {
        std::fprintf(stderr, "qelmprims: --size goes with --bake: the exporter's maps are always 64x64\n");
        return EXIT_USAGE;
    }
    const bool automatic = type_name == "auto";
    sculpt_type type = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &type);
    bake_request request;
    if (!parse_bake_size(size_text, &request.width, &request.height)
        || !bake_size_allowed(request.width, request.height)) {
        std::fprintf(stderr,
                     "qelmprims: --size %s is not a map size the viewer builds a full prim from: give WxH "
                     "with each side a power of two from 8 to 512 and 1024 to 65536 pixels in all\n",
                     size_text.c_str());
        return EXIT_USAGE;
    }

    if (json)
        send_notices_to_standard_error();
    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);
    host_plugin *plugin = nullptr;
    const host_exporter *exporter = nullptr;
    if (!baked) {
        plugin = load_plugin(plugin_path);
        if (!plugin) {
            host_scene_set(nullptr);
            return EXIT_USAGE;
        }
        exporter = host_find_exporter("SCULPTY");
    }
    int status = EXIT_OK;
    std::vector<checked_object> checked;
    std::vector<std::string> dialogs;
    scratch_folder scratch;

    if (!baked && !exporter) {
        std::fprintf(stderr, "qelmprims: %s registers no \"SCULPTY\" exporter\n",
                     printable(plugin_path).c_str());
        status = EXIT_USAGE;
    } else if (!baked && scratch.path.empty()) {
        std::fprintf(stderr,
                     "qelmprims: cannot make a temporary folder for the maps in %s; set TMPDIR to a "
                     "writable folder\n",
                     printable(scratch.tried).c_str());
        status = EXIT_FAILED;
    } else {
        // The stand-in's notices (a subdivision held to fewer levels) are
        // the user's to read, on standard error under --json so that the
        // output stays JSON.  The plug-in's own notice ("Done.") belongs to
        // the export check makes behind the scenes and is left out; the
        // stand-in's come before it, as each object's surface is read first.
        bool exporting = false;
        host_set_message_sink([&](host_message_kind kind, const std::string &text) {
            if (kind == host_message_kind::dialog) {
                dialogs.push_back(text);
            } else if (!exporting) {
                FILE *to = json ? stderr : stdout;
                // The stand-in quotes outside text printable already.
                std::fprintf(to, "%s\n", text.c_str());
                std::fflush(to);
            }
        });
        // The mesh objects the exporter writes a map for: those with a vertex.
        std::vector<ac_object *> objects;
        for (ac_object *object : host_mesh_objects(host_scene_root()))
            if (ac_object_get_num_vertices(object) > 0)
                objects.push_back(object);
        for (size_t i = 0; i < objects.size() && status != EXIT_USAGE; ++i) {
            ac_object *object = objects[i];
            const textured_surface surface = read_textured_surface(object);
            const model_reference reference = make_model_reference(surface);
            checked_object result;
            result.name = ac_object_get_name(object);
            std::string error;
            // Whether the prim of the given type strays so far that the
            // other types are worth trying, to see whether the type is why.
            const auto strays = [&](const map_assessment &a) {
                return !automatic && a.measured && !a.viewer.refused
                       && a.largest_percent > LARGE_ERROR_PERCENT;
            };
            if (baked) {
                // The bake's pixels depend on the type, so each type gets its own.
                const auto bake_as = [&](sculpt_type candidate, map_assessment *assessment,
                                         map_frame *frame) {
                    request.type = candidate;
                    baked_map map;
                    if (!bake_sculpt_map(surface, request, &map, &error))
                        return false;
                    *assessment = assess_sculpt_map(map.image, candidate, map.frame, reference);
                    *frame = map.frame;
                    return true;
                };
                for (sculpt_type candidate : PREFERRED_TYPES) {
                    if (!automatic && candidate != type)
                        continue;
                    map_assessment assessment;
                    map_frame f;
                    if (!bake_as(candidate, &assessment, &f)) {
                        std::fprintf(stderr, "qelmprims: cannot bake object %zu (%s): %s\n", i + 1,
                                     result.name && *result.name ? printable(result.name, 100).c_str()
                                                                 : "unnamed",
                                     error.c_str());
                        status = EXIT_FAILED;
                        break;
                    }
                    result.all.push_back(assessment);
                    result.prim = place_prim(f, scale);
                    result.unclamped_size = {f.span.x * scale, f.span.z * scale, f.span.y * scale};
                }
                if (result.all.size() != (automatic ? 4u : 1u))
                    continue;
                rank_assessments(result.all);
                if (strays(result.all.front()))
                    for (sculpt_type candidate : PREFERRED_TYPES) {
                        map_assessment assessment;
                        map_frame f;
                        if (candidate != type && bake_as(candidate, &assessment, &f))
                            result.others.push_back(assessment);
                    }
                rank_assessments(result.others);
            } else {
                const std::string map_path = scratch.path + "/map.tga";
                // Alone, so that the map is the object's own, under this name.
                exporting = true;
                const int exported = host_export_object_alone(*exporter, map_path, object);
                exporting = false;
                sculpt_image map;
                if (exported != 1) {
                    for (const std::string &d : dialogs)
                        std::fprintf(stderr, "qelmprims: %s\n", d.c_str());
                    std::fprintf(stderr, "qelmprims: the plug-in could not export object %zu\n", i + 1);
                    status = EXIT_FAILED;
                    break;
                }
                if (!read_sculpt_image(map_path, &map, &error)
                    || !sculpt_map_size_usable(map.width, map.height)) {
                    if (error.empty())
                        error = "the plug-in wrote a sculpt map too small to build a prim from";
                    std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
                    status = EXIT_USAGE;
                    break;
                }
                std::remove(map_path.c_str());
                const map_frame frame = exporter_frame(surface.low, surface.high);
                const std::vector<int> coverage = exporter_block_coverage(surface);
                const bool drawn_known = map.width == 64 && map.height == 64;
                if (automatic)
                    result.all = assess_every_type(map, frame, reference, drawn_known ? &coverage : nullptr,
                                                   EXPORTER_BLOCK_PIXELS);
                else
                    result.all.push_back(assess_sculpt_map(map, type, frame, reference,
                                                           drawn_known ? &coverage : nullptr,
                                                           EXPORTER_BLOCK_PIXELS));
                if (strays(result.all.front()))
                    for (sculpt_type candidate : PREFERRED_TYPES)
                        if (candidate != type)
                            result.others.push_back(assess_sculpt_map(map, candidate, frame, reference,
                                                                      drawn_known ? &coverage : nullptr,
                                                                      EXPORTER_BLOCK_PIXELS));
                rank_assessments(result.others);
                result.prim = place_prim(frame, scale);
                result.unclamped_size = {frame.span.x * scale, frame.span.z * scale, frame.span.y * scale};
            }
            result.chosen = result.all.front();
            if (result.chosen.viewer.refused)
                status = EXIT_FAILED;
            checked.push_back(result);
        }
        if (json)
            send_notices_to_standard_error();
        else
            host_set_message_sink(nullptr);
        if (objects.empty() && status == EXIT_OK) {
            std::fprintf(stderr,
                         "qelmprims: nothing to check: %s has no mesh object with vertices (a group or a "
                         "light gets no map)\n",
                         printable(model).c_str());
            status = EXIT_FAILED;
        }
    }

    std::vector<std::string> advice;
    for (size_t i = 0; i < checked.size(); ++i) {
        const checked_object &o = checked[i];
        const map_assessment &a = o.chosen;
        const std::string who = "object " + std::to_string(i + 1) + " ("
                                + (o.name && *o.name ? printable(o.name, 100) : "unnamed") + ")";
        if (automatic) {
            std::string others;
            for (size_t k = 1; k < o.all.size(); ++k)
                others += std::string(k > 1 ? ", " : "") + sculpt_type_name(o.all[k].type) + " "
                          + (o.all[k].viewer.refused ? "refused"
                                                     : format("%.2f%%", o.all[k].largest_percent));
            advice.push_back(who + ": best as " + sculpt_type_name(a.type)
                             + (a.viewer.refused ? " (refused by the viewer all the same)"
                                                 : format(" (largest %.2f%%)", a.largest_percent))
                             + "; " + others);
        }
        if (a.measured && !a.viewer.refused && a.largest_percent > LARGE_ERROR_PERCENT) {
            // A type that fits where the given one does not is the likelier
            // cause than anything in the map or the layout.
            if (const map_assessment *better = better_type(a, o.others))
                advice.push_back(who + ": as a " + sculpt_type_name(a.type) + " it strays "
                                 + format("%.2f%%", a.largest_percent) + ", as a "
                                 + sculpt_type_name(better->type) + " it fits to "
                                 + format("%.2f%%", better->largest_percent) + ": try --type "
                                 + sculpt_type_name(better->type));
            else if (a.black.black > 0 || a.partly_undrawn > 0)
                advice.push_back(
                    who + ": the large error comes from pixels left undrawn: " + std::to_string(a.black.black)
                    + " pixels the viewer reads are wholly black and "
                    + std::to_string(std::max(a.partly_undrawn, 0))
                    + " more are averaged with undrawn black (their 8 x 8 blocks are only partly covered by "
                      "the texture layout), each pulling a vertex towards a corner of the prim; "
                      "\"qelmprims bake\" leaves no pixel undrawn");
            else if (a.model_to_prim_percent > 2 * a.prim_to_model_percent)
                advice.push_back(who + ": the prim leaves part of the object out ("
                                 + format("%.2f%%", a.model_to_prim_percent)
                                 + " from the object to the prim, "
                                 + format("%.2f%%", a.prim_to_model_percent)
                                 + " the other way): the stitching type may not match the texture layout");
            else
                advice.push_back(
                    who
                    + ": the prim does not follow the object, though every pixel read was "
                      "drawn: its texture layout does not lay the surface out as one sheet over "
                      "the texture square, as a sculpted prim's grid needs (faces sharing texture "
                      "space, or the layout leaving parts of the square to faraway faces)");
        }
        if (const std::string limit = size_limit_text(o.unclamped_size, o.prim.size); !limit.empty())
            advice.push_back("warning: " + who + limit
                             + format("; the world takes %g to %g m a side", PRIM_MIN_SIDE, PRIM_MAX_SIDE)
                             + " (model units are taken as metres: --scale F multiplies them)");
    }

    if (json) {
        std::printf("[");
        for (size_t i = 0; i < checked.size(); ++i) {
            const checked_object &o = checked[i];
            const map_assessment &a = o.chosen;
            std::printf(
                "%s\n  {\"object\": %s, \"file\": null, \"type\": \"%s\", \"size\": %s, \"position\": %s, "
                "\"largest\": %s, \"rms\": %s, \"viewer\": \"%s\", \"black\": %d, \"partly_undrawn\": %s, "
                "\"read\": %d}",
                i ? "," : "", o.name ? json_string(o.name).c_str() : "null", sculpt_type_name(a.type),
                json_triple(o.prim.size).c_str(), json_triple(o.prim.position).c_str(),
                a.measured ? json_number(a.largest_percent).c_str() : "null",
                a.measured ? json_number(a.rms_percent).c_str() : "null",
                a.viewer.refused ? "refused" : "accepted", a.black.black,
                a.partly_undrawn < 0 ? "null" : std::to_string(a.partly_undrawn).c_str(), a.black.read);
        }
        std::printf("%s]\n", checked.empty() ? "" : "\n");
        for (const std::string &line : advice)
            std::fprintf(stderr, "%s\n", line.c_str());
    } else if (!checked.empty()) {
        std::vector<std::vector<std::string>> rows;
        rows.push_back({"#", "object", "largest", "rms", "area", "viewer", "prim size", "black pixels",
                        "partly undrawn", "type", "position"});
        for (size_t i = 0; i < checked.size(); ++i) {
            const checked_object &o = checked[i];
            const map_assessment &a = o.chosen;
            const point3 s = o.prim.size, p = o.prim.position;
            rows.push_back({std::to_string(i + 1), o.name && *o.name ? printable(o.name, 100) : "(unnamed)",
                            deviation_cell(a, a.largest_percent), deviation_cell(a, a.rms_percent),
                            format("%.4g", a.viewer.area),
                            a.viewer.refused ? "refused: placeholder" : "accepted", prim_size_text(s),
                            format("%g of %g", a.black.black, a.black.read),
                            a.partly_undrawn < 0 ? "-" : std::to_string(a.partly_undrawn),
                            std::string(sculpt_type_name(a.type)) + (automatic ? " (best)" : ""),
                            prim_position_text(p, s)});
        }
        print_table(rows);
        std::printf("\n"
                    "largest, rms: distance between the prim's surface and the object's, sampled densely\n"
                    "  both ways (the larger way), in percent of the object's longest side (a colour\n"
                    "  step is 0.39%% of the prim's side); - when not shown\n"
                    "area: the prim's surface in its unit box; the viewer refuses below %g or above %g\n"
                    "  and shows a placeholder sphere instead\n"
                    "prim size, position: the size to give the prim in-world and where its centre goes,\n"
                    "  in world axes (X is the model's -x, Y its z, Z its y), model units as metres\n"
                    "black pixels: map pixels the viewer reads that nothing was drawn on, of all it reads\n"
                    "  (each pulls a vertex to a corner of the prim)\n"
                    "partly undrawn: pixels read whose 8 x 8 block of the exporter's drawing was only\n"
                    "  partly drawn, so that black was averaged in\n",
                    SCULPT_MIN_AREA, SCULPT_MAX_AREA);
        if (!advice.empty())
            std::printf("\n");
        for (const std::string &line : advice)
            std::printf("%s\n", line.c_str());
    }
    host_scene_set(nullptr);
    host_set_message_sink(nullptr);
    if (plugin)
        host_unload_plugin(plugin);
    return status;
}
