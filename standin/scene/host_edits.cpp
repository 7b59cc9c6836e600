// The editing functions of the host interface.  Each goes through scene.cpp,
// which keeps the object's chains and indexes in step and drops its
// subdivided form.
#include "standin/scene/scene.h"

#include <cmath>

extern "C" {

ac_surface *new_surface(void)
{
    host_surface *s = new host_surface;
    s->pub.vertices = nullptr;
    s->pub.num_vertices = 0;
    s->pub.col = 0;
    s->pub.normal = ac_point3{0, 0, 0};
    return &s->pub;
}

void surface_add_vertex_head(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    if (surface && surface->num_vertices < UINT16_MAX)
        scene_prepend_corner(surface, vertex, u, v);
}

void surface_add_vertex(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    if (surface && surface->num_vertices < UINT16_MAX)
        scene_append_corner(surface, vertex, u, v);
}

void surface_set_col(ac_surface *surface, int col)
{
    if (!surface)
        return;
    surface->col = static_cast<uint16_t>(col);
    scene_object_changed(host_of(surface)->owner);
}

void surface_set_shading(ac_surface *surface, int smooth)
{
    if (!surface)
        return;
    unsigned &flags = host_of(surface)->flags;
    flags = smooth == 1 ? (flags | SURFACE_SMOOTH) : (flags & ~SURFACE_SMOOTH);
    scene_object_changed(host_of(surface)->owner);
}

void surface_copy_properties(ac_surface *from, ac_surface *to)
{
    if (!from || !to)
        return;
    to->col = from->col;
    host_of(to)->flags = host_of(from)->flags;  // type, smooth and two-sided
    scene_object_changed(host_of(to)->owner);
}

ac_vertex *object_find_vertex_point(ac_object *object, float x, float y, float z)
{
    if (!object || std::isnan(x) || std::isnan(y) || std::isnan(z))
        return nullptr;
    // Of several vertices at the point, the one first in the chain, as a
    // walk along the vertex list would find.
    ac_vertex *found = nullptr;
    scene_vertices_by_position(object).for_each(key_of(x, y, z), [&](ac_vertex *v) {
        // An entry goes stale when the plug-in moves a vertex after adding
        // it, another position may share the key's hash, and a vertex set
        // aside by an undo keeps its entry while it has no owner.
        if (v->x == x && v->y == y && v->z == z && host_of(v)->owner == object
            && (!found || host_of(v)->rank < host_of(found)->rank))
            found = v;
        return false;
    });
    return found;
}

ac_vertex *vertex_clone(ac_vertex *vertex)
{
    if (!vertex)
        return nullptr;
    return scene_new_vertex(vertex->x, vertex->y, vertex->z);
}

void object_add_vertex_head(ac_object *object, ac_vertex *vertex)
{
    if (object && vertex && !host_of(vertex)->owner)
        scene_prepend_vertex(object, vertex);
}

void object_add_surface_head(ac_object *object, ac_surface *surface)
{
    if (object && surface && !host_of(surface)->owner)
        scene_prepend_surface(object, surface);
}

void object_remove_surface(ac_object *object, ac_surface *surface)
{
    if (object && surface && host_of(surface)->owner == object)
        scene_remove_surface(object, surface);
}

void object_calc_normals_force(ac_object *object)
{
    if (!object)
        return;
    // Every normal follows from its corners once the due ones are worked
    // out: the others' corners have not changed since theirs was.  So a
    // command that recalculates after each run (the extrude does) pays for
    // what the run changed, not for the whole object.
    scene_calc_due_normals(object);
    scene_object_changed(object);
}

}  // extern "C"
