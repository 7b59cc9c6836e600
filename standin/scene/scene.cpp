#include "standin/scene/scene.h"

#include "standin/scene/lists.h"
#include "standin/geometry/newell_normal.h"
#include "standin/containers/record_pool.h"
#include "standin/editing/selection.h"
#include "standin/geometry/subdivide.h"

#include <cassert>
#include <cstring>
#include <vector>

position_key key_of(float x, float y, float z)
{
    // Adding 0.0f turns -0.0 into 0.0 and leaves every other value alone.
    const float c[3] = {x + 0.0f, y + 0.0f, z + 0.0f};
    position_key k;
    std::memcpy(&k.x, &c[0], 4);
    std::memcpy(&k.y, &c[1], 4);
    std::memcpy(&k.z, &c[2], 4);
    return k;
}

host_vertex::host_vertex() : users(new host_vertex_users) {}
host_vertex::~host_vertex()
{
    delete static_cast<host_vertex_users *>(users);
}
void *host_vertex::operator new(size_t)
{
    return pool_of<host_vertex>().allocate();
}
void host_vertex::operator delete(void *record)
{
    pool_of<host_vertex>().release(record);
}
void *host_vertex_users::operator new(size_t)
{
    return pool_of<host_vertex_users>().allocate();
}
void host_vertex_users::operator delete(void *record)
{
    pool_of<host_vertex_users>().release(record);
}
void *host_surface::operator new(size_t)
{
    return pool_of<host_surface>().allocate();
}
void host_surface::operator delete(void *record)
{
    pool_of<host_surface>().release(record);
}
void *host_corner::operator new(size_t)
{
    return pool_of<host_corner>().allocate();
}
void host_corner::operator delete(void *record)
{
    pool_of<host_corner>().release(record);
}

