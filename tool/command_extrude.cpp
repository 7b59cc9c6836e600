// qelmprims extrude MODEL --select SEL ... : selects surfaces, runs the
// plug-in's extrude command through its registered name as the Surface
// menu item does, walks the undo history, and saves the result as .ac.
#include "commands.h"
#include "tool_common.h"

#include "common/selection_text.h"

#include "map_files.h"
#include "map_previews.h"
#include "run_outputs.h"

#include "standin/standin.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *const EXTRUDE_COMMAND_LINE = "ac3d qelmprims_extrudesurface";

// The parser the Windows test host shares (common/selection_text.h), over
// the model's mesh objects.
const char *mesh_name(void *model, int index, size_t *length)
{
    const std::string *name = host_object_name((*static_cast<const std::vector<ac_object *> *>(model))[index]);
    if (!name)
        return nullptr;
    *length = name->size();
    return name->data();
}

long surface_count(void *model, int index)
{
    return host_object_surface_count((*static_cast<const std::vector<ac_object *> *>(model))[index]);
}

bool add_index(void *list, int index)
{
    static_cast<std::vector<int> *>(list)->push_back(index);
    return true;
}

// OBJECT:SURFACES into the object and its surface indices, in the order
// given.  Returns false with an error a user can act on.
bool resolve_selection(const std::string &sel, const std::vector<ac_object *> &meshes, ac_object **object,
                       std::vector<int> *indices, std::string *error)
{
    const selection_model model = {static_cast<int>(meshes.size()), mesh_name, surface_count,
                                   const_cast<std::vector<ac_object *> *>(&meshes)};
    indices->clear();
    int mesh = 0;
    char text[SELECTION_ERROR_MAX];
    if (!parse_selection(sel.data(), sel.size(), &model, &mesh, add_index, indices, text)) {
        *error = text;
        return false;
    }
    *object = meshes[static_cast<size_t>(mesh)];
    return true;
}

// The plug-in extrudes along the selection's outline: the edges that only
// one selected surface uses.  A selection that closes on itself (a whole
// ball) has none, and the plug-in's message ("Must select one or more
// surfaces") would puzzle a user who did select some; what it means, or
// empty when that is not why.
std::string closed_selection_text()
{
    const size_t selected = selection_size();
    if (selected == 0)
        return "";
    char text[400];
    // Lines enclose no area, so they have no face to push out; the
    // plug-in's message for them speaks of surfaces facing opposite ways.
    size_t lines = 0;
    for (ac_surface *surface : selection_surfaces())
        lines += host_surface_is_line(surface) ? 1 : 0;
    if (lines == selected) {
        std::snprintf(text, sizeof text,
                      "the selection (%zu surface%s) holds only lines (line and closed-line surfaces), which have "
                      "no area to extrude; select polygons",
                      selected, selected == 1 ? "" : "s");
        return text;
    }
    ac_list *outline = ac_selection_get_edges_external();
    const bool closed = list_count(outline) == 0;
    ac_edgelist_free(&outline);
    // The plug-in moves the surfaces along the sum of their normals; where
    // that has no length because the surfaces have none to give (no area:
    // their corners on one line or point) or one that is not a number (a
    // corner at infinity), its message speaks of surfaces facing opposite
    // ways, which they do not.
    size_t degenerate = 0, not_a_number = 0;
    double sx = 0, sy = 0, sz = 0;
    for (ac_surface *surface : selection_surfaces()) {
        const double x = surface->normal.x, y = surface->normal.y, z = surface->normal.z;
        sx += x;
        sy += y;
        sz += z;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            ++not_a_number;
        else if (!(x * x + y * y + z * z > 0))
            ++degenerate;
    }
    const double sum = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!closed && !(sum > 0 && std::isfinite(sum)) && degenerate + not_a_number > 0) {
        std::snprintf(text, sizeof text,
                     "%zu of the %zu selected surfaces %s degenerate (%s), so the "
                     "selection has no direction to extrude in; select surfaces of some area",
                     degenerate + not_a_number, selected, degenerate + not_a_number == 1 ? "is" : "are",
                     not_a_number == 0   ? "no area: their corners lie on one line"
                     : degenerate == 0 ? "their normals are not numbers: a corner lies at infinity"
                                       : "no area, or a normal that is not a number");
        return text;
    }
    if (!closed)
        return "";
    std::snprintf(text, sizeof text,
                  "the selection (%zu surface%s) is closed: it has no outline edge (an edge that only one "
                  "selected surface uses) to extrude from, so there is nothing to extrude; select part of the "
                  "surface, e.g. one side of the object",
                  selected, selected == 1 ? "" : "s");
    return text;
}

