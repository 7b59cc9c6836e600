// qelmprims view MODEL|MAP...: writes one HTML page that shows, in 3D in a
// browser, each mesh object's prim (from the map bake makes for it, or the
// maps given) beside the object, at every level of detail the viewer
// builds, coloured by how far it strays from the object, with the figures
// check gives.  With maps alone, the prims stand in their unit boxes.
#include "commands.h"
#include "tool_common.h"
#include "write_failure.h"

#include "check_printers.h"
#include "run_outputs.h"
#include "view/view_page.h"
#include "view/view_prims.h"

#include "common/replace_file.h"
#include "sculpt/bake_map.h"
#include "sculpt/encode_sculpt_image.h"
#include "sculpt/map_assessment.h"
#include "sculpt/model_check.h"
#include "standin/standin.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

bool is_map_name(const std::string &name)
{
    return has_extension(name, ".tga") || has_extension(name, ".png");
}

std::string file_part(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_map(const std::string &path, sculpt_image *map)
{
    std::string error;
    if (!read_sculpt_image(path, map, &error)) {
        std::fprintf(stderr, "qelmprims: %s\n", error.c_str());
        return false;
    }
    if (!sculpt_map_size_usable(map->width, map->height)) {
        std::fprintf(stderr,
                     "qelmprims: cannot use sculpt map '%s': at %d x %d pixels it is too small to give a "
                     "grid (use 4 x 4 or more)\n",
                     printable(path).c_str(), map->width, map->height);
        return false;
    }
    return true;
}

view_map page_map(const sculpt_image &image, const std::string &file)
{
    return {file, image.width, image.height, encode_sculpt_png(image)};
}

// Opens the page with the desktop's browser, through xdg-open where there
// is one; says so when there is none or it fails, as the page stays
// written either way.
void open_page(const std::string &page)
{
    const std::string opener = "xdg-open";
    char *arguments[] = {const_cast<char *>(opener.c_str()), const_cast<char *>(page.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, opener.c_str(), nullptr, nullptr, arguments, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "qelmprims: cannot open the page: %s (%s); open %s in a browser\n",
                     spawned == ENOENT ? "there is no xdg-open here" : "xdg-open did not start",
                     std::strerror(spawned), printable(page).c_str());
        return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "qelmprims: xdg-open could not open the page; open %s in a browser\n",
                     printable(page).c_str());
}

}  // namespace

