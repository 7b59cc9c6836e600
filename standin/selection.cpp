#include "selection.h"

#include "flat_array.h"
#include "standin.h"

#include <cstdint>
#include <vector>
#include <utility>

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
            host_of(surface)->selected_at = kept + 1;
            s.order[kept++] = surface;
        }
    s.order.resize(kept);
    s.holes = 0;
}

bool in_an_object(ac_surface *surface) { return surface && host_of(surface)->owner; }

// Counts, for each edge of the selection (its two vertices in either
// order), how many distinct selected surfaces have it.  Open addressing in
// one flat array: the selection's edges can be hundreds of thousands, and a
// node per edge would cost an allocation and a cache miss for each.
class edge_counts {
public:
    explicit edge_counts(size_t edges)
    {
        size_t size = 16;
        while (size < 2 * edges)
            size *= 2;
        slots_ = flat_array<slot>(size, slot{nullptr, nullptr, 0, 0});
    }
    // Counts the surface with ordinal `s` for the edge p-q, once however
    // often it has it; returns the edge's slot.
    size_t count(ac_vertex *p, ac_vertex *q, uint32_t s)
    {
        const size_t at = find(p, q);
        slot &e = slots_[at];
        if (e.count == 0 || e.last != s) {
            ++e.count;
            e.last = s;
        }
        return at;
    }
    int users(size_t at) const { return static_cast<int>(slots_[at].count); }

private:
    struct slot {
        ac_vertex *a, *b;
        uint32_t count;
        uint32_t last;  // ordinal of the surface counted last
    };
    size_t find(ac_vertex *p, ac_vertex *q)
    {
        if (q < p)
            std::swap(p, q);
        uint64_t h = reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 32) + reinterpret_cast<uintptr_t>(q) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
            slot &e = slots_[i];
            if (e.a == p && e.b == q)
                return i;
            if (!e.a) {
                e.a = p;
                e.b = q;
                return i;
            }
        }
    }
    flat_array<slot> slots_;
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
    if (!in_an_object(surface) || host_of(surface)->selected_at)
        return;
    s.order.push_back(surface);
    host_of(surface)->selected_at = s.order.size();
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

bool selection_has(ac_surface *surface) { return surface && host_of(surface)->selected_at; }

std::vector<ac_surface *> selection_surfaces()
{
    std::vector<ac_surface *> result;
    result.reserve(state().order.size() - state().holes);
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
    const std::vector<ac_surface *> &users = host_of(vertex)->users;
    // Linked directly, outside the list cache: the list is a handful of
    // surfaces, asked for twice per outline edge, and only walked.
    ac_list *result = nullptr;
    for (auto s = users.rbegin(); s != users.rend(); ++s)
        result = new ac_list{*s, result};
    return result;
}

ac_list *ac_selection_get_edges_external(void)
{
    // One pass counts, for every edge of the selection, how many selected
    // surfaces have it, and notes each edge in selection order with its
    // slot; the second gives, in that order, the edges only one surface
    // has, in that surface's running order.
    std::vector<ac_surface *> selected = selection_surfaces();
    size_t corners = 0;
    for (ac_surface *s : selected)
        corners += s->num_vertices;
    edge_counts counts(corners);
    struct noted_edge {
        ac_vertex *p, *q;
        size_t slot;
    };
    std::vector<noted_edge> edges;
    edges.reserve(corners);
    for (size_t i = 0; i < selected.size(); ++i)
        for_each_edge(selected[i], [&](ac_vertex *p, ac_vertex *q) {
            edges.push_back({p, q, counts.count(p, q, static_cast<uint32_t>(i))});
        });
    ac_list *result = nullptr;
    for (const noted_edge &e : edges)
        if (counts.users(e.slot) == 1)
            list_add_item(&result, new ac_edge{e.p, e.q});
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