// The extrusions once the surfaces are selected: the command run `times`
// times through its registered name, then the history walked back and
// forward.  The plug-in's own messages are shown as it gives them.
struct extrude_runs {
    int failed_run = 0;         // the run that changed nothing; 0 when every run changed the model
    bool command_ran = true;    // false: the command could not be run at all, for `command_error`
    std::string command_error;
    std::string explanation;    // why the failed run changed nothing, where it can be told
};

extrude_runs run_extrusions(int times, int undos, int redos)
{
    extrude_runs runs;
    for (int run = 1; run <= times; ++run) {
        // The command files one entry in the undo history for what it
        // changed: a run that filed none, or one whose entry added and
        // removed nothing, changed nothing, and the plug-in's message has
        // said why.  Asked of the history, not of the model, so a run costs
        // what it changes, not what the model holds.
        const int entries_before = history_done();
        int result = 0;
        if (!host_run_command_line(EXTRUDE_COMMAND_LINE, &result, &runs.command_error)) {
            runs.command_ran = false;
            return runs;
        }
        const bool changed = history_done() > entries_before && history_changed_scene(history_done() - 1);
        if (!changed) {
            runs.failed_run = run;
            runs.explanation = closed_selection_text();
            return runs;
        }
    }
    for (int i = 0; i < undos; ++i)
        history_undo();
    for (int i = 0; i < redos; ++i)
        history_redo();
    return runs;
}


}  // namespace

