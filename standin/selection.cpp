#include "selection.h"

#include "standin.h"

#include <list>
#include <unordered_map>
#include <utility>

namespace {

struct selection_state {
    std::list<ac_surface *> order;
    std::unordered_map<ac_surface *, std::list<ac_surface *>::iterator> where;
};

selection_state &state()
{
    static selection_state *s = [] {
        auto *made = new selection_state;
        // The selection points into the scene, so it goes with the scene.
        host_add_reset_hook([] { clear_selection(); });
        return made;
    }();
    return *s;
}

bool in_an_object(ac_surface *surface) { return surface && host_of(surface)->owner; }

// An edge by its two vertices in either order.
struct edge_key {
    ac_vertex *a, *b;
    bool operator==(const edge_key &o) const { return a == o.a && b == o.b; }
};
edge_key key_of_edge(ac_vertex *p, ac_vertex *q) { return p < q ? edge_key{p, q} : edge_key{q, p}; }
struct edge_key_hash {
    size_t operator()(const edge_key &k) const
    {
        size_t h = std::hash<ac_vertex *>()(k.a);
        return h ^ (std::hash<ac_vertex *>()(k.b) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
};
struct edge_users {
    int count;             // distinct selected surfaces with this edge
    ac_surface *last;      // the last surface counted, so one counts once
};

// Calls visit(corner i, corner i + 1) for each edge of the surface, the
// last corner joining the first.
template <typename F>
void for_each_edge(ac_surface *surface, F visit)
{
    for (ac_list *n = surface->vertices; n; n = n->next) {
        ac_list *m = n->next ? n->next : surface->vertices;
        visit(static_cast<ac_svertex *>(n->item)->vertex, static_cast<ac_svertex *>(m->item)->vertex);
    }
}

void select_subtree(ac_object *object, int material, int *count)
{
    for (ac_list *n = object->surfaces; n; n = n->next) {
        ac_surface *s = static_cast<ac_surface *>(n->item);
        if (s->col == material && !selection_has(s)) {
            selection_add(s);
            ++*count;
        }
    }
    for (ac_list *n = object->children; n; n = n->next)
        select_subtree(static_cast<ac_object *>(n->item), material, count);
}

}  // namespace

void selection_add(ac_surface *surface)
{
    selection_state &s = state();
    if (!in_an_object(surface) || s.where.count(surface))
        return;
    s.where.emplace(surface, s.order.insert(s.order.end(), surface));
}

void selection_remove(ac_surface *surface)
{
    selection_state &s = state();
    auto it = s.where.find(surface);
    if (it == s.where.end())
        return;
    s.order.erase(it->second);
    s.where.erase(it);
}

bool selection_has(ac_surface *surface) { return state().where.count(surface) != 0; }

std::vector<ac_surface *> selection_surfaces()
{
    std::vector<ac_surface *> result;
    result.reserve(state().order.size());
    for (ac_surface *s : state().order)
        if (in_an_object(s))
            result.push_back(s);
    return result;
}

size_t selection_size() { return selection_surfaces().size(); }

bool select_surfaces_by_index(ac_object *object, const std::vector<int> &indices, std::string *error)
{
    std::vector<ac_surface *> surfaces;
    surfaces.reserve(static_cast<size_t>(object->num_surfaces));
    for (ac_list *n = object->surfaces; n; n = n->next)
        surfaces.push_back(static_cast<ac_surface *>(n->item));
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= surfaces.size()) {
            if (error)
                *error = "surface index " + std::to_string(i) + " is out of range: the object has " +
                         std::to_string(surfaces.size()) + " surfaces (0 to " +
                         std::to_string(static_cast<long>(surfaces.size()) - 1) + ")";
            return false;
        }
    for (int i : indices)
        selection_add(surfaces[static_cast<size_t>(i)]);
    return true;
}

int select_surfaces_by_material(ac_object *root, int material)
{
    int count = 0;
    if (root)
        select_subtree(root, material, &count);
    return count;
}

extern "C" {

ac_list *find_selected_whole_surfaces(void)
{
    ac_list *result = nullptr;
    for (ac_surface *s : state().order)
        if (in_an_object(s))
            list_add_item(&result, s);
    return result;
}

ac_list *surfaces_of_vertex(ac_vertex *vertex)
{
    if (!vertex)
        return nullptr;
    ac_object *object = host_of(vertex)->owner;
    if (!object)
        return nullptr;
    auto it = object->surfaces_using.find(vertex);
    if (it == object->surfaces_using.end())
        return nullptr;
    ac_list *result = nullptr;
    for (ac_surface *s : it->second)
        list_add_item(&result, s);
    return result;
}

ac_list *ac_selection_get_edges_external(void)
{
    // One pass counts, for every edge of the selection, how many selected
    // surfaces have it; a second pass gives, in selection order, the edges
    // only one surface has, in that surface's running order.
    std::vector<ac_surface *> selected = selection_surfaces();
    size_t corners = 0;
    for (ac_surface *s : selected)
        corners += s->num_vertices;
    std::unordered_map<edge_key, edge_users, edge_key_hash> users;
    users.reserve(corners);
    for (ac_surface *s : selected)
        for_each_edge(s, [&](ac_vertex *p, ac_vertex *q) {
            auto inserted = users.emplace(key_of_edge(p, q), edge_users{1, s});
            edge_users &u = inserted.first->second;
            if (!inserted.second && u.last != s) {
                ++u.count;
                u.last = s;
            }
        });
    ac_list *result = nullptr;
    for (ac_surface *s : selected)
        for_each_edge(s, [&](ac_vertex *p, ac_vertex *q) {
            if (users.find(key_of_edge(p, q))->second.count == 1)
                list_add_item(&result, new ac_edge{p, q});
        });
    return result;
}

void ac_edgelist_free(ac_list **list)
{
    if (!list)
        return;
    for (ac_list *n = *list; n; n = n->next)
        delete static_cast<ac_edge *>(n->item);
    list_free(list);
}

void clear_selection(void)
{
    selection_state &s = state();
    s.order.clear();
    s.where.clear();
}

void ac_selection_select_surfacelist(ac_list *surfaces)
{
    for (ac_list *n = surfaces; n; n = n->next)
        selection_add(static_cast<ac_surface *>(n->item));
}

}  // extern "C"
