// qelmprims check MODEL: exports each mesh object through the plug-in,
// builds its prim from the map as the viewer does, and reports how close
// the prim comes to the object, whether the viewer would accept the map,
// and the prim size that keeps the object's proportions.
#include "commands.h"
#include "tool_common.h"

#include "sculpt/map_fidelity.h"
#include "sculpt/model_surface.h"
#include "sculpt/sculpt_area.h"

#include "standin/standin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct scratch_folder {
    std::string path;
    scratch_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelmprims-check-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

std::string format(const char *pattern, double a, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

struct row {
    std::string cells[8];
};

void print_table(const std::vector<row> &rows)
{
    size_t width[8] = {};
    for (const row &r : rows)
        for (int i = 0; i < 8; ++i)
            width[i] = std::max(width[i], r.cells[i].size());
    for (const row &r : rows) {
        std::string line;
        for (int i = 0; i < 8; ++i) {
            line += r.cells[i];
            if (i < 7)
                line += std::string(width[i] - r.cells[i].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int command_check(int argc, char **argv)
{
    CLI::App app{"Exports every mesh object of MODEL through the plug-in, builds each prim from\n"
                 "its map as the viewer does at the highest level of detail, and reports how far\n"
                 "the prim strays from the object, whether the viewer accepts the map, the prim\n"
                 "size that keeps the object's proportions, and map pixels left undrawn.\n"
                 "Exit status 1 when the viewer would refuse an object's map.",
                 "qelmprims check"};
    std::string model, type_name = "sphere", plugin_path;
    app.add_option("MODEL", model, "The model to check (.ac or .obj)")->required();
    app.add_option("--type", type_name, "Stitching type the prims will be given (default: sphere)")
        ->check(CLI::IsMember({"sphere", "torus", "plane", "cylinder"}));
    int subdiv = -1;
    app.add_option("--subdiv", subdiv, "Subdivide every mesh object N levels first, as export --subdiv does")
        ->check(CLI::Range(0, 16));
    add_plugin_option(app, plugin_path);
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    sculpt_type type = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &type);

    if (!open_model(model))
        return EXIT_USAGE;
    if (subdiv >= 0)
        set_subdivision_levels(host_scene_root(), subdiv);
    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin) {
        host_scene_set(nullptr);
        return EXIT_USAGE;
    }
    const host_exporter *exporter = host_find_exporter("SCULPTY");
    int status = EXIT_OK;
    std::vector<row> rows;
    rows.push_back({{"#", "object", "largest", "rms", "area", "viewer", "prim size", "black pixels"}});
    std::vector<std::string> dialogs;
    scratch_folder scratch;

    if (!exporter) {
        std::fprintf(stderr, "qelmprims: %s registers no \"SCULPTY\" exporter\n", plugin_path.c_str());
        status = EXIT_USAGE;
    } else if (scratch.path.empty()) {
        std::fprintf(stderr, "qelmprims: cannot make a temporary folder for the maps (is %s writable?)\n",
                     std::filesystem::temp_directory_path().c_str());
        status = EXIT_FAILED;
    } else {
        host_set_message_sink([&](host_message_kind kind, const std::string &text) {
            if (kind == host_message_kind::dialog)
                dialogs.push_back(text);
        });
        // The mesh objects the exporter writes a map for: those with a vertex.
        std::vector<ac_object *> objects;
        for (ac_object *object : host_mesh_objects(host_scene_root()))
            if (ac_object_get_num_vertices(object) > 0)
                objects.push_back(object);
        for (size_t i = 0; i < objects.size() && status != EXIT_USAGE; ++i) {
            ac_object *object = objects[i];
            const std::string map_path = scratch.path + "/map.tga";
            // Alone, so that the map is the object's own, under this name.
            const int exported = host_export_object_alone(*exporter, map_path, object);
            sculpt_image map;
            std::string error;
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

            const model_surface surface = read_model_surface(object);
            const map_fidelity fidelity = assess_map(map, surface, type);
            const char *name = ac_object_get_name(object);
            const double side = surface.frame.longest;
            // A refused map's shape is never shown, so how close it comes
            // says nothing about the prim.
            const bool shown = fidelity.measured && !fidelity.rejected;
            rows.push_back(
                {{std::to_string(i + 1), name && *name ? name : "(unnamed)",
                  shown ? format("%.2f%%", fidelity.largest_percent) : "-",
                  shown ? format("%.2f%%", fidelity.rms_percent) : "-", format("%.4g", fidelity.area),
                  fidelity.rejected ? "refused: placeholder" : "accepted",
                  format("%.4g x %.4g x %.4g", side, side, side),
                  format("%g of %g", fidelity.black.black, fidelity.black.read)}});
            if (fidelity.rejected)
                status = EXIT_FAILED;
        }
        host_set_message_sink(nullptr);
    }

    if (rows.size() > 1) {
        print_table(rows);
        std::printf("\n"
                    "largest, rms: distance from the prim's surface to the object's, sampled densely,\n"
                    "  in percent of the object's longest side (a colour step is 0.39%%); - when not shown\n"
                    "area: the prim's surface in its unit box; the viewer refuses below %g or above %g\n"
                    "  and shows a placeholder sphere instead\n"
                    "prim size: the size to give the prim in-world, in the model's units, so that the\n"
                    "  object keeps its proportions (its longest side on every axis)\n"
                    "black pixels: map pixels the viewer reads that nothing was drawn on, of all it reads\n"
                    "  (each pulls a vertex to a corner of the prim)\n",
                    SCULPT_MIN_AREA, SCULPT_MAX_AREA);
    } else if (status == EXIT_OK) {
        std::printf("%s has no mesh object to check\n", model.c_str());
    }
    host_scene_set(nullptr);
    host_unload_plugin(plugin);
    return status;
}
