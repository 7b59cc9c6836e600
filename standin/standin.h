// The stand-in host's own interface, for the tool and the tests.
//
// The plug-in sees only host/; programs that play the modeller use this and
// no other header of the stand-in: the current scene, model files, the mesh
// objects and their geometry, the selection, the undo history, plug-in
// loading, what plug-ins registered, and hooks that let a test watch the
// host's messages and redraws.
//
// Objects are handed out as opaque ac_object handles (host/ declares the
// type and nothing in it): what a program reads of an object, or changes in
// it, goes through the functions here or those of host/ac_host.h, so the
// stand-in alone keeps an object's lists and indexes in step.
#pragma once

#include "host/ac_host.h"
#include "host/ac_plugin.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>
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

// --- building a scene ------------------------------------------------------

// For programs that make a model rather than read one (tests, benchmarks,
// fuzz targets).  Objects made here belong to no scene until they are put
// under one (host_add_child) or made the scene (host_scene_set); one that
// never becomes part of the scene is deleted with host_delete_model.

// A new object of `type` (AC_OBJECT_WORLD, AC_OBJECT_GROUP, AC_OBJECT_MESH ...),
// with no name, children, vertices or surfaces.
ac_object *host_new_object(int type);
// Appends `child` to the children of `parent`.
void host_add_child(ac_object *parent, ac_object *child);
// Names the object; the name may hold any byte.
void host_object_set_name(ac_object *object, std::string_view name);
// A new vertex at (x, y, z), appended to the object's vertices.
ac_vertex *host_add_vertex(ac_object *object, float x, float y, float z);
// Appends a surface to the object's surfaces: one from new_surface, given
// its corners with surface_add_vertex (host/ac_host.h).
void host_add_surface(ac_object *object, ac_surface *surface);
// Deletes a surface, taking it out of its object first if it stands in
// one (a surface taken out with object_remove_surface stands in none).
void host_delete_surface(ac_surface *surface);

// --- model files -----------------------------------------------------------

// Reads a model file (its format chosen by the extension, in any case, from
// host_model_formats below: .ac and .obj by the host's own readers, every
// other format through Assimp) into a new scene root that the caller owns, or returns null with a one-line error
// "FILE:LINE: what is wrong" (or "FILE: what is wrong").  What the file
// holds that the host cannot keep (.obj points, say) is told once per kind
// through display_message, as a notice, when the model has been read.
ac_object *host_load_model(const std::string &path, std::string *error);
// The readers behind it, for tests that want one format only.
ac_object *read_ac_file(const std::string &path, std::string *error);
ac_object *read_obj_file(const std::string &path, std::string *error);
// Any format Assimp reads, in a child process under limits on memory and
// time (model_files/assimp_read.cpp).
ac_object *read_assimp_file(const std::string &path, std::string *error);

// A model format host_load_model reads, known by its file name's extension.
struct host_model_format {
    const char *extension;  // lower case, with its dot: ".ac"
    const char *name;       // what users call it: "AC3D"
    ac_object *(*read)(const std::string &path, std::string *error);
};
// Every format host_load_model reads, in the order help texts list them:
// the host's own, then the formats users exchange most, then every other
// that Assimp reads (their `read` is read_assimp_file).  The one list of
// formats: the reader's dispatch, its refusal and every help text come
// from it.
const std::vector<host_model_format> &host_model_formats();
// The formats as a line for help texts and messages: "AC3D (.ac),
// Wavefront OBJ (.obj), glTF (.glb, .gltf), ... and 60 more formats that
// "qelmprims info" lists".
std::string host_model_formats_text();
// The extensions Assimp reads, lower case with their dot, in its order.
std::vector<std::string> assimp_extensions();
// Its name for the format of an extension it reads ("Stanford Polygon
// Library"), or empty.
std::string assimp_format_name(const std::string &extension);
// Deletes a root that host_load_model or host_new_object gave and that
// never became part of the current scene (the scene deletes its own root
// when it is replaced), with everything under it.
void host_delete_model(ac_object *root);
// host_load_model, then host_scene_set.
bool host_open_model(const std::string &path, std::string *error);
// The materials the model under `root` was read with.
int host_material_count(ac_object *root);

// The scene under `root` (a world object) as the text of a .ac file:
// objects in tree order, each object's vertices and surfaces in the order
// of its lists, with names, the object fields a model file carries,
// materials and SURF flags.  Every float is written as the shortest text
// that reads back to the same 32-bit float, and a material's numbers as the
// file they came from wrote them, so a model saved, read and saved again
// is the same file.
std::string ac_file_text(ac_object *root);
// Writes that text to `path` the way the exporter writes its maps
// (common/replace_file.h), made and written in pieces so that the whole
// text is never held in memory: a failure leaves any earlier file as it
// was, and a file this process may not write to is refused.  On failure returns
// false with an error that names the file and the system's reason.
bool write_ac_file(const std::string &path, ac_object *root, std::string *error);

// Saves cut short by SIGINT, SIGTERM or SIGHUP leave no temporary file:
// once this is called, those signals remove the temporary file of the save
// in progress (the model files written here, and every file a program
// writes with host_note_save_in_progress as its replace_file_note), then
// end the program as the signal would have.  SIGPIPE is ignored besides,
// so that a write to a closed pipe fails with EPIPE, which the program
// reports, instead of ending it without a word.  A signal ignored when the
// program started (nohup) stays ignored.  The plug-in's own saves are not
// seen here; what one leaves is removed by the next save of its target.
void host_remove_interrupted_saves_on_signals();
// The temporary file of the save in progress, or none (null): a
// replace_file_note (common/replace_file.h).
void host_note_save_in_progress(const char *temporary);

