// The test host's scene: the records behind the host interface, and what
// the rest of the test host needs to build, inspect and drive a scene.
//
// Each record the plug-in sees (host/ac_records.h) is the first member of
// the host's fuller record, so a pointer handed out converts back.  Every
// record and list node comes from calloc and goes back with free.
#pragma once

#include "../../host/ac_host.h"
#include "../../host/ac_plugin.h"
#include "../../host/ac_undoable.h"
#include "host_libc.h"

struct host_vertex {
    ac_vertex pub;
    ac_object *owner;  // the object it stands in, or null
    // The owner's surfaces that use it, each once, in the order they came
    // to use it: surfaces_of_vertex answers in this order, as the stand-in
    // host does.
    ac_surface **users;
    int user_count, user_room;
    int index;  // scratch for the .ac writer: its place in the owner's list
};

enum {
    SURFACE_SMOOTH = 0x10,
    SURFACE_TWO_SIDED = 0x20
};

struct host_surface {
    ac_surface pub;
    unsigned flags;     // the .ac SURF flags: type, smooth, two-sided
    ac_object *owner;   // the object it stands in, or null
    int removed_index;  // where it stood when it was last removed
};

// A MATERIAL line of a .ac file, kept on the scene's root.
struct host_material {
    char *name;
    float rgb[3], amb[3], emis[3], specular[3];
    int shi;
    float trans;
};

struct ac_object {
    int type;
    char *name;  // null: no name
    ac_object *parent;
    ac_list *children;
    ac_list *vertices;
    ac_list *surfaces;

    // What a .ac file carries besides geometry, kept so that a model saves
    // back as it was read; a null text is one the file did not give.
    char *data;
    size_t data_length;
    char *texture, *url;
    float texrep[2], texoff[2], crease;
    int has_texrep, has_texoff, has_crease;
    // An object with neither vertices nor kids (a light) has nothing to
    // carry its place: it keeps the rot and loc that put it there, in scene
    // space, saved back while it has neither.
    float rot[9], loc[3];
    int has_rot, has_loc;
    // The root of a scene read from a file keeps its materials.
    host_material *materials;
    int material_count;
};

inline host_vertex *host_of(ac_vertex *v)
{
    return (host_vertex *)v;
}
inline host_surface *host_of(ac_surface *s)
{
    return (host_surface *)s;
}

// --- lists (host_lists.cpp) ----------------------------------------------
void list_prepend(ac_list **list, void *item);
void list_insert_at(ac_list **list, int index, void *item);
// Takes the first node holding `item` out; its index, or -1.
int list_remove_item(ac_list **list, void *item);
int list_index_of(ac_list *list, void *item);
ac_list *list_copy(ac_list *list);

// --- building (host_scene.cpp) -------------------------------------------
ac_object *scene_new_object(int type, const char *name);
void scene_add_child(ac_object *parent, ac_object *child);
ac_vertex *scene_add_vertex(ac_object *object, float x, float y, float z);
// A surface of `object` over the given vertices with their u, v, appended.
ac_surface *scene_add_surface(ac_object *object, int count, ac_vertex *const *vertices, const float *uv);
void scene_free_surface(ac_surface *surface);
void scene_free_vertex(ac_vertex *vertex);
// Puts `surface` into `object` after `before` (null: at the head) and
// notes its vertices' new user; takes it out again.
void scene_insert_surface_after(ac_object *object, ac_surface *surface, ac_surface *before);
void scene_take_out_surface(ac_object *object, ac_surface *surface);
// The surface before `surface` in its object's list, or null.
ac_surface *scene_surface_before(ac_object *object, ac_surface *surface);
void scene_take_out_vertex(ac_object *object, ac_vertex *vertex);
// A corner just added to a surface that stands in an object: its vertex
// gains the surface as a user unless another corner has it already.
void scene_note_new_corner(ac_surface *surface, ac_svertex *added);
// Notes a surface just put into an object as the user of each of its
// vertices, once each.
void scene_note_surface_uses(ac_surface *surface);
// Newell's method, summed in double and stored as floats; zero for a
// degenerate surface (as the stand-in host computes it).
void scene_calc_surface_normal(ac_surface *surface);
void scene_delete_object(ac_object *object);
// The object's surfaces at the given indices, in that order, or null.
ac_surface *scene_surface_at(ac_object *object, int index);

// --- state the host functions keep (host_functions.cpp) ------------------
struct host_registry {
    ac_exporter_fn exporter;
    char exporter_identifier[32], exporter_extension[16], exporter_description[64];
    ac_command_fn command;
    char command_name[64];
    char menu_label[64], menu_command_line[96], menu_help[64];
    int registrations;
};
struct host_counters {
    int messages, dialogs, progress_ticks, progress_resets, redraws;
    char last_message[256];
    char last_dialog[256];
    char dialog_log[1024];  // every dialog since it was last emptied, one a line
};
// Where messages go.  The host's own checks show them indented on
// standard output; a model run prints them as the stand-in host does, a
// notice a line on `notices`, a dialog a line on `dialogs`.
struct host_output {
    int plain;
    FILE *notices, *dialogs;
};
extern host_output output;
// The first dialog after `waiting` was set, with errno as it stood when the
// dialog was asked for: the plug-in asks for one right after the call that
// failed, so that is the system's reason for the failure it reports.
struct host_first_dialog {
    int waiting;
    int reason;
    char text[2048];
};
extern host_first_dialog first_dialog;
// Prints to one of the output's streams.
void host_print(FILE *to, const char *format, ...);
extern host_registry registry;
extern host_counters counters;
extern ac_list *selection;  // the selected surfaces, in selection order

// --- undo history (host_undo.cpp) ----------------------------------------
struct history_entry {
    Undoable *entry;
    char label[32];
    ac_command_fn command;     // the command that made it, for repeat
    ac_list *selection_after;  // what execute left selected, for redo
};
struct host_history {
    history_entry *entries;
    int count, room;
    int done;                // the first `done` entries are in effect, the rest undone
    int undo_destroyed;      // ~Undoable runs
    int geometry_destroyed;  // ~UndoableModifyGeometry runs
    ac_command_fn running;   // the command being run, if any
    int vtable_checked, vtable_ok;
    int type_checked, type_ok;
    void *plugin;  // the loaded plug-in, for the table check
};
extern host_history history;
// Runs a command line as the menu item gives it ("ac3d NAME"); returns the
// command's result, or -1 for an unknown command.
int host_run_command_line(const char *command_line);
// Undoes the newest entry in effect, or redoes the oldest undone one; 0
// when there is none.
int host_history_undo(void);
int host_history_redo(void);
void host_destroy_history(void);

// --- the scene as text (scene_dump.cpp) ----------------------------------
// Every field of every record, floats as their bits; the caller frees it.
char *scene_dump(ac_object *root);
