// qelmprims export MODEL [-o FILE.tga]: runs the plug-in's sculpt-map
// exporter on the model, as the host's File > Export does.
#include "commands.h"
#include "tool_common.h"

#include "common/output_name.h"
#include "map_files.h"
#include "map_previews.h"
#include "run_outputs.h"
#include "sculpt/black_pixels.h"
#include "sculpt/model_check.h"
#include "sculpt/sculpt_area.h"
#include "sculpt/sculpt_image.h"
#include "sculpt/texture_lookup.h"
#include "standin/standin.h"
#include "write_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

// What the plug-in showed, printed as the stand-in would print it, and the
// system's reason behind its first dialog: the plug-in asks for a dialog
// right after the call that failed.
struct export_messages {
    std::string failed_file;  // from "Could not write to file NAME."
    int reason = 0;
    bool dialog_seen = false;
};

void show(export_messages &seen, host_message_kind kind, const std::string &text)
{
    const int reason = errno;
    if (kind == host_message_kind::dialog && !seen.dialog_seen) {
        seen.dialog_seen = true;
        seen.reason = reason;
        const std::string prefix = "Could not write to file ";
        if (text.compare(0, prefix.size(), prefix) == 0 && text.size() > prefix.size() && text.back() == '.')
            seen.failed_file = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    }
    FILE *to = kind == host_message_kind::notice ? stdout : stderr;
    // The plug-in's text is outside text like any other: cut as every
    // line is (a name of 4,095 bytes would fill the screen), and no control
    // character raw.
    std::fprintf(to, "%s\n", printable(text).c_str());
    if (to == stdout)
        flush_standard_output();
    else
        std::fflush(to);
}

// The object a per-object map was written for, found by its name: the
// file is NAME_FILE, or NAME-k_FILE when an earlier map had NAME_FILE.
// Null when no mesh object's name gives the file's (its name held
// characters that no file name can carry).
ac_object *object_of_map(const std::string &map, const std::string &file,
                         const std::vector<ac_object *> &meshes)
{
    const size_t slash = map.find_last_of('/');
    const std::string name = slash == std::string::npos ? map : map.substr(slash + 1);
    const std::string tail = "_" + file;
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return nullptr;
    const std::string stem = name.substr(0, name.size() - tail.size());
    const size_t dash = stem.find_last_of('-');
    const bool numbered = dash != std::string::npos && dash + 1 < stem.size()
                          && stem.find_first_not_of("0123456789", dash + 1) == std::string::npos;
    for (const std::string &candidate : {stem, numbered ? stem.substr(0, dash) : std::string()}) {
        for (ac_object *object : meshes) {
            const std::string *own = host_object_name(object);
            if ((own ? *own : std::string("object")) == candidate && !candidate.empty())
                return object;
        }
    }
    return nullptr;
}

std::string object_label(ac_object *object)
{
    if (!object)
        return "";
    const std::string *name = host_object_name(object);
    return name ? " (object \"" + printable(*name, 100) + "\")" : " (an object without a name)";
}

// Reads back a map the exporter wrote, when it is a file on disk that
// gives a grid: a FIFO or a device gave its bytes away, and reading would
// wait for a writer that never comes.
bool read_regular_map(const std::string &map, sculpt_image *image)
{
    std::string ignored;
    return read_regular_sculpt_image(map, image, &ignored) && sculpt_map_size_usable(image->width, image->height);
}

// The warning about a map the viewer would not shape as the object: one it
// refuses (its area test), or one whose every pixel the viewer reads is
// black (nothing was drawn there: the object has no texture coordinates,
// or none inside the texture).  `read_from` is where the map is, `shown`
// the name the user knows it by.  Empty when there is nothing to warn of.
std::string map_warning(const std::string &read_from, const std::string &shown, ac_object *object,
                        const std::string &model, sculpt_type type)
{
    sculpt_image image;
    if (!read_regular_map(read_from, &image))
        return "";
    sculpt_options options;  // the highest level of detail
    options.type = type;
    const black_pixel_count black = count_black_pixels(image, options);
    std::string why;
    if (black.read > 0 && black.black == black.read) {
        why = object && !has_texture_layout(read_textured_surface(object))
                  ? "every pixel the viewer reads is black: the object has no texture coordinates (no face "
                    "covers any of the texture square), so nothing was drawn; give it a texture layout that "
                    "spreads its surface over the texture square (a UV unwrap), or let \"qelmprims bake "
                    "--method fit\" lay the prim's grid on its surface"
                  : "every pixel the viewer reads is black: nothing was drawn there (has the object texture "
                    "coordinates inside the texture?)";
    } else {
        const double area = sculpt_surface_area(decode_sculpt_map(image, options));
        if (!sculpt_area_rejected(area, options.level))
            return "";
        char text[160];
        std::snprintf(text, sizeof text, "the viewer refuses this map (its area %.4g is %s %g)", area,
                      area < SCULPT_MIN_AREA ? "below" : "above",
                      area < SCULPT_MIN_AREA ? SCULPT_MIN_AREA : SCULPT_MAX_AREA);
        why = text;
    }
    return "qelmprims: warning: " + printable(shown) + object_label(object) + ": " + why + "; \"qelmprims check "
           + printable(model) + "\" tells more";
}

