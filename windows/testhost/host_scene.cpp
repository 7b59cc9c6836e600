// Building and tearing down the test host's scene, and the changes to an
// object's lists that keep each vertex's users in step.
#include "host_scene.h"

static void *must_calloc(size_t size)
{
    void *block = calloc(1, size);
    if (!block)
        abort();
    return block;
}

ac_object *scene_new_object(int type, const char *name)
{
    ac_object *object = (ac_object *)must_calloc(sizeof *object);
    object->type = type;
    // The record starts zeroed, so only the texture repeat needs a value other than zero.
    object->texrep[0] = object->texrep[1] = 1;
    if (name) {
        object->name = (char *)must_calloc(strlen(name) + 1);
        strcpy(object->name, name);
    }
    return object;
}

// Links both directions but does not take `child` out of an earlier parent's list.
void scene_add_child(ac_object *parent, ac_object *child)
{
    child->parent = parent;
    list_add_item(&parent->children, child);
}

ac_vertex *scene_add_vertex(ac_object *object, float x, float y, float z)
{
    host_vertex *vertex = (host_vertex *)must_calloc(sizeof *vertex);
    vertex->pub.x = x;
    vertex->pub.y = y;
    vertex->pub.z = z;
    vertex->owner = object;
    list_add_item(&object->vertices, &vertex->pub);
    return &vertex->pub;
}

// --- users -------------------------------------------------------------------
static void add_user(ac_vertex *vertex, ac_surface *surface)
{
    host_vertex *v = host_of(vertex);
    if (v->user_count == v->user_room) {
        // The room grows 4, 8, 16 and so on.
        int room = v->user_room ? 2 * v->user_room : 4;
        ac_surface **users = (ac_surface **)malloc((size_t)room * sizeof *users);
        if (!users)
            abort();
        // On the first growth `users` is still null, and memcpy must not be given a null pointer.
        if (v->user_count)
            memcpy(users, v->users, (size_t)v->user_count * sizeof *users);
        free(v->users);
        v->users = users;
        v->user_room = room;
    }
    v->users[v->user_count++] = surface;
}

// While a surface is noted its own entries are the last of each vertex's
// users, so a vertex it uses twice is noted once.
void scene_note_surface_uses(ac_surface *surface)
{
    for (ac_list *node = surface->vertices; node; node = node->next) {
        host_vertex *v = host_of(((ac_svertex *)node->item)->vertex);
        // Looking at the last user is enough here: with corners A, B, A, the second A already ends
        // with this surface. It holds only if the surface was not noted earlier and followed by
        // others.
        if (v->user_count == 0 || v->users[v->user_count - 1] != surface)
            add_user(&v->pub, surface);
    }
}

static void forget_uses(ac_surface *surface)
{
    for (ac_list *node = surface->vertices; node; node = node->next) {
        host_vertex *v = host_of(((ac_svertex *)node->item)->vertex);
        for (int i = 0; i < v->user_count; ++i)
            if (v->users[i] == surface) {
                // Closes the gap and keeps the order of the rest; the ranges overlap, hence
                // memmove. With four users and i = 1, the last two move down.
                memmove(v->users + i, v->users + i + 1, (size_t)(v->user_count - i - 1) * sizeof *v->users);
                v->user_count--;
                // A surface stands once in a vertex's users, so a second corner on the same vertex
                // finds nothing left to remove.
                break;
            }
    }
}

// A surface outside any object is skipped, because inserting it later notes all of its corners
// together. The other corners are searched, not just the vertex's last user, since other surfaces
// may have come to use the vertex after this one.
void scene_note_new_corner(ac_surface *surface, ac_svertex *added)
{
    if (!host_of(surface)->owner)
        return;
    for (ac_list *node = surface->vertices; node; node = node->next)
        if (node->item != added && ((ac_svertex *)node->item)->vertex == added->vertex)
            return;
    add_user(added->vertex, surface);
}

// --- surfaces in objects -------------------------------------------------------
void scene_insert_surface_after(ac_object *object, ac_surface *surface, ac_surface *before)
{
    // A `before` at index 2 gives 3. One that is not in the list gives -1 + 1 = 0, so the surface
    // goes to the head, as with null.
    int index = before ? list_index_of(object->surfaces, before) + 1 : 0;
    list_insert_at(&object->surfaces, index, surface);
    host_of(surface)->owner = object;
    scene_note_surface_uses(surface);
}

// Does nothing unless the surface stands in this very object, so a repeated call is harmless. The
// record stays allocated, and whoever took it out must keep or free it.
void scene_take_out_surface(ac_object *object, ac_surface *surface)
{
    if (!object || host_of(surface)->owner != object)
        return;
    host_of(surface)->removed_index = list_remove_item(&object->surfaces, surface);
    forget_uses(surface);
    host_of(surface)->owner = nullptr;
}