int command_view(int argc, char **argv)
{
    CLI::App app{"Writes one HTML page that shows each mesh object of MODEL and its prim in 3D in\n"
                 "a browser: the prim from the map bake makes (or from the maps given, one per\n"
                 "mesh object), at every level of detail the viewer builds, coloured by its\n"
                 "distance to the object, with the figures check gives.  MAP files alone show\n"
                 "their prims in the unit box.  The page needs no network: it carries three.js,\n"
                 "the prims and the model inside it.",
                 "qelmprims view"};
    std::vector<std::string> inputs;
    std::string output, type_name = "auto", size_text = "64x64", plugin_path;
    bool open = false;
    app.add_option("MODEL|MAP", inputs, "A model (.ac, .obj) and/or sculpt maps (.tga, .png)")->required();
    app.add_option("-o,--output", output,
                   "The page to write (default: the model's or first map's name with .html, in the "
                   "current directory)");
    app.add_option("--type", type_name,
                   "The stitching type shown first, or auto for each object's best (default: auto)")
        ->check(CLI::IsMember({"auto", "sphere", "torus", "plane", "cylinder"}));
    app.add_option("--size", size_text, "The size WxH of the maps baked for the model, as bake takes it "
                                        "(default: 64x64)");
    app.add_flag("--open", open, "Open the page in the desktop's browser (xdg-open) once written");
    add_plugin_option(app, plugin_path);  // accepted like everywhere; the page needs no plug-in
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;

    std::string model;
    std::vector<std::string> maps;
    for (const std::string &input : inputs) {
        if (is_map_name(input)) {
            maps.push_back(input);
        } else if (model.empty()) {
            model = input;
        } else {
            std::fprintf(stderr, "qelmprims: view takes one model, and got '%s' and '%s'; give the other "
                                 "in a run of its own\n",
                         printable(model).c_str(), printable(input).c_str());
            return EXIT_USAGE;
        }
    }
    const bool automatic = type_name == "auto";
    sculpt_type chosen = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &chosen);
    bake_request request;
    if (!parse_bake_size(size_text, &request.width, &request.height)
        || !bake_size_allowed(request.width, request.height)) {
        std::fprintf(stderr,
                     "qelmprims: --size %s is not a map size the viewer builds a full prim from: give WxH "
                     "with each side a power of two from 8 to 512 and 1024 to 65536 pixels in all\n",
                     size_text.c_str());
        return EXIT_USAGE;
    }
    if (app.count("--size") > 0 && (model.empty() || !maps.empty())) {
        std::fprintf(stderr, "qelmprims: --size goes with a model whose maps view bakes, not with maps given\n");
        return EXIT_USAGE;
    }
    if (output.empty())
        output = output_beside_model(model.empty() ? maps.front() : model, ".html");
    if (!has_extension(output, ".html") && !has_extension(output, ".htm")) {
        std::fprintf(stderr, "qelmprims: the page '%s' is not named .html: name it so, for a browser to open it\n",
                     printable(output).c_str());
        return EXIT_USAGE;
    }
    // The page replaces neither the model nor a map it shows.
    for (const std::string &map : maps)
        if (same_file(output, map)) {
            std::fprintf(stderr, "qelmprims view: the page '%s' is the map '%s'; choose another name with -o\n",
                         printable(output).c_str(), printable(map).c_str());
            return EXIT_USAGE;
        }
    if (!model.empty() && !outputs_are_separate("qelmprims view", model, {{output, "the page (-o)"}}))
        return EXIT_USAGE;

    view_page page;
    page.has_model = !model.empty();
    page.each_best = automatic && page.has_model;
    page.type = chosen;
    page.title = model.empty() ? file_part(maps.front()) + (maps.size() > 1 ? " and more" : "") : file_part(model);
    int status = EXIT_OK;
    std::vector<std::string> refused;

    if (model.empty()) {
        for (size_t k = 0; k < maps.size(); ++k) {
            sculpt_image image;
            if (!read_map(maps[k], &image))
                return EXIT_USAGE;
            view_object object;
            object.name = file_part(maps[k]);
            object.named = true;
            // Side by side, a quarter of a box apart, in the order given.
            object.position = {1.25 * (double(k) - (maps.size() - 1) / 2.0), 0, 0};
            object.maps.push_back(page_map(image, file_part(maps[k])));
            for (sculpt_type type : PREFERRED_TYPES)
                object.prims.push_back(make_view_prim(image, type, 0, nullptr, nullptr, nullptr));
            for (const view_prim &prim : object.prims)
                if (prim.type == chosen && prim.refused)
                    refused.push_back(object.name);
            page.objects.push_back(std::move(object));
        }
    } else {
        if (!open_model(model))
            return EXIT_USAGE;
        std::vector<ac_object *> objects;
        for (ac_object *object : host_mesh_objects(host_scene_root()))
            if (ac_object_get_num_vertices(object) > 0)
                objects.push_back(object);
        if (objects.empty()) {
            std::fprintf(stderr,
                         "qelmprims: nothing to view: %s has no mesh object with vertices (a group or a light "
                         "gets no map)\n",
                         printable(model).c_str());
            host_scene_set(nullptr);
            return EXIT_FAILED;
        }
        if (!maps.empty() && maps.size() != objects.size()) {
            std::fprintf(stderr,
                         "qelmprims: %s has %zu mesh objects with vertices and %zu maps were given: give one "
                         "map for each, in the model's order, or none to bake them\n",
                         printable(model).c_str(), objects.size(), maps.size());
            host_scene_set(nullptr);
            return EXIT_USAGE;
        }
        // check's own figures for every type, from check's own run: with
        // maps given, the same measure of those maps.
        check_report report;
        if (maps.empty()) {
            check_request checking;
            checking.baked = true;
            checking.width = request.width;
            checking.height = request.height;
            checking.keep_maps = true;
            report = check_model(checking);
            host_set_message_sink(nullptr);
            print_run_messages(report.messages, false);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            const checked_object *checked = nullptr;
            for (const checked_object &c : report.objects)
                if (c.number == int(i + 1))
                    checked = &c;
            if (maps.empty() && !checked) {
                status = EXIT_FAILED;  // its bake failed, and check said why
                continue;
            }
            const char *name = ac_object_get_name(objects[i]);
            const std::string who = "object " + std::to_string(i + 1) + " ("
                                    + (name && *name ? printable(name, 100) : std::string("unnamed")) + ")";
            const textured_surface surface = read_textured_surface(objects[i]);
            const model_reference reference = make_model_reference(surface);
            view_object object;
            object.named = name != nullptr;
            object.name = name ? name : "";
            sculpt_image given;
            if (!maps.empty() && !read_map(maps[i], &given)) {
                host_scene_set(nullptr);
                return EXIT_USAGE;
            }
            // A map given is taken as bake makes it: each axis over the
            // extent of the triangles drawn.
            const map_frame given_frame = bake_frame(surface.drawn_low, surface.drawn_high);
            if (!maps.empty())
                object.maps.push_back(page_map(given, file_part(maps[i])));
            std::vector<map_assessment> assessments;
            for (sculpt_type type : PREFERRED_TYPES) {
                const sculpt_image *image = &given;
                const map_frame *frame = &given_frame;
                map_assessment figures;
                if (maps.empty()) {
                    // The map bake made for the type, which check measured.
                    for (const checked_map &m : checked->maps)
                        if (m.type == type) {
                            image = &m.map.image;
                            frame = &m.map.frame;
                        }
                    object.maps.push_back(page_map(*image, ""));
                    for (const map_assessment &a : checked->all)
                        if (a.type == type)
                            figures = a;
                } else {
                    figures = assess_sculpt_map(given, type, given_frame, reference);
                }
                assessments.push_back(figures);
                object.prims.push_back(make_view_prim(*image, type, int(object.maps.size()) - 1, frame,
                                                      &reference, &figures));
                const prim_placement placed = place_prim(*frame);
                object.size = placed.size;
                object.position = placed.position;
            }
            rank_assessments(assessments);
            object.ranked = true;
            object.best = assessments.front().type;
            if (checked) {
                check_report alone;
                alone.objects.push_back(*checked);
                object.advice = check_advice(alone, true);
            }
            for (const map_assessment &a : assessments)
                if (a.type == (automatic ? object.best : chosen) && a.viewer.refused)
                    refused.push_back(who);
            set_view_model(object, reference.triangles);
            page.objects.push_back(std::move(object));
        }
        host_scene_set(nullptr);
    }
    for (const std::string &who : refused)
        std::fprintf(stderr, "qelmprims: warning: the viewer refuses the map of %s and shows a placeholder "
                             "sphere; the page shows it so\n",
                     printable(who).c_str());
    if (page.objects.empty())
        return status == EXIT_OK ? EXIT_FAILED : status;

    const std::string html = view_page_html(page);
    if (!replace_file_noted(output.c_str(), html.data(), html.size(), host_note_save_in_progress)) {
        std::fprintf(stderr, "qelmprims: %s\n", write_failure_text("the page ", output, errno).c_str());
        return EXIT_FAILED;
    }
    std::printf("wrote %s\n", printable(output).c_str());
    if (open) {
        std::fflush(stdout);
        open_page(output);
    }
    return status;
}