// --- mesh objects ------------------------------------------------------------

// The mesh objects of the tree under `root`, `root` included, parent
// before children and children in the order of their list: the order in
// which "#k" counts them.  Empty mesh objects are included (the exporter
// passes over them; ac_object_get_num_vertices tells them apart).
std::vector<ac_object *> host_mesh_objects(ac_object *root);

// The object's name, or null when it has none.  The text may hold any
// byte a model file gave it.
const std::string *host_object_name(ac_object *object);
int host_object_surface_count(ac_object *object);

// Whether the surface is a line or a closed line, which encloses no area
// (its SURF type is not 0, a polygon).
bool host_surface_is_line(ac_surface *surface);
// Whether the surface is shaded smooth (surface_set_shading).
bool host_surface_is_smooth(ac_surface *surface);
// The object whose vertex list holds `vertex`, or null.
ac_object *host_vertex_object(ac_vertex *vertex);

// Sets how many levels of subdivision the object's subdivided form has
// (0: none).  The form (ac_object_get_subdivision) is built afresh on its
// next request.
void host_object_set_subdivision(ac_object *object, int levels);

// One corner of a triangle: the position of its vertex and its own
// texture coordinate.
struct host_triangle_corner {
    float x, y, z;
    float u, v;
};
// An object's geometry as plain values, for code that measures it.
struct host_object_geometry {
    std::vector<ac_point3> vertices;  // every vertex, in list order
    // Three corners a triangle: a surface of three corners as it is, one of
    // four cut into (0, 1, 2) and (0, 2, 3), any other through the host's
    // triangulation (surface_get_triangulations), surfaces in list order.
    // The cut is the one the sculpt-map exporter draws.
    std::vector<host_triangle_corner> triangles;
};
// The geometry of `object` itself; for what the exporter draws of a
// subdivided object, pass ac_object_get_subdivision(object).
host_object_geometry host_object_triangles(ac_object *object);

// --- the selection -----------------------------------------------------------

// An ordered set of surfaces.  clear_selection and the other selection
// functions of host/ac_host.h work on it too.  Surfaces keep the order in
// which they were selected, and every operation on one surface takes
// constant time.

// Adds a surface that stands in an object to the end of the selection;
// one already selected keeps its place.
void selection_add(ac_surface *surface);
bool selection_has(ac_surface *surface);
// The selected surfaces in selection order.
std::vector<ac_surface *> selection_surfaces();
size_t selection_size();
// Selects surfaces of `object` by their 0-based index in its surface list.
// An index outside the list selects nothing and gives false with an error
// naming the index and the number of surfaces.
bool select_surfaces_by_index(ac_object *object, const std::vector<int> &indices, std::string *error);
// Selects every surface of every object under `root` (itself included)
// whose material index is `material`, in depth-first order; returns how
// many surfaces have that material, whether selected before or not, so
// that 0 means the material names nothing.
int select_surfaces_by_material(ac_object *root, int material);

// --- the undo history --------------------------------------------------------

// The entries that add_undoable made, in the order they were made; the
// first `history_done()` are in effect, the rest undone and waiting to be
// redone.  A new entry cuts off the undone ones.
int history_size();
int history_done();
const std::string &history_label(int index);
// The class of the entry, as its run-time type information names it
// ("UndoableSculptyExtrude" for the plug-in's extrude).
const std::string &history_type(int index);
// Whether the entry at `index` changed the scene when it was made: for a
// geometry change, whether its execute added or removed anything (an
// execute that found nothing to do leaves its lists empty); an entry of
// another kind counts as a change.  It looks at the entry's lists, not at
// the scene, so it costs the same however large the model.
bool history_changed_scene(int index);
// Each returns false, doing nothing, when there is nothing to undo, redo
// or repeat.  Repeat runs again the command that made the newest entry in
// effect, on the current selection.
bool history_undo();
bool history_redo();
bool history_repeat();
// Destroys every entry, the newest first.  Replacing the scene runs it, so
// no entry outlives the scene or the plug-in whose code it runs.
void history_clear();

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

// Runs the exporter on one object alone: it is handed `object` as the root,
// with the object's children set aside for the call, so it writes the
// object's own file, under the file name given, whatever children and name
// the object has.  Returns the exporter's result.
int host_export_object_alone(const host_exporter &exporter, const std::string &path, ac_object *object);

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
// printed.  An empty function restores printing.  A dialog's sink runs
// with errno as the plug-in left it when it asked for the dialog.
using host_message_sink = std::function<void(host_message_kind kind, const std::string &text)>;
void host_set_message_sink(host_message_sink sink);

// Text from outside (a model, a path, a plug-in) made fit for a message:
// no control character reaches the terminal as it is, and no message runs
// to megabytes because a model holds one long junk line.  Control
// characters (below 0x20, 0x7f, and the C1 controls) and bytes that are
// not well-formed UTF-8 (Latin-1 text, say) are shown as \n, \t, \r, \e
// or \xNN, a backslash as \\, and the text is cut after `limit` bytes at a UTF-8
// character boundary, with the number of bytes left out.  Every error and
// notice of the stand-in quotes outside text through it, so such a message
// is printed as it is; the tool passes what else it prints through it.
std::string printable(std::string_view text, size_t limit = 300);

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