// Null can mean that the surface is first, that it is not in the list, or that there is no object.
ac_surface *scene_surface_before(ac_object *object, ac_surface *surface)
{
    ac_list *previous = nullptr;
    for (ac_list *node = object ? object->surfaces : nullptr; node; node = node->next) {
        if (node->item == surface)
            return previous ? (ac_surface *)previous->item : nullptr;
        previous = node;
    }
    return nullptr;
}

// The vertex keeps its memory and its list of users; only its place in the object is given up.
void scene_take_out_vertex(ac_object *object, ac_vertex *vertex)
{
    if (!object || host_of(vertex)->owner != object)
        return;
    list_remove_item(&object->vertices, vertex);
    host_of(vertex)->owner = nullptr;
}

ac_surface *scene_add_surface(ac_object *object, int count, ac_vertex *const *vertices, const float *uv)
{
    ac_surface *surface = new_surface();
    // `uv` holds two floats for each vertex, so vertex 2 reads uv[4] and uv[5].
    for (int i = 0; i < count; ++i)
        surface_add_vertex(surface, vertices[i], uv[2 * i], uv[2 * i + 1]);
    // The insertion needs the surface to follow, so the last one is looked up; in an empty object
    // it stays null, which means the head.
    ac_list *last = object->surfaces;
    while (last && last->next)
        last = last->next;
    scene_insert_surface_after(object, surface, last ? (ac_surface *)last->item : nullptr);
    return surface;
}

void scene_calc_surface_normal(ac_surface *surface)
{
    // Newell's method (Sutherland, Sproull and Schumacker 1974): the sum
    // over the edges of the cross products' components, in double.
    double nx = 0, ny = 0, nz = 0;
    for (ac_list *n = surface->vertices; n; n = n->next) {
        const ac_vertex *a = ((ac_svertex *)n->item)->vertex;
        // The last corner pairs with the first, closing the outline. For the square (0,0), (1,0),
        // (1,1), (0,1) at z = 0, only the third edge adds to nz, (1 - 0) * (1 + 1) = 2, and the
        // normal becomes (0, 0, 1).
        const ac_list *m = n->next ? n->next : surface->vertices;
        const ac_vertex *b = ((ac_svertex *)m->item)->vertex;
        nx += ((double)a->y - b->y) * ((double)a->z + b->z);
        ny += ((double)a->z - b->z) * ((double)a->x + b->x);
        nz += ((double)a->x - b->x) * ((double)a->y + b->y);
    }
    const double length = sqrt(nx * nx + ny * ny + nz * nz);
    // The first test catches zero and NaN, the second infinity, since infinity minus itself is
    // NaN.
    if (!(length > 0) || !(length - length == 0)) {
        surface->normal.x = surface->normal.y = surface->normal.z = 0;
        return;
    }
    surface->normal.x = (float)(nx / length);
    surface->normal.y = (float)(ny / length);
    surface->normal.z = (float)(nz / length);
}

// --- freeing -------------------------------------------------------------------
void scene_free_surface(ac_surface *surface)
{
    // Frees the corners but not the vertices they point to, which other surfaces may share.
    // Neither the vertices' users nor the object's list is updated, so a surface whose object
    // lives on must be taken out first.
    for (ac_list *node = surface->vertices; node; node = node->next)
        free(node->item);
    list_free(&surface->vertices);
    free(host_of(surface));
}

void scene_free_vertex(ac_vertex *vertex)
{
    free(host_of(vertex)->users);
    free(host_of(vertex));
}

// Frees the whole subtree, children first. The parent's list of children is not touched, so the
// caller must unlink the object if its parent lives on.
void scene_delete_object(ac_object *object)
{
    for (ac_list *node = object->children; node; node = node->next)
        scene_delete_object((ac_object *)node->item);
    for (ac_list *node = object->surfaces; node; node = node->next) {
        // The selection holds bare pointers, so the surface leaves it before its memory goes.
        list_remove_item(&selection, node->item);
        scene_free_surface((ac_surface *)node->item);
    }
    for (ac_list *node = object->vertices; node; node = node->next)
        scene_free_vertex((ac_vertex *)node->item);
    // The nodes go only now because the loops above still walked them.
    list_free(&object->children);
    list_free(&object->surfaces);
    list_free(&object->vertices);
    for (int i = 0; i < object->material_count; ++i)
        free(object->materials[i].name);
    free(object->materials);
    free(object->name);
    free(object->data);
    free(object->texture);
    free(object->url);
    free(object);
}

ac_surface *scene_surface_at(ac_object *object, int index)
{
    return (ac_surface *)list_get_item(object->surfaces, index);
}