int command_extrude(int argc, char **argv)
{
    CLI::App app{"Extrudes the selected surfaces of MODEL with the plug-in's texture-keeping extrude\n"
                 "(the Surface menu's \"Vorozoz Uzudere\"), walks its undo history and saves the result.",
                 "qelmprims extrude"};
    std::string model, output, export_path, plugin_path;
    std::vector<std::string> selections;
    int material = -1, times = 1, undos = 0, redos = 0;
    add_model_argument(app, model, "The model to change")->required();
    app.add_option(
           "--select", selections,
           "Surfaces to select, OBJECT:SURFACES: OBJECT is a name or #k (the k-th mesh object, depth\n"
           "first from 0); SURFACES is a comma-separated list of 0-based indices, ranges a-b, or *")
        ->allow_extra_args(false);
    app.add_option("--material", material, "Also select every surface of material index N")
        ->check(whole_number(0, 65535));
    app.add_option("--times", times, "Run the command N times; each run extrudes the caps of the one before")
        ->check(whole_number(1, 1000000));
    app.add_option("--undo", undos, "Then undo K of the runs")->check(whole_number(0, INT_MAX));
    app.add_option("--redo", redos, "Then redo K of the undone runs")->check(whole_number(0, INT_MAX));
    app.add_option("-o,--output", output, "The .ac file to write (default: MODEL's name with -extruded.ac)");
    app.add_option("--export", export_path, "Also export the result as a sculpt map through the plug-in");
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;
    if (selections.empty() && material < 0) {
        std::fprintf(stderr,
                     "qelmprims extrude: nothing to select: give --select OBJECT:SURFACES or --material N\n");
        return EXIT_USAGE;
    }
    if (undos > times) {
        std::fprintf(stderr, "qelmprims extrude: --undo %d asks for more than the %d run(s) made\n", undos,
                     times);
        return EXIT_USAGE;
    }
    if (redos > undos) {
        std::fprintf(stderr, "qelmprims extrude: --redo %d asks for more than the %d run(s) undone\n", redos,
                     undos);
        return EXIT_USAGE;
    }
    if (output.empty())
        output = output_beside_model(model, "-extruded.ac");
    if (!has_extension(output, ".ac")) {
        std::fprintf(stderr,
                     "qelmprims extrude: -o %s: extrude saves AC3D models only: give a name ending in .ac\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }
    if (empty_output_given(app, export_path, "--export"))
        return EXIT_USAGE;

    if (!open_model(model))
        return EXIT_USAGE;
    ac_object *root = host_scene_root();
    const std::vector<ac_object *> meshes = host_mesh_objects(root);

    // The saved model and the maps the exporter will write (named by its
    // own code, one per object when there are several mesh objects): none
    // may be the model read, nor one of them another.
    // Saving an .ac model back over itself is an edit in place; an .obj
    // model would be replaced by .ac text, and that is refused.
    const bool model_is_ac = has_extension(model, ".ac");
    std::vector<run_output> outputs = {{output, "the saved model (-o)", true, model_is_ac}};
    std::vector<std::string> maps;
    if (!export_path.empty()) {
        std::vector<ac_object *> drawn;
        for (ac_object *object : meshes)
            if (ac_object_get_num_vertices(object) > 0)
                drawn.push_back(object);
        std::string naming_error;
        map_file_names(drawn, meshes.size() > 1, export_path, &maps, &naming_error);
        for (const std::string &map : maps)
            outputs.push_back({map, "the map (--export)"});
    }
    if (!outputs_are_separate("qelmprims extrude", model, outputs)) {
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    // Every selection is checked before anything is selected or written.
    std::vector<std::pair<ac_object *, std::vector<int>>> chosen;
    for (const std::string &sel : selections) {
        ac_object *object = nullptr;
        std::vector<int> indices;
        std::string error;
        if (!resolve_selection(sel, meshes, &object, &indices, &error)) {
            std::fprintf(stderr, "qelmprims extrude: %s\n", error.c_str());
            host_scene_set(nullptr);
            return EXIT_USAGE;
        }
        chosen.emplace_back(object, std::move(indices));
    }

    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin) {
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    auto finish = [&](int status) {
        host_scene_set(nullptr);
        host_unload_plugin(plugin);
        return status;
    };

    clear_selection();
    for (const auto &c : chosen)
        select_surfaces_by_index(c.first, c.second, nullptr);
    if (material >= 0 && select_surfaces_by_material(root, material) == 0) {
        std::fprintf(stderr,
                     "qelmprims extrude: no surface has material %d: nothing to extrude; %s not written\n",
                     material, printable(output).c_str());
        return finish(EXIT_USAGE);
    }

    const extrude_runs runs = run_extrusions(times, undos, redos);
    if (!runs.command_ran) {
        std::fprintf(stderr, "qelmprims extrude: %s: %s\n", printable(plugin_path).c_str(),
                     printable(runs.command_error).c_str());
        return finish(EXIT_USAGE);
    }
    if (runs.failed_run > 0) {
        std::fprintf(stderr, "qelmprims extrude: run %d of %d changed nothing; %s not written\n", runs.failed_run,
                     times, printable(output).c_str());
        if (!runs.explanation.empty())
            std::fprintf(stderr, "qelmprims extrude: %s\n", runs.explanation.c_str());
        return finish(EXIT_FAILED);
    }

    std::string error;
    if (!write_ac_file(output, root, &error)) {
        std::fprintf(stderr, "qelmprims extrude: %s\n", error.c_str());
        return finish(EXIT_FAILED);
    }
    std::printf("wrote %s\n", printable(output).c_str());
    flush_standard_output();
    if (!export_path.empty()) {
        const host_exporter *exporter = host_find_exporter("SCULPTY");
        if (!exporter) {
            std::fprintf(stderr, "qelmprims extrude: %s registers no \"SCULPTY\" exporter\n",
                         printable(plugin_path).c_str());
            return finish(EXIT_USAGE);
        }
        // The maps as export reports them: those that stand written once
        // the exporter is done, under the names its own code gives them.
        const bool per_object_names = meshes.size() > 1;
        const map_snapshot before = snapshot_maps(export_path);
        const bool exported = exporter->exporter(export_path.c_str(), root) == 1;
        std::vector<std::string> written;
        if (per_object_names)
            written = maps_written_since(before);
        else if (exported && !maps.empty())
            written.push_back(export_path);
        for (const std::string &map : written)
            std::printf("wrote %s\n", printable(map).c_str());
        flush_standard_output();
        if (!exported)
            return finish(EXIT_FAILED);
        warn_targa_named_png(written);
    }
    return finish(EXIT_OK);
}
