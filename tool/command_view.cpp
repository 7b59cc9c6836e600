// qelmprims view MODEL|MAP...: writes one HTML page that shows, in 3D in a
// browser, each mesh object's prim (from the map bake makes for it, or the
// maps given) beside the object, at every level of detail the viewer
// builds, coloured by how far it strays from the object, with the figures
// check gives.  With maps alone, the prims stand in their unit boxes.
#include "commands.h"
#include "tool_common.h"
#include "write_failure.h"

#include "run_outputs.h"
#include "view/view_page.h"
#include "view/view_objects.h"

#include "common/replace_file.h"
#include "sculpt/bake_map.h"
#include "standin/standin.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// POSIX has a program declare this itself; open_page hands it to the browser's launcher, so that
// the child sees the same environment as the tool, the display and desktop settings included.
extern char **environ;

namespace {

// The name alone decides, before any file is opened: "ball.png" goes with the maps, while
// "ball.jpg" is taken for the model.
bool named_as_map(const std::string &name)
{
    return has_extension(name, ".tga") || has_extension(name, ".png");
}

std::string file_part(const std::string &path)
{
    // "models/ball.ac" gives "ball.ac"; a path with no slash is its own file part.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Prints the reason itself, so that a caller has only to clean up and choose the exit status.
// `map` may already hold an image when the size check makes this false.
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

// Opens the page with the desktop's browser, through xdg-open where there
// is one; says so when there is none or it fails, as the page stays
// written either way.
void open_page(const std::string &page)
{
    const std::string opener = "xdg-open";
    // The strings go to the child as they are, with no shell between, so a space or quote in the
    // page's name needs no escaping. The casts are there because the argument type is char
    // *const[], and the list has to end with a null pointer.
    char *arguments[] = {const_cast<char *>(opener.c_str()), const_cast<char *>(page.c_str()), nullptr};
    pid_t child = 0;
    // The result is itself the error number, 0 for success; errno is not the place to look, which
    // is why the messages below use `spawned`.
    const int spawned = posix_spawnp(&child, opener.c_str(), nullptr, nullptr, arguments, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "qelmprims: cannot open the page: %s (%s); open %s in a browser\n",
                     spawned == ENOENT ? "there is no xdg-open here" : "xdg-open did not start",
                     std::strerror(spawned), printable(page).c_str());
        return;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; without another try, `status`
    // would not yet hold the child's result.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first. POSIX
    // also lets a program that could not be started show up only here, as exit status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "qelmprims: xdg-open could not open the page; open %s in a browser\n",
                     printable(page).c_str());
}

}  // namespace