// The type a map is drawn and judged with: the one given, or with
// `advise` the one check advises for its object.
sculpt_type shown_type(const std::string &map, ac_object *object, sculpt_type given, bool advise)
{
    sculpt_image image;
    if (advise && object && read_regular_map(map, &image))
        return advised_type(image, object);
    return given;
}

// The warnings the maps of an export to `output` would get, from a trial
// export into a scratch folder, named as the real maps will be.  Empty when
// there is nothing to warn of, or when the trial cannot be made (the real
// export then tells why, and its warnings still count).
std::vector<std::string> trial_warnings(const host_exporter &exporter, const std::string &output,
                                        bool per_object_names, const std::vector<ac_object *> &meshes,
                                        const std::string &model, sculpt_type type, bool advise)
{
    const scratch_folder scratch;
    if (scratch.path.empty())
        return {};
    const map_snapshot real = snapshot_maps(output);
    const std::string trial = scratch.path + "/" + real.file;
    const map_snapshot before = snapshot_maps(trial);
    host_set_message_sink([](host_message_kind, const std::string &) {});
    const int result = exporter.exporter(trial.c_str(), host_scene_root());
    host_set_message_sink(host_message_sink());
    if (result != 1 || meshes.empty())
        return {};
    std::vector<std::string> warnings;
    for (const std::string &map : per_object_names ? maps_written_since(before) : std::vector<std::string>{trial}) {
        ac_object *object = per_object_names ? object_of_map(map, before.file, meshes) : meshes.front();
        const std::string shown = per_object_names ? real.prefix + map.substr(map.find_last_of('/') + 1) : output;
        const std::string warning = map_warning(map, shown, object, model, shown_type(map, object, type, advise));
        if (!warning.empty())
            warnings.push_back(warning);
    }
    return warnings;
}

// An export once the exporter has run: what it returned and showed, and
// each map it wrote with its object, the type it is judged and drawn with,
// and the warning it gets.
struct exported_map {
    std::string file;
    ac_object *object = nullptr;  // null when no object's name gives the file's
    sculpt_type type = SCULPT_SPHERE;
    std::string warning;  // empty when none
};
struct export_report {
    int result = 0;  // the exporter's
    export_messages seen;
    std::vector<exported_map> maps;
};

// Runs the exporter on the scene: its own messages are shown as it gives
// them, as the host shows them; the maps it wrote are then read back.
export_report run_export(const host_exporter &exporter, const std::string &output, bool per_object_names,
                         const std::vector<ac_object *> &meshes, const std::string &model, sculpt_type type,
                         bool advise)
{
    export_report report;
    const map_snapshot before = snapshot_maps(output);
    host_set_message_sink([&](host_message_kind kind, const std::string &text) { show(report.seen, kind, text); });
    errno = 0;
    report.result = exporter.exporter(output.c_str(), host_scene_root());
    host_set_message_sink(host_message_sink());

    std::vector<std::string> written;
    if (per_object_names)
        written = maps_written_since(before);
    else if (report.result == 1 && !meshes.empty())
        written.push_back(output);
    // The pictures show each map with the type given, or else with the one
    // check advises for its object, and the warnings assume the same.
    for (const std::string &file : written) {
        exported_map map;
        map.file = file;
        map.object = per_object_names ? object_of_map(file, before.file, meshes)
                     : meshes.empty() ? nullptr
                                      : meshes.front();
        map.type = shown_type(file, map.object, type, advise);
        map.warning = map_warning(file, file, map.object, model, map.type);
        report.maps.push_back(map);
    }
    return report;
}

// Why the export failed, from the system's reason behind the plug-in's
// first dialog; empty when it gave none.
std::string export_failure_text(const export_messages &seen, bool per_object_names)
{
    if (seen.reason == 0)
        return "";
    if (seen.failed_file.empty())
        return std::string("the export failed: ") + std::strerror(seen.reason);
    // The exporter cuts an object's name to fit, never the chosen name: the
    // limits are the ones to give.
    if (seen.reason == ENAMETOOLONG)
        return "cannot write '" + printable(seen.failed_file) + "': " + std::strerror(seen.reason) + " ("
               + (per_object_names ? "with a map for each object, the chosen name may have at most "
                                         + std::to_string(NAME_PART_MAX - 1) + " bytes and its file part at most "
                                         + std::to_string(FILE_NAME_BYTES_MAX - 1)
                                         + ": choose a shorter file name or folder"
                                   : std::string("choose a shorter file name"))
               + ")";
    return write_failure_text("", seen.failed_file, seen.reason);
}