namespace {

// The record's own chain node, cleared for linking.
template <typename T>
ac_list *own_node(T *item)
{
    ac_list *node = &host_of(item)->link;
    node->item = item;
    node->next = nullptr;
    return node;
}

ac_list *new_corner(ac_vertex *vertex, float u, float v)
{
    host_corner *c = new host_corner{{nullptr, nullptr}, {vertex, u, v}};
    c->node.item = &c->corner;
    return &c->node;
}

void index_vertex_position(ac_object *object, ac_vertex *v)
{
    if (!object->positions_indexed)
        return;
    object->vertex_at.insert(key_of(v->x, v->y, v->z), v);
}

void unindex_vertex_position(ac_object *object, ac_vertex *v)
{
    // The vertex may have been moved since it was indexed (the plug-in
    // writes positions directly), so look under its key first and fall
    // back to a full search only for a moved vertex.
    if (!object->positions_indexed)
        return;
    const auto is_v = [v](ac_vertex *e) { return e == v; };
    if (!object->vertex_at.erase(key_of(v->x, v->y, v->z), is_v))
        object->vertex_at.erase_anywhere(is_v);
}

// Records that `s` uses `v`, once.  While a surface is being indexed its
// own entries are the last of each vertex's users, so the check looks at
// the last entry only: a vertex used by a great many surfaces costs no more.
void note_use(ac_object *, ac_vertex *v, ac_surface *s)
{
    surface_users &users = *host_of(v)->users;
    if (users.empty() || users.back() != s)
        users.push_back(s);
}

void index_surface_uses(ac_object *object, ac_surface *s)
{
    for (ac_list *n = s->vertices; n; n = n->next)
        note_use(object, static_cast<ac_svertex *>(n->item)->vertex, s);
}

// A corner added to a surface already in an object: the surface uses the
// vertex already if another of its corners stands on it.
void note_new_corner(ac_object *, ac_surface *s, ac_list *added)
{
    ac_vertex *v = static_cast<ac_svertex *>(added->item)->vertex;
    for (ac_list *n = s->vertices; n; n = n->next)
        if (n != added && static_cast<ac_svertex *>(n->item)->vertex == v)
            return;
    host_of(v)->users->push_back(s);
}

void unindex_surface_uses(ac_object *, ac_surface *s)
{
    for (ac_list *n = s->vertices; n; n = n->next) {
        surface_users &users = *host_of(static_cast<ac_svertex *>(n->item)->vertex)->users;
        for (size_t i = 0; i < users.size(); ++i)
            if (users[i] == s) {
                users.erase_at(i);
                break;
            }
    }
}

// Links `node` in after `before` (null: at the head) of a chain whose
// records (vertices or surfaces) keep their own node and predecessor.
template <typename T>
void link_after(ac_list *&head, ac_list *&tail, ac_list *node, ac_list *before)
{
    ac_list *next = before ? before->next : head;
    node->next = next;
    if (before)
        before->next = node;
    else
        head = node;
    if (next)
        host_of(static_cast<T *>(next->item))->before = node;
    else
        tail = node;
    host_of(static_cast<T *>(node->item))->before = before;
}

template <typename T>
void unlink(ac_list *&head, ac_list *&tail, ac_list *node)
{
    auto *record = host_of(static_cast<T *>(node->item));
    assert(&record->link == node);
    ac_list *before = record->before;
    if (before)
        before->next = node->next;
    else
        head = node->next;
    if (node->next)
        host_of(static_cast<T *>(node->next->item))->before = before;
    else
        tail = before;
    record->before = nullptr;
}

void mark_normal_due(ac_object *object, ac_surface *surface)
{
    host_surface *hs = host_of(surface);
    if (hs->normal_due_at)
        return;
    object->normals_due.push_back(surface);
    hs->normal_due_at = static_cast<uint32_t>(object->normals_due.size());
}

void squeeze_normals_due(ac_object *object)
{
    std::vector<ac_surface *> &due = object->normals_due;
    size_t kept = 0;
    for (ac_surface *s : due)
        if (s) {
            due[kept++] = s;
            host_of(s)->normal_due_at = static_cast<uint32_t>(kept);
        }
    due.resize(kept);
    object->normals_due_holes = 0;
}

// The surface's normal is worked out, or the surface leaves its owner.
void clear_normal_due(ac_object *object, ac_surface *surface)
{
    host_surface *hs = host_of(surface);
    if (!hs->normal_due_at || !object)
        return;
    object->normals_due[hs->normal_due_at - 1] = nullptr;
    hs->normal_due_at = 0;
    if (++object->normals_due_holes > 16 && 2 * object->normals_due_holes > object->normals_due.size())
        squeeze_normals_due(object);
}

void attach_surface(ac_object *object, ac_surface *surface, ac_list *before)
{
    host_surface *hs = host_of(surface);
    assert(!hs->owner);
    ac_list *node = own_node(surface);
    link_after<ac_surface>(object->surfaces, object->last_surface, node, before);
    hs->owner = object;
    ++object->num_surfaces;
    index_surface_uses(object, surface);
    mark_normal_due(object, surface);
    scene_object_changed(object);
}

// Ranks 1, 2, ... in chain order, leaving room at both ends: for an
// object whose ranks have run to the end of their range after some two
// billion insertions.
void renumber_vertices(ac_object *object)
{
    int32_t rank = 0;
    for (ac_list *n = object->vertices; n; n = n->next)
        host_of(static_cast<ac_vertex *>(n->item))->rank = ++rank;
    object->lowest_rank = 0;
    object->highest_rank = rank;
}

// A vertex set aside leaves its object's position index: for a vertex
// deleted, or put in another object.
void unfile_aside(host_vertex *hv)
{
    ac_object *object = hv->filed_in;
    if (!object)
        return;
    hv->filed_in = nullptr;
    --object->vertices_aside;
    unindex_vertex_position(object, &hv->pub);
}

void attach_vertex(ac_object *object, ac_vertex *vertex, bool at_head)
{
    if (at_head ? object->lowest_rank == INT32_MIN : object->highest_rank == INT32_MAX)
        renumber_vertices(object);
    host_vertex *hv = host_of(vertex);
    assert(!hv->owner);
    // Back in the object whose index kept its entry, it is filed already
    // (nothing moves a vertex while it is aside: only the undone entry
    // that holds it reaches it).
    const bool filed = hv->filed_in == object;
    if (filed) {
        hv->filed_in = nullptr;
        --object->vertices_aside;
    } else {
        unfile_aside(hv);
    }
    ac_list *node = own_node(vertex);
    link_after<ac_vertex>(object->vertices, object->last_vertex, node,
                          at_head ? nullptr : object->last_vertex);
    hv->owner = object;
    hv->rank = at_head ? --object->lowest_rank : ++object->highest_rank;
    ++object->num_vertices;
    if (!filed)
        index_vertex_position(object, vertex);
    scene_object_changed(object);
}

void delete_corners(ac_surface *surface)
{
    ac_list *n = surface->vertices;
    while (n) {
        ac_list *next = n->next;
        delete reinterpret_cast<host_corner *>(n);
        n = next;
    }
    surface->vertices = nullptr;
    host_of(surface)->last_corner = nullptr;
    surface->num_vertices = 0;
}

}  // namespace

ac_object *scene_new_object(int type)
{
    ac_object *object = new ac_object;
    object->type = type;
    return object;
}

