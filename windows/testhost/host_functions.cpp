// The host interface the plug-in imports: every function of host/ac_host.h
// but the list functions (host_lists.cpp) and add_undoable (host_undo.cpp).
#include "host_scene.h"

host_registry registry;
host_counters counters;
ac_list *selection;

static void copy_text(char *to, size_t size, const char *from)
{
    snprintf(to, size, "%s", from ? from : "(null)");
}

// Whether the corners of `surface` run from `a` straight to `b`, either way.
static int surface_has_edge(ac_surface *surface, ac_vertex *a, ac_vertex *b)
{
    int count = list_count(surface->vertices);
    for (int i = 0; i < count; ++i) {
        ac_vertex *p = ((ac_svertex *)list_get_item(surface->vertices, i))->vertex;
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
ac_object *object_of_surface(ac_surface *surface)
{
    return host_of(surface)->owner;
}

// --- surfaces --------------------------------------------------------------
ac_svertex *surface_get_svertex_at(ac_surface *surface, int index)
{
    return (ac_svertex *)list_get_item(surface->vertices, index);
}

ac_svertex *surface_get_svertex(ac_surface *surface, ac_vertex *vertex)
{
    for (ac_list *node = surface->vertices; node; node = node->next)
        if (((ac_svertex *)node->item)->vertex == vertex)
            return (ac_svertex *)node->item;
    return nullptr;
}

// A fan from the first corner: enough for the convex surfaces of the test
// scene.
ac_list *surface_get_triangulations(ac_surface *surface)
{
    int count = list_count(surface->vertices);
    if (count < 3)
        return nullptr;
    ac_list *triangles = nullptr;
    ac_svertex *first = surface_get_svertex_at(surface, 0);
    for (int i = 1; i + 1 < count; ++i) {
        ac_surface *triangle = new_surface();
        ac_svertex *corners[3] = {first, surface_get_svertex_at(surface, i),
                                  surface_get_svertex_at(surface, i + 1)};
        for (int k = 0; k < 3; ++k)
            surface_add_vertex(triangle, corners[k]->vertex, corners[k]->u, corners[k]->v);
        surface_copy_properties(surface, triangle);
        host_of(triangle)->owner = host_of(surface)->owner;
        list_add_item(&triangles, triangle);
    }
    return triangles;
}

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
    surface->removed_index = -1;
    return &surface->pub;
}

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
    list_prepend(&surface->vertices, new_corner(vertex, u, v));
    surface->num_vertices++;
}

void surface_add_vertex(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    list_add_item(&surface->vertices, new_corner(vertex, u, v));
    surface->num_vertices++;
}

void surface_set_col(ac_surface *surface, int col)
{
    surface->col = (uint16_t)col;
}

void surface_set_shading(ac_surface *surface, int smooth)
{
    if (smooth)
        host_of(surface)->flags |= SURFACE_SMOOTH;
    else
        host_of(surface)->flags &= ~(unsigned)SURFACE_SMOOTH;
}

void surface_copy_properties(ac_surface *from, ac_surface *to)
{
    to->col = from->col;
    host_of(to)->flags = host_of(from)->flags;
}