// Works in stages: the words and options are checked first, then the prims are gathered into one
// view_page, and only then is the page written, so a usage error or an unreadable input leaves an
// earlier page alone. An object that cannot be baked does not stop the others: the page is still
// written, and the exit status tells of the failure.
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
    std::string output, type_name = "auto", method_name = "auto", size_text = "64x64", plugin_path;
    bool open = false;
    app.add_option("MODEL|MAP", inputs, "A model and/or sculpt maps (a file named .tga or .png is a map)")
        ->required();
    app.footer(help_paragraph("Models read, by the file name's extension: " + host_model_formats_text() + ".") + "\n"
               + help_paragraph(std::string("Sculpt maps read: ") + SCULPT_MAP_FORMATS + "."));
    app.add_option("-o,--output", output,
                   "The page to write (default: the model's or first map's name with .html, in the "
                   "current directory)");
    app.add_option("--type", type_name,
                   "The stitching type shown first, or auto for each object's best (default: auto)")
        ->check(CLI::IsMember({"auto", "sphere", "torus", "plane", "cylinder"}));
    app.add_option("--method", method_name,
                   "How the maps are baked for the model, as bake takes it: layout, fit, or auto\n"
                   "(the layout where it is one sheet over the texture square, else fit; default: auto)")
        ->check(CLI::IsMember({"auto", "layout", "fit"}));
    app.add_option("--size", size_text, "The size WxH of the maps baked for the model, as bake takes it "
                                        "(default: 64x64)");
    app.add_flag("--open", open, "Open the page in the desktop's browser (xdg-open) once written");
    add_plugin_option(app, plugin_path);  // accepted like everywhere; the page needs no plug-in
    // Zero or more is an exit status to end with at once; a negative result means that the command
    // goes on.
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    if (empty_output_given(app, output))
        return EXIT_USAGE;

    std::string model;
    std::vector<std::string> maps;
    // Model and maps may come in any order, and the maps keep theirs: "a.tga ball.ac b.tga" gives
    // the model ball.ac with the maps a.tga and b.tga. That order later pairs maps with objects.
    for (const std::string &input : inputs) {
        if (named_as_map(input)) {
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
    // With --type auto and maps alone, each_best stays off below, and this is the type the page is
    // given to show first.
    sculpt_type chosen = SCULPT_SPHERE;
    parse_sculpt_type(type_name, &chosen);
    view_bake_request baking;
    parse_bake_method(method_name, &baking.method);
    if (const std::string problem = bake_size_problem(size_text, &baking.width, &baking.height); !problem.empty()) {
        std::fprintf(stderr, "qelmprims: --size %s %s\n", printable(size_text, 40).c_str(), problem.c_str());
        return EXIT_USAGE;
    }
    // count() sees only options really typed, so the defaults "64x64" and "auto" never trip this.
    // A model together with maps is refused too, as nothing is baked then.
    for (const char *option : {"--size", "--method"})
        if (app.count(option) > 0 && (model.empty() || !maps.empty())) {
            std::fprintf(stderr, "qelmprims: %s goes with a model whose maps view bakes, not with maps given\n",
                         option);
            return EXIT_USAGE;
        }
    // The model names the page even when maps are given with it; the first map does so only where
    // there is no model.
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
    // The best type is a matter of distance to an object, so without a model there is nothing to
    // choose by and `type` holds for every map.
    page.each_best = automatic && page.has_model;
    page.type = chosen;
    // The bake request gets the same two settings as the page, so that what is baked agrees with
    // what the page shows first.
    baking.each_best = page.each_best;
    baking.type = chosen;
    page.title = model.empty() ? file_part(maps.front()) + (maps.size() > 1 ? " and more" : "") : file_part(model);
    int status = EXIT_OK;

    if (model.empty()) {
        // The row is centred on the origin: one map stands at x = 0, two at -0.625 and 0.625,
        // three at -1.25, 0 and 1.25.
        for (size_t k = 0; k < maps.size(); ++k) {
            sculpt_image image;
            if (!read_map(maps[k], &image))
                return EXIT_USAGE;
            view_object object = view_map_alone(image, file_part(maps[k]));
            // Side by side, a quarter of a box apart, in the order given.
            object.position = {1.25 * (double(k) - (maps.size() - 1) / 2.0), 0, 0};
            page.objects.push_back(std::move(object));
        }
    } else {
        // Once this succeeds the host's scene holds the model, and each way out below clears it
        // with host_scene_set(nullptr). A new early return has to do the same.
        if (!open_model(model))
            return EXIT_USAGE;
        std::vector<ac_object *> objects;
        // Mesh objects without vertices are left out before anything is counted, so they neither
        // need a map nor take a number.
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
        // Maps are paired with objects by position alone, so the counts have to agree exactly:
        // with two maps for three objects, the loop below would read past the end of `maps`.
        if (!maps.empty() && maps.size() != objects.size()) {
            std::fprintf(stderr,
                         "qelmprims: %s has %zu mesh objects with vertices and %zu maps were given: give one "
                         "map for each, in the model's order, or none to bake them\n",
                         printable(model).c_str(), objects.size(), maps.size());
            host_scene_set(nullptr);
            return EXIT_USAGE;
        }
        // Objects are numbered from 1 for the view functions, while `objects` and `maps` are
        // indexed from 0.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!maps.empty()) {
                sculpt_image image;
                if (!read_map(maps[i], &image)) {
                    host_scene_set(nullptr);
                    return EXIT_USAGE;
                }
                page.objects.push_back(view_object_with_map(objects[i], int(i + 1), image, file_part(maps[i])));
                continue;
            }
            // The messages are gathered afresh and printed for each object, so they come out in
            // the model's order even when a later object fails.
            std::vector<run_message> messages;
            std::vector<view_object> made = view_baked_object(objects[i], int(i + 1), baking, &messages);
            print_run_messages(messages, false);
            // Only the status records the failure; the loop goes on, so that the page can still
            // show the remaining objects.
            if (made.empty())
                status = EXIT_FAILED;
            // Baking returns a list, so one mesh object may add several entries to the page, and
            // page.objects need not match `objects` index for index.
            for (view_object &object : made)
                page.objects.push_back(std::move(object));
        }
        // The pointers in `objects` are not to be used after this; the rest of the command works
        // from `page` alone.
        host_scene_set(nullptr);
    }
    // The viewer's placeholder, where it shows one for the type shown first.
    std::vector<std::string> refused;
    // Only the type on show first counts: with auto, an object ranked best as a torus is named
    // when its torus prim is refused, not when its plane is. An object without a ranking falls
    // back to `chosen`.
    for (const view_object &object : page.objects)
        for (const view_prim &prim : object.prims)
            if (prim.refused && prim.type == (page.each_best && object.ranked ? object.best : chosen))
                refused.push_back(object.named ? object.name : "an unnamed object");
    for (const std::string &who : refused)
        std::fprintf(stderr, "qelmprims: warning: the viewer refuses the map of '%s' and shows a placeholder "
                             "sphere; the page shows it so\n",
                     printable(who).c_str());
    // Reached when no object gave a prim. An empty page is not written, and the status is a
    // failure even if nothing above has set one.
    if (page.objects.empty())
        return status == EXIT_OK ? EXIT_FAILED : status;

    const std::string html = view_page_html(page);
    // The reason for a failure is left in errno, so no other call belongs between this one and the
    // message that reads it.
    if (!replace_file_noted(output.c_str(), html.data(), html.size(), host_note_save_in_progress)) {
        std::fprintf(stderr, "qelmprims: %s\n", write_failure_text("the page ", output, errno).c_str());
        return EXIT_FAILED;
    }
    std::printf("wrote %s\n", printable(output).c_str());
    if (open) {
        // Standard output may still be held in its buffer; flushing it first puts the "wrote" line
        // ahead of whatever xdg-open prints.
        flush_standard_output();
        open_page(output);
    }
    // May be EXIT_FAILED although the page was written, when some object could not be baked.
    return status;
}
