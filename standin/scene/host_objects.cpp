// The object and surface queries of the host interface.
#include "standin/scene/lists.h"
#include "standin/scene/scene.h"

extern "C" {

// Answers queries about objects and surfaces, giving -1, 0 or null when handed a null record.
// Object queries return stored fields, while the corner lookups walk the surface's chain. Fetching
// a vertex or surface list also registers that chain, so a following list_count can use the
// object's own length.
int ac_object_get_type(ac_object *object)
{
    return object ? object->type : -1;
}

const char *ac_object_get_name(ac_object *object)
{
    // The flag tells an empty name from no name; the pointer stays owned by the object's string.
    return object && object->has_name ? object->name.c_str() : nullptr;
}

int ac_object_get_num_vertices(ac_object *object)
{
    return object ? object->num_vertices : 0;
}
int ac_object_get_num_children(ac_object *object)
{
    return object ? object->num_children : 0;
}
ac_list *ac_object_get_childrenlist(ac_object *object)
{
    return object ? object->children : nullptr;
}
// The chains are counted by the object's own lengths (lists.h): an
// exporter counts the surfaces before it walks them.
ac_list *ac_object_get_vertexlist(ac_object *object)
{
    if (!object)
        return nullptr;
    // Passes addresses rather than values, so later edits to head and length are seen; list_count
    // consults them only for chains of eight nodes or more.
    list_note_counted_chain(&object->vertices, &object->num_vertices);
    return object->vertices;
}
ac_list *ac_object_get_surfacelist(ac_object *object)
{
    if (!object)
        return nullptr;
    list_note_counted_chain(&object->surfaces, &object->num_surfaces);
    return object->surfaces;
}

ac_object *object_of_surface(ac_surface *surface)
{
    return surface ? host_of(surface)->owner : nullptr;
}

ac_svertex *surface_get_svertex_at(ac_surface *surface, int index)
{
    if (!surface || index < 0)
        return nullptr;
    // Index 2 follows two links from the head; running off the end gives null.
    ac_list *n = surface->vertices;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n ? static_cast<ac_svertex *>(n->item) : nullptr;
}

ac_svertex *surface_get_svertex(ac_surface *surface, ac_vertex *vertex)
{
    if (!surface)
        return nullptr;
    for (ac_list *n = surface->vertices; n; n = n->next) {
        ac_svertex *corner = static_cast<ac_svertex *>(n->item);
        // Matches by pointer, not position, and the first matching corner wins.
        if (corner->vertex == vertex)
            return corner;
    }
    return nullptr;
}

}  // extern "C"
