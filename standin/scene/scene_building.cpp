// Building a scene through the stand-in's interface (standin.h), for
// programs that make a model rather than read one.
#include "standin/scene/scene.h"
#include "standin/standin.h"

ac_object *host_new_object(int type)
{
    return scene_new_object(type);
}

void host_add_child(ac_object *parent, ac_object *child)
{
    scene_add_child(parent, child);
}

void host_object_set_name(ac_object *object, std::string_view name)
{
    object->has_name = true;
    object->name = name;
}

ac_vertex *host_add_vertex(ac_object *object, float x, float y, float z)
{
    ac_vertex *vertex = scene_new_vertex(x, y, z);
    scene_append_vertex(object, vertex);
    return vertex;
}

void host_add_surface(ac_object *object, ac_surface *surface)
{
    scene_append_surface(object, surface);
}

void host_delete_surface(ac_surface *surface)
{
    scene_delete_surface(surface);
}
