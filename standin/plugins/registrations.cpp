// What plug-ins register: exporters, commands and Surface-menu items, and
// running a host command line.
#include "standin/plugins/registry.h"
#include "standin/scene/scene.h"
#include "standin/editing/undo.h"

#include <algorithm>
#include <sstream>

namespace {

// Keeps what plug-ins register in one process-wide record and looks it up for the host. The loader
// names a plug-in with registry_set_loading before running its init function, and each
// registration made meanwhile is stored with that plug-in as its owner. Unloading uses the owner
// to drop the entries before the library is closed, since exporters and commands hold functions
// inside it. A command line is split into words, matched to a registered command by name and run
// within a history scope.
struct registry {
    std::vector<host_exporter> exporters;
    std::vector<host_command> commands;
    std::vector<host_menu_item> menu_items;
    const host_plugin *loading = nullptr;
    std::vector<host_plugin *> loaded;
};

// Lives until the process ends, like the plug-ins whose functions it holds:
// a plug-in may stay loaded to the end, and the host's last calls into it
// may come from other objects' destructors.
registry &reg()
{
    static registry *r = new registry;
    return *r;
}

// Optional texts may come in as null, from which a std::string must not be built.
std::string text_or_empty(const char *s)
{
    return s ? s : "";
}

// Replaces the entry with the same key in its place, or appends.
template <typename T, typename Key>
void put(std::vector<T> &entries, T entry, Key key)
{
    // A name registered again keeps its position in the list but takes the new entry's owner, so
    // unloading the earlier plug-in leaves it alone and the earlier registration does not come
    // back.
    for (T &e : entries)
        if (key(e) == key(entry)) {
            e = std::move(entry);
            return;
        }
    entries.push_back(std::move(entry));
}

template <typename T>
void drop(std::vector<T> &entries, const host_plugin *plugin)
{
    // remove_if keeps the remaining entries in their order of registration.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [plugin](const T &e) { return e.plugin == plugin; }),
        entries.end());
}

}  // namespace

void registry_set_loading(const host_plugin *plugin)
{
    reg().loading = plugin;
}

void registry_add_plugin(host_plugin *plugin)
{
    reg().loaded.push_back(plugin);
}

// Compares addresses only and frees nothing; the loader deletes the plug-in afterwards.
void registry_forget_plugin(const host_plugin *plugin)
{
    std::vector<host_plugin *> &loaded = reg().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), plugin), loaded.end());
}

const std::vector<host_plugin *> &host_loaded_plugins()
{
    return reg().loaded;
}

void registry_forget(const host_plugin *plugin)
{
    drop(reg().exporters, plugin);
    drop(reg().commands, plugin);
    drop(reg().menu_items, plugin);
}

const std::vector<host_exporter> &host_exporters()
{
    return reg().exporters;
}
const std::vector<host_command> &host_commands()
{
    return reg().commands;
}
const std::vector<host_menu_item> &host_surface_menu_items()
{
    return reg().menu_items;
}

// The result points into the vector, so a later registration or unload may invalidate it.
const host_exporter *host_find_exporter(const std::string &identifier)
{
    for (const host_exporter &e : reg().exporters)
        if (e.identifier == identifier)
            return &e;
    return nullptr;
}

int host_export_object_alone(const host_exporter &exporter, const std::string &path, ac_object *object)
{
    // The exporter is handed the live object, so its children are detached for the call and put
    // back whatever result it returns.
    const scene_children children = scene_set_children_aside(object);
    const int result = exporter.exporter(path.c_str(), object);
    scene_restore_children(object, children);
    return result;
}

const host_command *host_find_command(const std::string &name)
{
    for (const host_command &c : reg().commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool host_run_command_line(const std::string &line, int *result, std::string *error)
{
    // Splits on whitespace alone; quotes do not group words.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (words.size() < 2 || words[0] != "ac3d")
        return fail("not a host command line (\"ac3d COMMAND ...\"): \"" + line + "\"");
    const host_command *command = host_find_command(words[1]);
    if (!command)
        return fail("no command named \"" + words[1] + "\" is registered");
    // The command gets only its arguments: "ac3d scale 2 3" runs "scale" with argc 2 and argv "2",
    // "3", null. The pointers lead into words, which must stay unchanged during the call.
    std::vector<char *> argv;
    for (size_t i = 2; i < words.size(); ++i)
        argv.push_back(&words[i][0]);
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    const history_running_command running(line);  // entries it makes repeat it
    const int r = command->command(argc, argv.data());
    if (result)
        *result = r;
    // True means that the command ran; its own outcome is in result, even when that reports a
    // failure.
    return true;
}

extern "C" {

int ac_register_file_exporter(const char *identifier, const char *extension, const char *description,
                              ac_exporter_fn exporter)
{
    if (!identifier || !exporter)
        return 0;
    put(reg().exporters,
        host_exporter{identifier, text_or_empty(extension), text_or_empty(description), exporter,
                      reg().loading},
        [](const host_exporter &e) { return e.identifier; });
    return 1;
}

int ac_add_command(const char *name, ac_command_fn command)
{
    if (!name || !command)
        return 0;
    put(reg().commands, host_command{name, command, reg().loading},
        [](const host_command &c) { return c.name; });
    return 1;
}

int ac_add_surface_menu_item(const char *label, const char *command_line, const char *help)
{
    if (!label || !command_line)
        return 0;
    put(reg().menu_items, host_menu_item{label, command_line, text_or_empty(help), reg().loading},
        [](const host_menu_item &m) { return m.label; });
    return 1;
}

}  // extern "C"