void scene_delete_object(ac_object *object)
{
    if (!object)
        return;
    assert(!object->vertices_aside && "the history holding vertices aside goes before their object");
    // One level of recursion per level of nesting; a model file may nest
    // at most a thousand levels, which the stack takes easily.
    list_cache_forget(object->children);
    for (ac_list *n = object->children; n;) {
        ac_list *next = n->next;
        scene_delete_object(static_cast<ac_object *>(n->item));
        list_delete_node(n);
        n = next;
    }
    for (ac_list *n = object->surfaces; n;) {
        ac_list *next = n->next;
        ac_surface *s = static_cast<ac_surface *>(n->item);
        selection_remove(s);
        host_of(s)->owner = nullptr;
        delete_corners(s);
        delete host_of(s);  // and with it the chain node n
        n = next;
    }
    for (ac_list *n = object->vertices; n;) {
        ac_list *next = n->next;
        delete host_of(static_cast<ac_vertex *>(n->item));  // and n
        n = next;
    }
    scene_delete_object(object->subdivision);
    subdivision_forget(object);
    list_forget_counted_chain(&object->vertices);
    list_forget_counted_chain(&object->surfaces);
    delete object;
}

void scene_add_child(ac_object *parent, ac_object *child)
{
    assert(!child->parent);
    // Through the list cache, unlike the other chains: the plug-in walks the
    // tree by index (list_get_item), and the cache's cursor makes each step
    // constant time instead of a walk from the head.  Children are only
    // ever appended, and the cache entry goes when the object does.
    list_add_item(&parent->children, child);
    parent->last_child = parent->last_child ? parent->last_child->next : parent->children;
    ++parent->num_children;
    child->parent = parent;
}

scene_children scene_set_children_aside(ac_object *object)
{
    // The head node stays the key of the list cache's entry (lists.h), so
    // the entry is valid again once the same chain is put back.
    const scene_children taken = {object->children, object->last_child, object->num_children};
    object->children = object->last_child = nullptr;
    object->num_children = 0;
    return taken;
}

void scene_restore_children(ac_object *object, const scene_children &children)
{
    assert(!object->children && object->num_children == 0);
    object->children = children.head;
    object->last_child = children.tail;
    object->num_children = children.count;
}

ac_vertex *scene_new_vertex(float x, float y, float z)
{
    host_vertex *v = new host_vertex;
    v->pub.x = x;
    v->pub.y = y;
    v->pub.z = z;
    return &v->pub;
}

void scene_delete_vertex(ac_vertex *vertex)
{
    if (!vertex)
        return;
    if (ac_object *owner = host_of(vertex)->owner)
        scene_remove_vertex(owner, vertex);
    else
        unfile_aside(host_of(vertex));
    delete host_of(vertex);
}

void scene_delete_surface(ac_surface *surface)
{
    if (!surface)
        return;
    selection_remove(surface);  // the selection never holds a freed surface
    if (ac_object *owner = host_of(surface)->owner)
        scene_remove_surface(owner, surface);
    delete_corners(surface);
    delete host_of(surface);
}

void scene_append_vertex(ac_object *object, ac_vertex *vertex)
{
    attach_vertex(object, vertex, false);
}
void scene_prepend_vertex(ac_object *object, ac_vertex *vertex)
{
    attach_vertex(object, vertex, true);
}

void scene_append_surface(ac_object *object, ac_surface *surface)
{
    attach_surface(object, surface, object->last_surface);
}
void scene_prepend_surface(ac_object *object, ac_surface *surface)
{
    attach_surface(object, surface, nullptr);
}

void scene_insert_surface_after(ac_object *object, ac_surface *surface, ac_surface *before)
{
    ac_list *before_node = nullptr;
    if (before) {
        assert(host_of(before)->owner == object);
        before_node = &host_of(before)->link;
    }
    attach_surface(object, surface, before_node);
}

ac_surface *scene_surface_before(ac_object *object, ac_surface *surface)
{
    if (!surface || host_of(surface)->owner != object || !host_of(surface)->before)
        return nullptr;
    return static_cast<ac_surface *>(host_of(surface)->before->item);
}

void scene_remove_surface(ac_object *object, ac_surface *surface)
{
    if (!object || !surface || host_of(surface)->owner != object)
        return;
    ac_list *node = &host_of(surface)->link;
    unlink<ac_surface>(object->surfaces, object->last_surface, node);
    --object->num_surfaces;
    unindex_surface_uses(object, surface);
    clear_normal_due(object, surface);
    host_of(surface)->owner = nullptr;
    scene_object_changed(object);
}

void scene_prefetch_vertex_place(const ac_vertex *vertex)
{
    if (!vertex)
        return;
    const host_vertex *hv = reinterpret_cast<const host_vertex *>(vertex);
    ac_object *object = hv->owner ? hv->owner : hv->filed_in;
    if (object)
        object->vertex_at.prefetch(key_of(vertex->x, vertex->y, vertex->z));
}

void scene_remove_vertex(ac_object *object, ac_vertex *vertex)
{
    if (!object || !vertex || host_of(vertex)->owner != object)
        return;
    ac_list *node = &host_of(vertex)->link;
    unlink<ac_vertex>(object->vertices, object->last_vertex, node);
    --object->num_vertices;
    unindex_vertex_position(object, vertex);
    host_of(vertex)->owner = nullptr;
    scene_object_changed(object);
}

