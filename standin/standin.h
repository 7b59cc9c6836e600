// The stand-in host's own interface, for the tool and the tests.
//
// The plug-in sees only host/; programs that play the modeller use this: the
// current scene, model files, plug-in loading, what plug-ins registered, and
// hooks that let a test watch the host's messages and redraws.
#pragma once

#include "../host/ac_plugin.h"
#include "scene.h"

#include <functional>
#include <string>
#include <vector>

// --- the scene -------------------------------------------------------------

// The root of the current scene: a world object, made empty on first use.
ac_object *host_scene_root();
// Makes `root` the current scene and deletes the previous one.  The host
// takes `root` over; a null root stands for a new empty scene.
void host_scene_set(ac_object *root);

// Code that holds pointers into the scene or into a plug-in (the undo
// history, the selection) registers a hook here; each hook runs before the
// scene is replaced and before a plug-in is unloaded.
void host_add_reset_hook(std::function<void()> hook);

// --- model files -----------------------------------------------------------

// Reads a .ac or .obj file (chosen by the extension, in any case) into a new
// scene root that the caller owns, or returns null with a one-line error
// "FILE:LINE: what is wrong" (or "FILE: what is wrong").
ac_object *host_load_model(const std::string &path, std::string *error);
// The readers behind it, for tests that want one format only.
ac_object *read_ac_file(const std::string &path, std::string *error);
ac_object *read_obj_file(const std::string &path, std::string *error);
// host_load_model, then host_scene_set.
bool host_open_model(const std::string &path, std::string *error);

// --- plug-ins --------------------------------------------------------------

struct host_plugin {
    std::string path;
    void *library = nullptr;  // the dynamic loader's handle
    ac_plugin_init_fn init = nullptr;
    ac_plugin_exit_fn exit = nullptr;
    ac_plugin_text_fn about = nullptr;
    ac_plugin_text_fn info = nullptr;
};

// Loads the library at `path` with immediate binding, resolves the four
// entry points and calls AC3DPluginInit.  Returns null with an error that
// names the file and what is missing.
host_plugin *host_load_plugin(const std::string &path, std::string *error);
// The plug-ins loaded and not unloaded, in the order of loading.
const std::vector<host_plugin *> &host_loaded_plugins();
// Runs the reset hooks, drops the plug-in's registrations, calls
// AC3DPluginExit and unloads the library.
void host_unload_plugin(host_plugin *plugin);

// --- registrations ---------------------------------------------------------

struct host_exporter {
    std::string identifier, extension, description;
    ac_exporter_fn exporter;
    const host_plugin *plugin;  // that registered it; null for the host's own
};
struct host_command {
    std::string name;
    ac_command_fn command;
    const host_plugin *plugin;
};
struct host_menu_item {
    std::string label, command_line, help;
    const host_plugin *plugin;
};

// In the order of registration.  A later registration under the same
// identifier or name replaces the earlier one in its place.
const std::vector<host_exporter> &host_exporters();
const std::vector<host_command> &host_commands();
const std::vector<host_menu_item> &host_surface_menu_items();
const host_exporter *host_find_exporter(const std::string &identifier);
const host_command *host_find_command(const std::string &name);

// Runs a host command line: "ac3d NAME ARG...".  The command gets the words
// after its name as argc and argv.  Returns false, with an error, when the
// line is not of that form or names no registered command; otherwise puts
// the command's result in `result`.
bool host_run_command_line(const std::string &line, int *result, std::string *error);

// --- messages, progress, redraws ------------------------------------------

enum class host_message_kind {
    notice,  // display_message: a line on standard output
    dialog,  // message_dialog: a line on standard error
};
// While a sink is set, messages go to it, in order, instead of being
// printed.  An empty function restores printing.
using host_message_sink = std::function<void(host_message_kind kind, const std::string &text)>;
void host_set_message_sink(host_message_sink sink);

// Progress as the plug-in reports it: set_progress_bar_tick(total, done)
// arrives as {true, total, done}, set_progress_bar(value) as
// {false, 0, value}.  While a sink is set nothing is drawn.
struct host_progress_event {
    bool tick;
    int total;
    int done;
};
using host_progress_sink = std::function<void(const host_progress_event &event)>;
void host_set_progress_sink(host_progress_sink sink);

// How many times redraw_all has been called since the count was reset.
int host_redraw_count();
void host_reset_redraw_count();
