// qelmprims info: the plug-in's About and Info texts and what it registered,
// listed as the host's menus would show it; or, given a model, what the
// host holds of it once read.
#include "commands.h"
#include "tool_common.h"

#include "standin/standin.h"

#include <cstdio>
#include <vector>

namespace {

// 262144 as "262,144".
std::string with_thousands(long long n)
{
    // The digits come from std::to_string, so a negative number brings its minus sign along as the
    // first character, and the loop has to step round it.
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the count of digits from it to the end divides by
        // three: in 262144 that holds at i = 3, where three are left. It holds at i = 0 too, with
        // six left, so i > 0 is needed to keep a comma off the front. The test for '-' does the
        // same for -262144, where six digits remain at i = 1.
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// What the host holds of a model once read: the record info prints.
struct model_object_summary {
    // Kept apart from the text so that an object without a name, printed as (no name), can be told
    // from one whose name is the empty string, printed as "".
    bool named = false;
    std::string name;
    int vertices = 0, surfaces = 0;
};
struct model_summary {
    std::string path;
    // Sums over the mesh objects, held wider than the int counts they are added from.
    long long vertices = 0, surfaces = 0;
    int materials = 0;
    std::vector<model_object_summary> objects;  // each mesh object, as "#k" counts them
    std::vector<std::string> notices;           // what the reader told of the file
};

// Reads the model into `summary`; false (the reader's error said) when it
// cannot be read.  The reader's dialogs go to standard error as they come.
bool summarize_model(const std::string &path, model_summary *summary)
{
    summary->path = path;
    // The sink holds references to this call's own variables, so it must not stay set once the
    // function returns. Notices are kept for the printed summary; other messages go out at once,
    // and so appear even when the model then fails to open.
    host_set_message_sink([&](host_message_kind kind, const std::string &text) {
        if (kind == host_message_kind::notice)
            summary->notices.push_back(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    });
    const bool opened = open_model(path);
    // Cleared before the result is looked at, so that the failing return leaves no sink behind
    // either.
    host_set_message_sink(nullptr);
    if (!opened)
        return false;
    ac_object *root = host_scene_root();
    for (ac_object *mesh : host_mesh_objects(root)) {
        model_object_summary o;
        const std::string *name = host_object_name(mesh);
        o.named = name != nullptr;
        o.name = name ? *name : "";
        o.vertices = ac_object_get_num_vertices(mesh);
        o.surfaces = host_object_surface_count(mesh);
        // The totals are added to, not set: the caller must pass a fresh summary, or a second
        // model's counts would pile onto the first's.
        summary->vertices += o.vertices;
        summary->surfaces += o.surfaces;
        summary->objects.push_back(o);
    }
    summary->materials = host_material_count(root);
    return true;
}

void print_model_summary(const model_summary &m)
{
    std::printf("Model: %s\n", printable(m.path).c_str());
    std::printf("Mesh objects: %s\n", with_thousands(static_cast<long long>(m.objects.size())).c_str());
    std::printf("Vertices: %s\n", with_thousands(m.vertices).c_str());
    std::printf("Surfaces: %s\n", with_thousands(m.surfaces).c_str());
    std::printf("Materials: %s\n", with_thousands(m.materials).c_str());
    if (!m.objects.empty())
        std::printf("Objects:\n");
    // k is the object's place in host_mesh_objects, the same list extrude resolves its --select
    // against, so a #k shown here can be used there.
    for (size_t k = 0; k < m.objects.size(); ++k) {
        const model_object_summary &o = m.objects[k];
        // The strings made inside the call last until printf returns, which is what keeps their
        // c_str() pointers valid. Zero takes the plural: "0 vertices".
        std::printf("  #%zu %s: %s %s, %s %s\n", k, o.named ? ("\"" + printable(o.name) + "\"").c_str() : "(no name)",
                    with_thousands(o.vertices).c_str(), o.vertices == 1 ? "vertex" : "vertices",
                    with_thousands(o.surfaces).c_str(), o.surfaces == 1 ? "surface" : "surfaces");
    }
    for (const std::string &notice : m.notices)
        std::printf("Notice: %s\n", notice.c_str());
}

// What a loaded plug-in told and registered: the record info prints.
struct plugin_summary {
    std::string path, about, info;
    std::vector<host_exporter> exporters;
    std::vector<host_menu_item> menu_items;
    std::vector<host_command> commands;
};

// Has to run between load_plugin and host_unload_plugin, since it calls into the plug-in for its
// texts and asks the host for what is registered at that moment.
plugin_summary summarize_plugin(const host_plugin &plugin)
{
    plugin_summary p;
    p.path = plugin.path;
    const char *about = plugin.about();
    const char *info = plugin.info();
    // A std::string must not be built from a null pointer, so a text the plug-in does not give
    // becomes an empty one.
    p.about = about ? about : "";
    p.info = info ? info : "";
    p.exporters = host_exporters();
    p.menu_items = host_surface_menu_items();
    p.commands = host_commands();
    return p;
}

void print_plugin_summary(const plugin_summary &p)
{
    std::printf("Plug-in: %s\n", p.path.c_str());
    std::printf("About: %s\n", p.about.c_str());
    // The Info text ends its own lines.
    std::printf("Info:\n%s", p.info.c_str());
    std::printf("\nFile > Export:\n");
    for (const host_exporter &e : p.exporters)
        std::printf("  %s (*%s)    format %s\n", e.description.c_str(), e.extension.c_str(), e.identifier.c_str());
    std::printf("Surface menu:\n");
    for (const host_menu_item &m : p.menu_items)
        std::printf("  %s    runs \"%s\": %s\n", m.label.c_str(), m.command_line.c_str(), m.help.c_str());
    std::printf("Commands:\n");
    for (const host_command &c : p.commands)
        std::printf("  %s\n", c.name.c_str());
    std::printf("Model formats read (.ac and .obj by the host's own readers, the others through Assimp):\n");
    for (const host_model_format &f : host_model_formats())
        std::printf("  %-10s %s\n", f.extension, printable(f.name).c_str());
}

}  // namespace

int command_info(int argc, char **argv)
{
    CLI::App app{"Shows the plug-in's About and Info texts and what it registers; given a model, what the "
                 "host holds of it.",
                 "qelmprims info"};
    std::string plugin_path, model;
    add_plugin_option(app, plugin_path);
    add_model_argument(app, model, "A model to read and describe instead");
    const int parsed = parse_arguments(app, argc, argv);
    if (parsed >= 0)
        return parsed;
    // A MODEL given as "" and one left out both leave the string empty; only the count tells them
    // apart. Without this test an empty argument would quietly show the plug-in's texts instead.
    if (app.count("MODEL") > 0 && model.empty()) {
        std::fprintf(stderr, "qelmprims info: MODEL is empty, which names no file: give the model to read, "
                             "or leave it out for the plug-in's texts\n");
        return EXIT_USAGE;
    }
    if (!model.empty()) {
        model_summary summary;
        if (!summarize_model(model, &summary))
            return EXIT_USAGE;
        print_model_summary(summary);
        return EXIT_OK;
    }

    host_plugin *plugin = load_plugin(plugin_path);
    if (!plugin)
        return EXIT_USAGE;
    print_plugin_summary(summarize_plugin(*plugin));
    host_unload_plugin(plugin);
    return EXIT_OK;
}
