// The mesh objects of a tree and what programs read and set in one.
#include "standin/scene/scene.h"
#include "standin/standin.h"

std::vector<ac_object *> host_mesh_objects(ac_object *root)
{
    std::vector<ac_object *> meshes;
    // Depth first without recursion: each object's children go on the
    // stack last first, so they come off in list order.
    std::vector<ac_object *> pending, children;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        ac_object *object = pending.back();
        pending.pop_back();
        if (object->type == AC_OBJECT_MESH)
            meshes.push_back(object);
        children.clear();
        for (ac_list *n = object->children; n; n = n->next)
            children.push_back(static_cast<ac_object *>(n->item));
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return meshes;
}

const std::string *host_object_name(ac_object *object)
{
    return object && object->has_name ? &object->name : nullptr;
}

int host_object_surface_count(ac_object *object)
{
    return object ? object->num_surfaces : 0;
}

bool host_surface_is_line(ac_surface *surface)
{
    return surface && (host_of(surface)->flags & SURFACE_TYPE_MASK) != 0;
}

bool host_surface_is_smooth(ac_surface *surface)
{
    return surface && (host_of(surface)->flags & SURFACE_SMOOTH) != 0;
}

ac_object *host_vertex_object(ac_vertex *vertex)
{
    return vertex ? host_of(vertex)->owner : nullptr;
}

void host_object_set_subdivision(ac_object *object, int levels)
{
    object->subdiv = levels;
    scene_object_changed(object);
}
