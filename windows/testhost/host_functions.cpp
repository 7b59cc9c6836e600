// The host interface the plug-in imports: every function of host/ac_host.h
// but the list functions (host_lists.cpp) and add_undoable (host_undo.cpp).
#include <errno.h>

#include "standin/geometry/polygon_cut.h"
#include "host_scene.h"

// Answers the plug-in's calls by reading and changing the records of host_scene.h, and keeps what
// it registers, selects and reports in the globals defined here, where the rest of the test host
// can inspect it. A new surface starts outside the scene: new_surface makes it, surface_add_vertex
// fills it, and object_add_surface_head puts it into an object, at which point its vertices learn
// of their new user. The selection is a list of pointers to surfaces that it does not own. Records
// allocated here are zeroed, and a failed allocation aborts, so callers get no null for lack of
// memory.
host_registry registry;
host_output output;
host_first_dialog first_dialog;

void host_print(FILE *to, const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns a negative value on an encoding error, and then the line is dropped.
    if (length < 0)
        return;
    // The return value is the full length the text wanted, not what was stored: for 1500
    // characters, 1023 are written, without the terminator.
    fwrite(line, 1, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1, to);
    fflush(to);
}
host_counters counters;
ac_list *selection;

// Cut to fit, always terminated.
static void copy_text(char *to, size_t size, const char *from)
{
    // A null source is stored as visible text, so strlen below has a string to measure.
    if (!from)
        from = "(null)";
    size_t length = strlen(from);
    // Leaves room for the terminator: 20 characters into a 16-byte field keep their first 15. A
    // size of 0 would wrap here, so the destination needs at least one byte.
    if (length >= size)
        length = size - 1;
    memcpy(to, from, length);
    to[length] = '\0';
}

// Whether the corners of `surface` run from `a` straight to `b`, either way.
static int surface_has_edge(ac_surface *surface, ac_vertex *a, ac_vertex *b)
{
    int count = list_count(surface->vertices);
    for (int i = 0; i < count; ++i) {
        ac_vertex *p = ((ac_svertex *)list_get_item(surface->vertices, i))->vertex;
        // The modulo closes the outline: with 4 corners, the last pair is corner 3 and corner 0.
        // An empty surface never gets here, so there is no division by zero.
        ac_vertex *q = ((ac_svertex *)list_get_item(surface->vertices, (i + 1) % count))->vertex;
        if ((p == a && q == b) || (p == b && q == a))
            return 1;
    }
    return 0;
}

