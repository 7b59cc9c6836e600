// The extrusion that the undo entry performs.
//
// The selected surfaces move as one block along the normalised sum of their
// normals, by half the square root of their total area.  Every new corner
// takes the texture coordinate halfway between its source corner's and the
// texture centroid of its source surface, so all that is new stays inside
// the texture region of the surfaces it replaces and the sculpt map drawn
// from the texture layout keeps its shape.
//
// The sums are 32-bit floats in list order, as the host stores positions:
// a different precision or order would move the new vertices by an ulp and
// so change the saved model and the exported map.

#include "undoable_sculpty_extrude.h"

#include "surface_area.h"

#include <math.h>

namespace {

struct offset {
    float x, y, z;
};

// The vertex of `object` standing at `source` moved by `d`: an existing
// vertex there when the object has one (so walls and caps of one run, and
// any vertex already in place, share it), else a new copy put at the head
// of the object and recorded as added.
ac_vertex *offset_vertex(ac_object *object, ac_vertex *source, const offset &d, ac_list **added_vertices)
{
    float x = source->x + d.x, y = source->y + d.y, z = source->z + d.z;
    ac_vertex *found = object_find_vertex_point(object, x, y, z);
    if (found)
        return found;
    ac_vertex *copy = vertex_clone(source);
    // The same float additions as above, so the copy stands exactly at the
    // point a later search asks for.
    copy->x += d.x;
    copy->y += d.y;
    copy->z += d.z;
    object_add_vertex_head(object, copy);
    list_add_item(added_vertices, copy);
    return copy;
}

struct texture_point {
    float u, v;
};

// The mean texture coordinate of the surface's corners, each sum a 32-bit
// float divided by the vertex count.
texture_point texture_centroid(ac_surface *surface)
{
    float su = 0, sv = 0;
    for (ac_list *node = surface->vertices; node; node = node->next) {
        const ac_svertex *corner = static_cast<ac_svertex *>(node->item);
        su += corner->u;
        sv += corner->v;
    }
    float count = static_cast<float>(surface->num_vertices);
    return {su / count, sv / count};
}

texture_point halfway(const ac_svertex *corner, texture_point centroid)
{
    return {corner->u + (centroid.u - corner->u) * 0.5f, corner->v + (centroid.v - corner->v) * 0.5f};
}

// A wall joining an external edge to its moved copy.  The owner is the
// first selected surface holding both of the edge's vertices; an edge with
// none gets no wall.
void add_side_wall(const ac_edge *edge, ac_list *selected, const offset &d, ac_list **added_vertices,
                   ac_list **added_surfaces)
{
    ac_list *l1 = surfaces_of_vertex(edge->v1);
    ac_list *l2 = surfaces_of_vertex(edge->v2);
    ac_list *both = list_union(l1, l2);
    list_free(&l1);
    list_free(&l2);
    ac_list *owners = list_union(both, selected);
    if (!owners) {
        list_free(&both);
        return;
    }
    ac_surface *owner = static_cast<ac_surface *>(owners->item);
    ac_object *object = object_of_surface(owner);
    texture_point centroid = texture_centroid(owner);

    ac_surface *wall = new_surface();
    list_add_item(added_surfaces, wall);
    const ac_svertex *s1 = surface_get_svertex(owner, edge->v1);
    const ac_svertex *s2 = surface_get_svertex(owner, edge->v2);
    texture_point h1 = halfway(s1, centroid), h2 = halfway(s2, centroid);
    // Each corner goes to the head, so the wall runs e1, e2, moved e2,
    // moved e1: e1 to e2 in the owner's sense.  The offset of e1 is asked
    // for first, which fixes the order of new vertices in the object.
    ac_vertex *moved1 = offset_vertex(object, edge->v1, d, added_vertices);
    surface_add_vertex_head(wall, moved1, h1.u, h1.v);
    ac_vertex *moved2 = offset_vertex(object, edge->v2, d, added_vertices);
    surface_add_vertex_head(wall, moved2, h2.u, h2.v);
    surface_add_vertex_head(wall, edge->v2, s2->u, s2->v);
    surface_add_vertex_head(wall, edge->v1, s1->u, s1->v);
    surface_set_col(wall, owner->col);
    surface_set_shading(wall, 1);
    object_add_surface_head(object, wall);

    list_free(&both);
    list_free(&owners);
}

// The moved copy of a selected surface, with its corners in its order.
void add_cap(ac_surface *source, const offset &d, ac_list **caps, ac_list **added_vertices,
             ac_list **added_surfaces)
{
    ac_object *object = object_of_surface(source);
    texture_point centroid = texture_centroid(source);
    ac_surface *cap = new_surface();
    list_add_item(caps, cap);
    list_add_item(added_surfaces, cap);
    for (ac_list *node = source->vertices; node; node = node->next) {
        const ac_svertex *corner = static_cast<ac_svertex *>(node->item);
        texture_point h = halfway(corner, centroid);
        surface_add_vertex(cap, offset_vertex(object, corner->vertex, d, added_vertices), h.u, h.v);
    }
    surface_copy_properties(source, cap);
    object_add_surface_head(object, cap);
}

}  // namespace

void UndoableSculptyExtrude::execute()
{
    ac_list *edges = ac_selection_get_edges_external();
    if (list_count(edges) < 1) {
        if (edges)
            list_free(&edges);
        display_message("Must select one or more surfaces to extrude.");
        return;
    }

    ac_list *selected = find_selected_whole_surfaces();

    float sx = 0, sy = 0, sz = 0, area = 0;
    for (ac_list *node = selected; node; node = node->next) {
        ac_surface *surface = static_cast<ac_surface *>(node->item);
        sx += surface->normal.x;
        sy += surface->normal.y;
        sz += surface->normal.z;
        area += surface_area(surface);
    }
    float length = static_cast<float>(sqrt(sx * sx + sy * sy + sz * sz));
    // Surfaces facing opposite ways (two sides of a slab) sum to nothing:
    // there is no direction to move them, and dividing by the length would
    // put every new vertex at NaN.  Refuse before the selection is recorded,
    // so the entry holds nothing that an undo could bring back.
    if (!(length > 0) || length - length != 0) {
        list_free(&selected);
        ac_edgelist_free(&edges);
        display_message("Cannot extrude: the selected surfaces face opposite ways.");
        return;
    }
    record_selection();

    offset n = {sx / length, sy / length, sz / length};
    float root = static_cast<float>(sqrt(area));
    offset d = {n.x * root * 0.5f, n.y * root * 0.5f, n.z * root * 0.5f};

    for (ac_list *node = edges; node; node = node->next)
        add_side_wall(static_cast<ac_edge *>(node->item), selected, d, &added_vertices, &added_surfaces);

    ac_list *caps = nullptr;
    for (ac_list *node = selected; node; node = node->next)
        add_cap(static_cast<ac_surface *>(node->item), d, &caps, &added_vertices, &added_surfaces);

    // Normals are recalculated once per run of same-object surfaces, right
    // after the run's first removal, when every wall and cap is in place.
    ac_object *previous = nullptr;
    for (ac_list *node = selected; node; node = node->next) {
        ac_surface *surface = static_cast<ac_surface *>(node->item);
        ac_object *object = object_of_surface(surface);
        object_remove_surface(object, surface);
        list_add_item(&removed_surfaces, surface);
        if (node == selected || object != previous)
            object_calc_normals_force(object);
        previous = object;
    }

    clear_selection();
    ac_selection_select_surfacelist(caps);

    list_free(&caps);
    list_free(&selected);
    ac_edgelist_free(&edges);
    redraw_all();
}