ac_vertex *object_find_vertex_point(ac_object *object, float x, float y, float z)
{
    for (ac_list *node = object->vertices; node; node = node->next) {
        ac_vertex *vertex = (ac_vertex *)node->item;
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
    copy->pub = *vertex;
    return &copy->pub;
}

void object_add_vertex_head(ac_object *object, ac_vertex *vertex)
{
    host_of(vertex)->owner = object;
    list_prepend(&object->vertices, vertex);
}

void object_add_surface_head(ac_object *object, ac_surface *surface)
{
    host_of(surface)->owner = object;
    list_prepend(&object->surfaces, surface);
}

void object_remove_surface(ac_object *object, ac_surface *surface)
{
    host_of(surface)->removed_index = list_remove_item(&object->surfaces, surface);
    list_remove_item(&selection, surface);
}

// Newell's method, normalised; zero for a degenerate surface.  32-bit floats
// throughout, in a fixed order, so both builds of the host agree.
void object_calc_normals_force(ac_object *object)
{
    for (ac_list *node = object->surfaces; node; node = node->next) {
        ac_surface *surface = (ac_surface *)node->item;
        float nx = 0, ny = 0, nz = 0;
        int count = list_count(surface->vertices);
        for (int i = 0; i < count; ++i) {
            ac_vertex *p = surface_get_svertex_at(surface, i)->vertex;
            ac_vertex *q = surface_get_svertex_at(surface, (i + 1) % count)->vertex;
            nx += (p->y - q->y) * (p->z + q->z);
            ny += (p->z - q->z) * (p->x + q->x);
            nz += (p->x - q->x) * (p->y + q->y);
        }
        float length = __builtin_sqrtf(nx * nx + ny * ny + nz * nz);
        if (length > 0) {
            surface->normal.x = nx / length;
            surface->normal.y = ny / length;
            surface->normal.z = nz / length;
        } else {
            surface->normal.x = surface->normal.y = surface->normal.z = 0;
        }
    }
}

// --- selection -------------------------------------------------------------
ac_list *find_selected_whole_surfaces(void)
{
    return list_copy(selection);
}

ac_list *surfaces_of_vertex(ac_vertex *vertex)
{
    ac_list *result = nullptr;
    ac_object *object = host_of(vertex)->owner;
    if (!object)
        return nullptr;
    for (ac_list *node = object->surfaces; node; node = node->next)
        if (surface_get_svertex((ac_surface *)node->item, vertex))
            list_add_item(&result, node->item);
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
    for (; surfaces; surfaces = surfaces->next)
        if (list_index_of(selection, surfaces->item) < 0)
            list_add_item(&selection, surfaces->item);
}

// --- file names ------------------------------------------------------------
// Both '/' and '\\' separate; the directory part is everything before the
// last separator, the file part everything after it.
static const char *last_separator(const char *name)
{
    const char *last = nullptr;
    for (const char *at = name; *at; ++at)
        if (*at == '/' || *at == '\\')
            last = at;
    return last;
}

void ac_filename_get_path(const char *name, char *path)
{
    const char *separator = last_separator(name);
    size_t length = separator ? (size_t)(separator - name) : 0;
    if (length >= AC_FILENAME_PART_MAX)
        length = AC_FILENAME_PART_MAX - 1;
    memcpy(path, name, length);
    path[length] = '\0';
}

void ac_filename_get_file(const char *name, char *file)
{
    const char *separator = last_separator(name);
    copy_text(file, AC_FILENAME_PART_MAX, separator ? separator + 1 : name);
}

// Joins with the kind of separator the path already uses, '/' by default.
void ac_filename_concat_path_file(const char *path, const char *file, char *result)
{
    const char *separator = last_separator(path);
    char kind = separator ? *separator : '/';
    size_t length = strlen(path);
    if (length == 0) {
        strcpy(result, file);
    } else if (path[length - 1] == '/' || path[length - 1] == '\\') {
        strcpy(result, path);
        strcpy(result + length, file);
    } else {
        strcpy(result, path);
        result[length] = kind;
        strcpy(result + length + 1, file);
    }
}

// --- messages, progress ----------------------------------------------------
void display_message(const char *text)
{
    counters.messages++;
    copy_text(counters.last_message, sizeof counters.last_message, text);
    printf("  message: %s\n", counters.last_message);
}

void message_dialog(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(counters.last_dialog, sizeof counters.last_dialog, format, args);
    va_end(args);
    counters.dialogs++;
    size_t used = strlen(counters.dialog_log);
    snprintf(counters.dialog_log + used, sizeof counters.dialog_log - used, "%s\n", counters.last_dialog);
    printf("  dialog: %s\n", counters.last_dialog);
}

void set_progress_bar_tick(int, int)
{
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