extern "C" {

// --- objects ---------------------------------------------------------------
int ac_object_get_type(ac_object *object)
{
    return object->type;
}
const char *ac_object_get_name(ac_object *object)
{
    return object->name;
}
int ac_object_get_num_vertices(ac_object *object)
{
    return list_count(object->vertices);
}
int ac_object_get_num_children(ac_object *object)
{
    return list_count(object->children);
}
// The test scene has no subdivided objects.
int ac_object_is_subdivided(ac_object *)
{
    return 0;
}
ac_object *ac_object_get_subdivision(ac_object *object)
{
    return object;
}
ac_list *ac_object_get_childrenlist(ac_object *object)
{
    return object->children;
}
ac_list *ac_object_get_vertexlist(ac_object *object)
{
    return object->vertices;
}
ac_list *ac_object_get_surfacelist(ac_object *object)
{
    return object->surfaces;
}
// Null for a surface that stands in no object, such as a triangle from surface_get_triangulations.
ac_object *object_of_surface(ac_surface *surface)
{
    return host_of(surface)->owner;
}

// --- surfaces --------------------------------------------------------------
ac_svertex *surface_get_svertex_at(ac_surface *surface, int index)
{
    return (ac_svertex *)list_get_item(surface->vertices, index);
}

// The first corner that uses `vertex`, or null. The match is on the vertex's address, not its
// position, so a clone at the same point does not count.
ac_svertex *surface_get_svertex(ac_surface *surface, ac_vertex *vertex)
{
    for (ac_list *node = surface->vertices; node; node = node->next)
        if (((ac_svertex *)node->item)->vertex == vertex)
            return (ac_svertex *)node->item;
    return nullptr;
}

// Cut as the stand-in host cuts (standin/geometry/polygon_cut.cpp, the same file):
// ear clipping in the surface's plane.  The triangles belong to no object.
ac_list *surface_get_triangulations(ac_surface *surface)
{
    int count = list_count(surface->vertices);
    // Fewer than three corners enclose no area; returning here also keeps `count - 2` below
    // positive.
    if (count < 3)
        return nullptr;
    ac_svertex **corners = (ac_svertex **)malloc((size_t)count * sizeof *corners);
    ac_point3 *points = (ac_point3 *)malloc((size_t)count * sizeof *points);
    // Cutting a polygon of n corners gives at most n - 2 triangles of three corner indices each: 5
    // corners need 9 ints.
    int *cuts = (int *)malloc(3 * (size_t)(count - 2) * sizeof *cuts);
    if (!corners || !points || !cuts)
        abort();
    int i = 0;
    // The arrays keep the surface's corner order, so an index that polygon_cut writes also finds
    // the corner, and with it the texture coordinates.
    for (ac_list *node = surface->vertices; node; node = node->next, ++i) {
        corners[i] = (ac_svertex *)node->item;
        points[i].x = corners[i]->vertex->x;
        points[i].y = corners[i]->vertex->y;
        points[i].z = corners[i]->vertex->z;
    }
    int triangle_count = polygon_cut(points, count, cuts);
    ac_list *triangles = nullptr;
    for (int t = 0; t < triangle_count; ++t) {
        ac_surface *triangle = new_surface();
        for (int k = 0; k < 3; ++k) {
            // Triangle t has its indices at 3t, 3t + 1 and 3t + 2. The new corners share the
            // original vertices but are records of their own.
            ac_svertex *corner = corners[cuts[3 * t + k]];
            surface_add_vertex(triangle, corner->vertex, corner->u, corner->v);
        }
        // Colour and flags come from the surface being cut. Masking the low four bits keeps smooth
        // and two-sided: flags of 0x32 become 0x30.
        triangle->col = surface->col;
        // A triangle covers area whatever the surface was drawn as.
        host_of(triangle)->flags = host_of(surface)->flags & ~0x0fu;
        // Must follow the three surface_add_vertex calls, since the normal is computed from the
        // corners.
        scene_calc_surface_normal(triangle);
        list_add_item(&triangles, triangle);
    }
    free(corners);
    free(points);
    free(cuts);
    return triangles;
}

// Frees the surfaces as well as the list, so it suits the triangles made above, not a list that
// points at surfaces still in an object.
void ac_surfacelist_free(ac_list **list)
{
    for (ac_list *node = *list; node; node = node->next)
        scene_free_surface((ac_surface *)node->item);
    list_free(list);
}

// --- edits -----------------------------------------------------------------
ac_surface *new_surface(void)
{
    host_surface *surface = (host_surface *)calloc(1, sizeof *surface);
    if (!surface)
        abort();
    // Zero would be a valid place in a list, so -1 marks a surface that was never removed.
    surface->removed_index = -1;
    return &surface->pub;
}

// The corner refers to the vertex without owning it; several corners may share one vertex.
static ac_svertex *new_corner(ac_vertex *vertex, float u, float v)
{
    ac_svertex *corner = (ac_svertex *)calloc(1, sizeof *corner);
    if (!corner)
        abort();
    corner->vertex = vertex;
    corner->u = u;
    corner->v = v;
    return corner;
}

void surface_add_vertex_head(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    ac_svertex *corner = new_corner(vertex, u, v);
    list_prepend(&surface->vertices, corner);
    surface->num_vertices++;
    // Comes after the corner is linked in. For a surface already in an object this makes it a user
    // of the vertex; otherwise the uses are noted when the surface is inserted.
    scene_note_new_corner(surface, corner);
}

void surface_add_vertex(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    ac_svertex *corner = new_corner(vertex, u, v);
    list_add_item(&surface->vertices, corner);
    surface->num_vertices++;
    scene_note_new_corner(surface, corner);
}

void surface_set_col(ac_surface *surface, int col)
{
    // The index is kept in 16 bits, so 65537 would be stored as 1.
    surface->col = (uint16_t)col;
}

void surface_set_shading(ac_surface *surface, int smooth)
{
    if (smooth)
        host_of(surface)->flags |= SURFACE_SMOOTH;
    else
        host_of(surface)->flags &= ~(unsigned)SURFACE_SMOOTH;
}

// Copies colour and flags; corners, normal and owner of `to` stay as they are.
void surface_copy_properties(ac_surface *from, ac_surface *to)
{
    to->col = from->col;
    host_of(to)->flags = host_of(from)->flags;
}

ac_vertex *object_find_vertex_point(ac_object *object, float x, float y, float z)
{
    for (ac_list *node = object->vertices; node; node = node->next) {
        ac_vertex *vertex = (ac_vertex *)node->item;
        // Exact comparison without tolerance: 0 matches -0, while 0.1f does not match its
        // neighbouring float. Among vertices at one point, the first in the list wins.
        if (vertex->x == x && vertex->y == y && vertex->z == z)
            return vertex;
    }
    return nullptr;
}

ac_vertex *vertex_clone(ac_vertex *vertex)
{
    host_vertex *copy = (host_vertex *)calloc(1, sizeof *copy);
    if (!copy)
        abort();
    // Copies the public part alone. Owner and users stay zero, so the clone belongs to no object
    // and object_add_vertex_head will accept it.
    copy->pub = *vertex;
    return &copy->pub;
}

void object_add_vertex_head(ac_object *object, ac_vertex *vertex)
{
    // A vertex stands in at most one object; one that already has an owner is left where it is,
    // without a report.
    if (!object || !vertex || host_of(vertex)->owner)
        return;
    host_of(vertex)->owner = object;
    list_prepend(&object->vertices, vertex);
}

void object_add_surface_head(ac_object *object, ac_surface *surface)
{
    if (object && surface && !host_of(surface)->owner)
        scene_insert_surface_after(object, surface, nullptr);
}

void object_remove_surface(ac_object *object, ac_surface *surface)
{
    // Removing a surface from an object that does not own it does nothing.
    if (!object || !surface || host_of(surface)->owner != object)
        return;
    scene_take_out_surface(object, surface);
    // A surface outside the scene must not stay selected. It is not freed here, so it can be put
    // back later.
    list_remove_item(&selection, surface);
}

void object_calc_normals_force(ac_object *object)
{
    for (ac_list *node = object->surfaces; node; node = node->next)
        scene_calc_surface_normal((ac_surface *)node->item);
}

// --- selection -------------------------------------------------------------
ac_list *find_selected_whole_surfaces(void)
{
    // A copy, so the caller can change the selection while walking the result.
    return list_copy(selection);
}

// In the order the surfaces came to use the vertex.
ac_list *surfaces_of_vertex(ac_vertex *vertex)
{
    ac_list *result = nullptr;
    // A vertex outside any object answers null, the same as one that no surface uses.
    if (!vertex || !host_of(vertex)->owner)
        return nullptr;
    for (int i = 0; i < host_of(vertex)->user_count; ++i)
        list_add_item(&result, host_of(vertex)->users[i]);
    return result;
}

// Each edge of each selected surface, in selection order and in the order
// the surface runs through it, that no other selected surface shares.
ac_list *ac_selection_get_edges_external(void)
{
    ac_list *edges = nullptr;
    for (ac_list *node = selection; node; node = node->next) {
        ac_surface *surface = (ac_surface *)node->item;
        int count = list_count(surface->vertices);
        for (int i = 0; i < count; ++i) {
            ac_vertex *a = surface_get_svertex_at(surface, i)->vertex;
            ac_vertex *b = surface_get_svertex_at(surface, (i + 1) % count)->vertex;
            int shared = 0;
            // Comparing nodes keeps a surface from matching its own edge. Two selected quads with
            // one common edge leave three edges each, six in all.
            for (ac_list *other = selection; other && !shared; other = other->next)
                shared = other != node && surface_has_edge((ac_surface *)other->item, a, b);
            if (shared)
                continue;
            ac_edge *edge = (ac_edge *)calloc(1, sizeof *edge);
            if (!edge)
                abort();
            edge->v1 = a;
            edge->v2 = b;
            list_add_item(&edges, edge);
        }
    }
    return edges;
}

// Frees the edge records and the list; the vertices they point to remain.
void ac_edgelist_free(ac_list **list)
{
    for (ac_list *node = *list; node; node = node->next)
        free(node->item);
    list_free(list);
}

void clear_selection(void)
{
    list_free(&selection);
}

void ac_selection_select_surfacelist(ac_list *surfaces)
{
    // Adds to the current selection rather than replacing it. The check runs against the growing
    // list, so a surface given twice is still added once.
    for (; surfaces; surfaces = surfaces->next)
        if (list_index_of(selection, surfaces->item) < 0)
            list_add_item(&selection, surfaces->item);
}

// The file-name functions are the stand-in host's own, standin/scene/filenames.cpp.

// --- messages, progress ----------------------------------------------------
void display_message(const char *text)
{
    counters.messages++;
    // A null text is recorded as "(null)", but plain output below prints it as an empty line.
    copy_text(counters.last_message, sizeof counters.last_message, text);
    if (output.plain)
        host_print(output.notices, "%s\n", text ? text : "");
    else
        printf("  message: %s\n", counters.last_message);
}

void message_dialog(const char *format, ...)
{
    // Read before anything else, because the formatting and printing below may change errno.
    const int reason = errno;
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    if (first_dialog.waiting) {
        // Cleared by the first dialog, so later ones cannot overwrite the text and reason it left.
        first_dialog.waiting = 0;
        first_dialog.reason = reason;
        copy_text(first_dialog.text, sizeof first_dialog.text, text);
    }
    copy_text(counters.last_dialog, sizeof counters.last_dialog, text);
    counters.dialogs++;
    // Appends at the terminator. The log's length stays below its size, so there is room for at
    // least a terminator; once it is full, further text is cut off.
    size_t used = strlen(counters.dialog_log);
    snprintf(counters.dialog_log + used, sizeof counters.dialog_log - used, "%s\n", counters.last_dialog);
    if (output.plain)
        host_print(output.dialogs, "%s\n", text);
    else
        printf("  dialog: %s\n", counters.last_dialog);
}

void set_progress_bar_tick(int, int)
{
    // Progress and redraw requests have no display here and are just counted.
    counters.progress_ticks++;
}
void set_progress_bar(int)
{
    counters.progress_resets++;
}
void redraw_all(void)
{
    counters.redraws++;
}

// --- registration ----------------------------------------------------------
int ac_register_file_exporter(const char *identifier, const char *extension, const char *description,
                              ac_exporter_fn exporter)
{
    // The strings are copied, so the plug-in need not keep its own. There is one exporter slot: a
    // second registration replaces the first, while `registrations` counts both.
    copy_text(registry.exporter_identifier, sizeof registry.exporter_identifier, identifier);
    copy_text(registry.exporter_extension, sizeof registry.exporter_extension, extension);
    copy_text(registry.exporter_description, sizeof registry.exporter_description, description);
    registry.exporter = exporter;
    registry.registrations++;
    return 1;
}

int ac_add_command(const char *name, ac_command_fn command)
{
    copy_text(registry.command_name, sizeof registry.command_name, name);
    registry.command = command;
    // The same counter serves exporter, command and menu item, so one of each brings it to 3.
    registry.registrations++;
    return 1;
}

int ac_add_surface_menu_item(const char *label, const char *command_line, const char *help)
{
    copy_text(registry.menu_label, sizeof registry.menu_label, label);
    copy_text(registry.menu_command_line, sizeof registry.menu_command_line, command_line);
    copy_text(registry.menu_help, sizeof registry.menu_help, help);
    registry.registrations++;
    return 1;
}

}  // extern "C"