// What the export tells after the plug-in's own messages; the exit status
// before the pictures.
int print_export_report(const export_report &report, bool per_object_names, bool no_mesh, bool strict,
                        const std::string &model)
{
    std::vector<std::string> files;
    for (const exported_map &map : report.maps) {
        std::printf("wrote %s\n", printable(map.file).c_str());
        files.push_back(map.file);
    }
    flush_standard_output();
    warn_targa_named_png(files);
    int status = report.result == 1 ? EXIT_OK : EXIT_FAILED;
    if (report.result != 1)
        if (const std::string why = export_failure_text(report.seen, per_object_names); !why.empty())
            std::fprintf(stderr, "qelmprims: %s\n", why.c_str());
    if (report.result == 1 && no_mesh) {
        std::fprintf(stderr,
                     "qelmprims: nothing was exported: %s has no mesh object with vertices (a group or a light "
                     "gets no map)\n",
                     printable(model).c_str());
        status = EXIT_FAILED;
    }
    bool warned = false;
    for (const exported_map &map : report.maps)
        if (!map.warning.empty()) {
            std::fprintf(stderr, "%s\n", map.warning.c_str());
            warned = true;
        }
    if (warned && strict && status == EXIT_OK)
        status = EXIT_FAILED;
    return status;
}

}  // namespace

int command_export(int argc, char **argv)
{
    CLI::App app{"Writes every mesh object of MODEL as a 64x64 sculpt map.\n"
                 "With more than one mesh object, each file is named after its object.",
                 "qelmprims export"};
    std::string model, output, plugin_path;
    int subdiv = -1;
    bool preview = false, strict = false;
    add_model_argument(app, model, "The model to export")->required();
    app.add_option("-o,--output", output, "The sculpt map to write (default: MODEL's name with .tga)");
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels before drawing")
        ->check(whole_number(0, 16));
    std::string type_name = "sphere";
    app.add_flag("--preview", preview, "Also write a picture of each prim beside its map");
    app.add_option("--type", type_name,
                   "Stitching type the --preview pictures show and the map warnings assume (default: the\n"
                   "type check advises for each object with --preview, else sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    app.add_flag("--strict", strict,
                 "Exit 1 when a map written would not shape its prim (refused by the viewer, or all black)");
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;
    if (output.empty())
        output = output_beside_model(model, ".tga");

    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);

    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin)
        return EXIT_USAGE;
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    if (!exporter) {
        std::fprintf(stderr, "qelmprims: %s registers no \"SCULPTY\" exporter\n",
                     printable(plugin_path).c_str());
        host_unload_plugin(plugin);
        return EXIT_USAGE;
    }

    // The exporter names one file after each object when the model holds
    // more than one mesh object, empty ones counted; else its one map
    // takes the chosen name, whatever stands there (a link, a device).
    const std::vector<ac_object *> all_meshes = host_mesh_objects(host_scene_root());
    std::vector<ac_object *> meshes;
    for (ac_object *object : all_meshes)
        if (ac_object_get_num_vertices(object) > 0)
            meshes.push_back(object);
    const bool per_object_names = all_meshes.size() > 1;

    // The names the exporter will give its maps, from its own naming code,
    // and the pictures beside them: none may be the model, nor two of them
    // one file.  Checked now, since after the export the model would be
    // gone.  A name too long to form stops the exporter there, so the
    // names before it are all it writes.
    std::vector<std::string> planned;
    std::string naming_error;
    map_file_names(meshes, per_object_names, output, &planned, &naming_error);
    std::vector<run_output> outputs;
    for (const std::string &map : planned)
        outputs.push_back({map, per_object_names ? "the map" : "the map (-o)"});
    if (preview)
        for (const std::string &map : planned)
            outputs.push_back({unique_picture_name(map, planned), "the preview picture", false});
    if (!outputs_are_separate("qelmprims export", model, outputs)) {
        host_scene_set(nullptr);
        host_unload_plugin(plugin);
        return EXIT_USAGE;
    }

    // --strict: the maps are made first where nothing uses them and looked
    // at; one that would be warned about stops the export before anything
    // is written.
    const bool advise = preview && app.count("--type") == 0;
    sculpt_type type = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &type);
    if (strict) {
        const std::vector<std::string> warnings =
            trial_warnings(*exporter, output, per_object_names, meshes, model, type, advise);
        for (const std::string &warning : warnings)
            std::fprintf(stderr, "%s\n", warning.c_str());
        if (!warnings.empty()) {
            std::fprintf(stderr, "qelmprims: --strict: no map written\n");
            host_scene_set(nullptr);
            host_unload_plugin(plugin);
            return EXIT_FAILED;
        }
    }

    const export_report report = run_export(*exporter, output, per_object_names, meshes, model, type, advise);
    int status = print_export_report(report, per_object_names, meshes.empty(), strict, model);
    if (preview) {
        std::vector<std::string> files;
        std::vector<sculpt_type> types;
        for (const exported_map &map : report.maps) {
            files.push_back(map.file);
            types.push_back(map.type);
        }
        if (!write_map_previews(files, types, advise) && status == EXIT_OK)
            status = EXIT_FAILED;
    }
    host_scene_set(nullptr);
    host_unload_plugin(plugin);
    return status;
}
