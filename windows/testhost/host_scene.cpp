// Building and tearing down the test host's scene.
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
    if (name) {
        object->name = (char *)must_calloc(strlen(name) + 1);
        strcpy(object->name, name);
    }
    return object;
}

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

ac_surface *scene_add_surface(ac_object *object, int count, ac_vertex *const *vertices, const float *uv)
{
    ac_surface *surface = new_surface();
    for (int i = 0; i < count; ++i)
        surface_add_vertex(surface, vertices[i], uv[2 * i], uv[2 * i + 1]);
    host_of(surface)->owner = object;
    list_add_item(&object->surfaces, surface);
    return surface;
}

void scene_free_surface(ac_surface *surface)
{
    for (ac_list *node = surface->vertices; node; node = node->next)
        free(node->item);
    list_free(&surface->vertices);
    free(host_of(surface));
}

void scene_free_vertex(ac_vertex *vertex)
{
    free(host_of(vertex));
}

void scene_delete_object(ac_object *object)
{
    for (ac_list *node = object->children; node; node = node->next)
        scene_delete_object((ac_object *)node->item);
    for (ac_list *node = object->surfaces; node; node = node->next)
        scene_free_surface((ac_surface *)node->item);
    for (ac_list *node = object->vertices; node; node = node->next)
        scene_free_vertex((ac_vertex *)node->item);
    list_free(&object->children);
    list_free(&object->surfaces);
    list_free(&object->vertices);
    free(object->name);
    free(object);
}

ac_surface *scene_surface_at(ac_object *object, int index)
{
    return (ac_surface *)list_get_item(object->surfaces, index);
}