void scene_set_vertex_aside(ac_object *object, ac_vertex *vertex)
{
    if (!object || !vertex || host_of(vertex)->owner != object)
        return;
    host_vertex *hv = host_of(vertex);
    unlink<ac_vertex>(object->vertices, object->last_vertex, &hv->link);
    --object->num_vertices;
    hv->owner = nullptr;
    if (object->positions_indexed) {
        hv->filed_in = object;
        ++object->vertices_aside;
    }
    scene_object_changed(object);
}

void scene_defer_position_index(ac_object *object)
{
    // Entries of vertices aside stay until those vertices come back or go.
    if (object->vertices_aside)
        return;
    object->vertex_at = position_index();
    object->positions_indexed = false;
}

position_index &scene_vertices_by_position(ac_object *object)
{
    if (!object->positions_indexed) {
        // Sized as growth by insertion leaves a table just rebuilt, a
        // quarter full (hash_table.h).
        object->vertex_at.reserve(2 * static_cast<size_t>(object->num_vertices));
        for (ac_list *n = object->vertices; n; n = n->next) {
            ac_vertex *v = static_cast<ac_vertex *>(n->item);
            object->vertex_at.insert(key_of(v->x, v->y, v->z), v);
        }
        object->positions_indexed = true;
    }
    return object->vertex_at;
}

void scene_move_vertex(ac_object *object, ac_vertex *vertex, float x, float y, float z)
{
    const bool indexed = object && host_of(vertex)->owner == object;
    if (indexed)
        unindex_vertex_position(object, vertex);
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    if (indexed) {
        for (ac_surface *user : *host_of(vertex)->users)
            mark_normal_due(object, user);
        index_vertex_position(object, vertex);
        scene_object_changed(object);
    }
}

void scene_calc_surface_normal(ac_surface *surface)
{
    // About the scene's origin, summed in double and stored as floats.
    newell_normal sum;
    for (ac_list *n = surface->vertices; n; n = n->next) {
        const ac_list *m = n->next ? n->next : surface->vertices;
        sum.add_edge(*static_cast<ac_svertex *>(n->item)->vertex,
                     *static_cast<ac_svertex *>(m->item)->vertex);
    }
    double x, y, z;
    if (!sum.unit(&x, &y, &z))
        surface->normal = ac_point3{0, 0, 0};
    else
        surface->normal = ac_point3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    clear_normal_due(host_of(surface)->owner, surface);
}

void scene_calc_due_normals(ac_object *object)
{
    if (!object)
        return;
    std::vector<ac_surface *> due;
    due.swap(object->normals_due);
    object->normals_due_holes = 0;
    for (ac_surface *s : due)
        if (s) {
            host_of(s)->normal_due_at = 0;
            scene_calc_surface_normal(s);
        }
}

ac_surface *scene_surface_at(ac_object *object, long index)
{
    if (!object || index < 0 || index >= object->num_surfaces)
        return nullptr;
    if (!object->surfaces_indexed) {
        object->surfaces_by_index.clear();
        object->surfaces_by_index.reserve(static_cast<size_t>(object->num_surfaces));
        for (ac_list *n = object->surfaces; n; n = n->next)
            object->surfaces_by_index.push_back(static_cast<ac_surface *>(n->item));
        object->surfaces_indexed = true;
    }
    return object->surfaces_by_index[static_cast<size_t>(index)];
}

void scene_object_changed(ac_object *object)
{
    if (!object)
        return;
    if (object->surfaces_indexed) {
        object->surfaces_by_index = std::vector<ac_surface *>();
        object->surfaces_indexed = false;
    }
    scene_delete_object(object->subdivision);
    object->subdivision = nullptr;
}

void scene_append_corner(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    host_surface *hs = host_of(surface);
    ac_list *node = new_corner(vertex, u, v);
    if (hs->last_corner)
        hs->last_corner->next = node;
    else
        surface->vertices = node;
    hs->last_corner = node;
    ++surface->num_vertices;
    if (hs->owner) {
        note_new_corner(hs->owner, surface, node);
        mark_normal_due(hs->owner, surface);
        scene_object_changed(hs->owner);
    }
}

void scene_prepend_corner(ac_surface *surface, ac_vertex *vertex, float u, float v)
{
    host_surface *hs = host_of(surface);
    ac_list *node = new_corner(vertex, u, v);
    node->next = surface->vertices;
    surface->vertices = node;
    if (!hs->last_corner)
        hs->last_corner = node;
    ++surface->num_vertices;
    if (hs->owner) {
        note_new_corner(hs->owner, surface, node);
        mark_normal_due(hs->owner, surface);
        scene_object_changed(hs->owner);
    }
}
