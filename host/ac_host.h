// The host functions that the plug-in calls.
//
// Conventions of the host:
// - `ac_list **list` is the address of the caller's list variable; a list
//   that a function returns as new is the caller's, to be given back with
//   list_free unless the function says otherwise.  The lists an object
//   hands out as its own (children, vertices, surfaces) are never freed.
// - Texts are zero-terminated 8-bit strings; returned texts stay the host's.
// - Integers are 32-bit, reals 32-bit floats.
#pragma once

#include "ac_platform.h"
#include "ac_records.h"

class Undoable;

// The exporter callback: writes the scene under `root` to `file_name`, and
// returns 1 on success, 0 on failure.
typedef int (*ac_exporter_fn)(const char *file_name, ac_object *root);
// A command function; the host passes the words of the command line after
// the command name.  Returns the command's result.
typedef int (*ac_command_fn)(int argc, char **argv);

// The longest file or directory part, terminator included, that the
// file-name functions below produce for a name shorter than this.
enum {
    AC_FILENAME_PART_MAX = 260
};

extern "C" {

// --- objects -------------------------------------------------------------
AC_HOST_API int ac_object_get_type(ac_object *object);
AC_HOST_API const char *ac_object_get_name(ac_object *object);  // or null
AC_HOST_API int ac_object_get_num_vertices(ac_object *object);
AC_HOST_API int ac_object_get_num_children(ac_object *object);
AC_HOST_API int ac_object_is_subdivided(ac_object *object);
// The subdivided form: an object whose lists read like any other's.
AC_HOST_API ac_object *ac_object_get_subdivision(ac_object *object);
AC_HOST_API ac_list *ac_object_get_childrenlist(ac_object *object);
AC_HOST_API ac_list *ac_object_get_vertexlist(ac_object *object);
AC_HOST_API ac_list *ac_object_get_surfacelist(ac_object *object);
AC_HOST_API ac_object *object_of_surface(ac_surface *surface);

// --- surfaces ------------------------------------------------------------
AC_HOST_API ac_svertex *surface_get_svertex_at(ac_surface *surface, int index);
// The corner of `surface` that stands on `vertex`, or null.
AC_HOST_API ac_svertex *surface_get_svertex(ac_surface *surface, ac_vertex *vertex);
// Triangle surfaces covering `surface`, each corner carrying its vertex and
// u, v; null for fewer than three corners.  Give back with ac_surfacelist_free.
AC_HOST_API ac_list *surface_get_triangulations(ac_surface *surface);
AC_HOST_API void ac_surfacelist_free(ac_list **list);

// --- edits ---------------------------------------------------------------
AC_HOST_API ac_surface *new_surface(void);
AC_HOST_API void surface_add_vertex_head(ac_surface *surface, ac_vertex *vertex, float u, float v);
AC_HOST_API void surface_add_vertex(ac_surface *surface, ac_vertex *vertex, float u, float v);
AC_HOST_API void surface_set_col(ac_surface *surface, int col);
AC_HOST_API void surface_set_shading(ac_surface *surface, int smooth);
AC_HOST_API void surface_copy_properties(ac_surface *from, ac_surface *to);
// The vertex of `object` at exactly (x, y, z), or null.
AC_HOST_API ac_vertex *object_find_vertex_point(ac_object *object, float x, float y, float z);
AC_HOST_API ac_vertex *vertex_clone(ac_vertex *vertex);
AC_HOST_API void object_add_vertex_head(ac_object *object, ac_vertex *vertex);
AC_HOST_API void object_add_surface_head(ac_object *object, ac_surface *surface);
// Takes the surface out of the object; the surface itself stays valid.
AC_HOST_API void object_remove_surface(ac_object *object, ac_surface *surface);
AC_HOST_API void object_calc_normals_force(ac_object *object);

// --- lists ---------------------------------------------------------------
AC_HOST_API int list_count(ac_list *list);
AC_HOST_API void *list_get_item(ac_list *list, int index);
// Appends; a null list variable starts a new list.
AC_HOST_API void list_add_item(ac_list **list, void *item);
// A new list of the items of `a` that are also in `b`, in the order of `a`.
AC_HOST_API ac_list *list_union(ac_list *a, ac_list *b);
// Frees the nodes, not the items, and sets the variable to null.
AC_HOST_API void list_free(ac_list **list);

// --- selection -----------------------------------------------------------
AC_HOST_API ac_list *find_selected_whole_surfaces(void);
AC_HOST_API ac_list *surfaces_of_vertex(ac_vertex *vertex);
// ac_edge items; give back with ac_edgelist_free.
AC_HOST_API ac_list *ac_selection_get_edges_external(void);
AC_HOST_API void ac_edgelist_free(ac_list **list);
AC_HOST_API void clear_selection(void);
AC_HOST_API void ac_selection_select_surfacelist(ac_list *surfaces);

// --- undo ----------------------------------------------------------------
// The host takes `entry`, runs its execute(), and keeps it in the history
// under `label`; it deletes the entry through its virtual destructor.
AC_HOST_API int add_undoable(const char *label, Undoable *entry);

// --- file names, messages, progress --------------------------------------
// Both write into a caller's buffer of at least AC_FILENAME_PART_MAX bytes
// when `name` is shorter than AC_FILENAME_PART_MAX characters.  A part that
// is not there gives an empty text.
AC_HOST_API void ac_filename_get_path(const char *name, char *path);
AC_HOST_API void ac_filename_get_file(const char *name, char *file);
// Joins with one separator; writes at most
// strlen(path) + strlen(file) + 2 bytes.
AC_HOST_API void ac_filename_concat_path_file(const char *path, const char *file, char *result);
AC_HOST_API void display_message(const char *text);
AC_HOST_API void message_dialog(const char *format, ...);
AC_HOST_API void set_progress_bar_tick(int total, int done);
AC_HOST_API void set_progress_bar(int value);
AC_HOST_API void redraw_all(void);

// --- registration --------------------------------------------------------
AC_HOST_API int ac_register_file_exporter(const char *identifier, const char *extension,
                                          const char *description, ac_exporter_fn exporter);
AC_HOST_API int ac_add_command(const char *name, ac_command_fn command);
AC_HOST_API int ac_add_surface_menu_item(const char *label, const char *command_line, const char *help);

}  // extern "C"
