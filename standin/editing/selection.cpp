#include "standin/editing/selection.h"

#include "standin/scene/lists.h"
#include "standin/standin.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The selected surfaces in selection order, with a null where one was
// taken out; each selected surface holds its place in `order` (plus one).
// The holes are squeezed out once they outnumber the surfaces, so the
// vector stays within twice the selection and the squeezing costs
// constant time per removal.
struct selection_state {
    std::vector<ac_surface *> order;
    size_t holes = 0;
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

void squeeze(selection_state &s)
{
    size_t kept = 0;
    for (ac_surface *surface : s.order)
        if (surface) {
            host_of(surface)->selected_at = static_cast<uint32_t>(kept + 1);
            s.order[kept++] = surface;
        }
    s.order.resize(kept);
    s.holes = 0;
}

bool in_an_object(ac_surface *surface)
{
    return surface && host_of(surface)->owner;
}

// Counts, for the edges of the selection that the walk round a vertex
// cannot settle (see shared_by_another below), how many distinct selected
// surfaces have each (its two vertices in either order).  Only looked up,
// never walked, so the map's order never reaches the selection.
class edge_counts {
public:
    explicit edge_counts(size_t edges) { table_.reserve(edges); }
    // Counts the surface with ordinal `s` for the edge p-q, once however
    // often it has it.
    void count(ac_vertex *p, ac_vertex *q, uint32_t s)
    {
        tally &e = table_[edge_of(p, q)];
        if (e.count == 0 || e.last != s) {
            ++e.count;
            e.last = s;
        }
    }
    int users(ac_vertex *p, ac_vertex *q) const
    {
        const auto e = table_.find(edge_of(p, q));
        return e == table_.end() ? 0 : static_cast<int>(e->second.count);
    }

private:
    struct edge {
        ac_vertex *a, *b;  // a < b
        bool operator==(const edge &o) const { return a == o.a && b == o.b; }
    };
    struct tally {
        uint32_t count = 0;
        uint32_t last = 0;  // ordinal of the surface counted last
    };
    static edge edge_of(ac_vertex *p, ac_vertex *q) { return q < p ? edge{q, p} : edge{p, q}; }
    struct edge_hash {
        size_t operator()(const edge &k) const
        {
            uint64_t h = reinterpret_cast<uintptr_t>(k.a) * 0x9E3779B97F4A7C15ull;
            h ^= (h >> 32) + reinterpret_cast<uintptr_t>(k.b) * 0xBF58476D1CE4E5B9ull;
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_map<edge, tally, edge_hash> table_;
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

bool has_edge(ac_surface *surface, ac_vertex *p, ac_vertex *q)
{
    bool found = false;
    for_each_edge(surface, [&](ac_vertex *a, ac_vertex *b) {
        found = found || (a == p && b == q) || (a == q && b == p);
    });
    return found;
}

// What the surfaces round one of an edge's vertices say about it.
enum edge_verdict : unsigned char {
    INSIDE,
    OUTLINE,
    UNSETTLED
};

// Whether a selected surface other than `s` has the edge p-q, from the
// users of whichever of its vertices has fewer: every surface of an object
// that has the edge uses both vertices, so it is among them.  The surfaces
// read are the neighbours of `s`, made and selected about when `s` was, so
// the walk stays in memory the walk before it read; a table of all the
// selection's edges would be hit at random, a miss per edge once it
// outgrows the cache.  Round a vertex with very many users, or with a
// user of very many corners, the walk would cost more than the selection
// is worth (a fan of thousands of triangles, a disc's rim): the edge is
// left to the table, and since the verdict depends on the edge alone,
// every surface that has it leaves it there too.
edge_verdict shared_by_another(ac_surface *s, ac_vertex *p, ac_vertex *q)
{
    enum {
        MOST_USERS = 32,
        MOST_CORNERS = 32
    };
    const surface_users &pu = *host_of(p)->users, &qu = *host_of(q)->users;
    const bool by_p = pu.size() < qu.size() || (pu.size() == qu.size() && std::less<ac_vertex *>()(p, q));
    const surface_users &round = by_p ? pu : qu;
    if (round.size() > MOST_USERS)
        return UNSETTLED;
    for (ac_surface *u : round)
        if (u->num_vertices > MOST_CORNERS)
            return UNSETTLED;
    for (ac_surface *u : round)
        if (u != s && host_of(u)->selected_at && has_edge(u, p, q))
            return INSIDE;
    return OUTLINE;
}

void select_subtree(ac_object *object, int material, int *count)
{
    for (ac_list *n = object->surfaces; n; n = n->next) {
        ac_surface *s = static_cast<ac_surface *>(n->item);
        if (s->col == material) {
            if (!selection_has(s))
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
    if (!in_an_object(surface) || host_of(surface)->selected_at)
        return;
    s.order.push_back(surface);
    host_of(surface)->selected_at = static_cast<uint32_t>(s.order.size());
}

void selection_remove(ac_surface *surface)
{
    if (!surface || !host_of(surface)->selected_at)
        return;
    selection_state &s = state();
    s.order[host_of(surface)->selected_at - 1] = nullptr;
    host_of(surface)->selected_at = 0;
    if (++s.holes > 16 && s.holes > s.order.size() - s.holes)
        squeeze(s);
}

bool selection_has(ac_surface *surface)
{
    return surface && host_of(surface)->selected_at;
}

std::vector<ac_surface *> selection_surfaces()
{
    std::vector<ac_surface *> result;
    result.reserve(state().order.size() - state().holes);
    for (ac_surface *s : state().order)
        if (in_an_object(s))
            result.push_back(s);
    return result;
}

size_t selection_size()
{
    return selection_surfaces().size();
}

bool select_surfaces_by_index(ac_object *object, const std::vector<int> &indices, std::string *error)
{
    const long count = object ? object->num_surfaces : 0;
    for (int i : indices)
        if (i < 0 || i >= count) {
            if (error)
                *error = "surface index " + std::to_string(i) + " is out of range: the object has "
                         + std::to_string(count) + " surfaces (0 to " + std::to_string(count - 1) + ")";
            return false;
        }
    for (int i : indices)
        selection_add(scene_surface_at(object, i));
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
    const surface_users &users = *host_of(vertex)->users;
    // Linked directly, outside the list cache: the list is a handful of
    // surfaces, asked for twice per outline edge, and only walked.
    ac_list *result = nullptr;
    for (size_t i = users.size(); i-- > 0;)
        result = list_new_node(users[i], result);
    return result;
}

ac_list *ac_selection_get_edges_external(void)
{
    // The first pass settles each edge of the selection, in selection
    // order, by the surfaces round it, and counts the few it cannot settle
    // in a table; the second gives, in that order, the edges only one
    // selected surface has, each in that surface's running order.
    std::vector<ac_surface *> selected = selection_surfaces();
    size_t corners = 0;
    for (ac_surface *s : selected)
        corners += static_cast<size_t>(s->num_vertices);
    std::vector<edge_verdict> verdicts;
    verdicts.reserve(corners);
    struct unsettled_edge {
        ac_vertex *p, *q;
        uint32_t surface;
    };
    std::vector<unsettled_edge> unsettled;
    for (size_t i = 0; i < selected.size(); ++i)
        for_each_edge(selected[i], [&](ac_vertex *p, ac_vertex *q) {
            verdicts.push_back(shared_by_another(selected[i], p, q));
            if (verdicts.back() == UNSETTLED)
                unsettled.push_back({p, q, static_cast<uint32_t>(i)});
        });
    edge_counts counts(unsettled.size());
    for (const unsettled_edge &e : unsettled)
        counts.count(e.p, e.q, e.surface);

    ac_list *result = nullptr;
    size_t at = 0;
    for (ac_surface *s : selected)
        for_each_edge(s, [&](ac_vertex *p, ac_vertex *q) {
            const edge_verdict v = verdicts[at++];
            if (v == OUTLINE || (v == UNSETTLED && counts.users(p, q) == 1))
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
    for (ac_surface *surface : s.order)
        if (surface)
            host_of(surface)->selected_at = 0;
    s.order.clear();
    s.holes = 0;
}

void ac_selection_select_surfacelist(ac_list *surfaces)
{
    for (ac_list *n = surfaces; n; n = n->next)
        selection_add(static_cast<ac_surface *>(n->item));
}

}  // extern "C"
