#include "standin/editing/undo.h"

#include "standin/scene/lists.h"
#include "standin/scene/scene.h"
#include "standin/editing/selection.h"
#include "standin/standin.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// The bookkeeping behind each history entry.
struct ac_undo_record {
    std::string command_line;  // that made the entry; empty when none
};

// Where a surface stands in its object: after `before`, null at the head.
struct surface_place {
    ac_surface *surface;
    ac_object *object;
    ac_surface *before;
};

struct ac_geometry_record {
    // The entry's three lists (added vertices, added surfaces, removed
    // surfaces), for the history's own questions about the entry.
    ac_list *const *lists[3] = {nullptr, nullptr, nullptr};
    bool recorded = false;  // record_selection ran
    std::vector<ac_surface *> selection_before;
    std::vector<surface_place> selected_places;

    // What the change looked like once made, taken at the first undo:
    // the history is linear, so the scene then is the scene the change left.
    // Both lists of places are in an order in which a surface's `before`,
    // when it is one of them, comes first, so they go back in that order:
    // the removed ones as worked out from where they stood, the added ones
    // as they were taken out, the newest first, each after its neighbour
    // of that moment.
    bool captured = false;
    bool selection_after_taken = false;  // by add_undoable, once execute ran
    std::vector<ac_surface *> selection_after;
    std::vector<surface_place> added_places;
    std::vector<surface_place> removed_places;
    std::vector<std::pair<ac_vertex *, ac_object *>> added_vertices;  // in the order made

    bool undone = false;
};

namespace {

struct history_entry {
    std::string label;
    Undoable *entry;
    std::string type;  // the entry's class, as its type information names it
};

struct history_state {
    std::vector<history_entry> entries;
    size_t done = 0;
    std::string running_command;
    // The geometry records of the entries alive, so that add_undoable can
    // note the selection the entry's execute left, which redo restores.
    std::unordered_map<const UndoableModifyGeometry *, ac_geometry_record *> geometry;
};

history_state &state()
{
    static history_state *s = [] {
        auto *made = new history_state;
        host_add_reset_hook([] { history_clear(); });
        return made;
    }();
    return *s;
}

// Each surface's index among `places` is marked in the surface itself,
// which a pass reads in the order the surfaces were made, rather than in a
// table that each lookup would hit at random.  A mark is left behind when
// the pass ends (clearing it would be one more read of every record) and
// is trusted only when the place it points to names the surface.
void mark_places(const std::vector<surface_place> &places)
{
    if (places.size() >= UINT32_MAX)
        throw std::length_error("too many surfaces in one change");
    for (size_t i = 0; i < places.size(); ++i)
        host_of(places[i].surface)->mark = static_cast<uint32_t>(i + 1);
}

long long marked_index(const std::vector<surface_place> &places, ac_surface *s)
{
    const uint32_t mark = host_of(s)->mark;
    return mark && mark <= places.size() && places[mark - 1].surface == s ? static_cast<long long>(mark - 1)
                                                                          : -1;
}

// The places reordered so that any `before` that is itself among them
// comes earlier: inserting them in that order, each finds its neighbour.
// Worked out once per entry, so undo and redo need no lookups.
std::vector<surface_place> in_insertion_order(const std::vector<surface_place> &places)
{
    mark_places(places);
    std::vector<bool> taken(places.size(), false);
    std::vector<size_t> chain;
    std::vector<surface_place> ordered;
    ordered.reserve(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        // Walk back through waiting neighbours; each place joins one chain,
        // so all of it is linear.
        for (size_t at = i; !taken[at];) {
            chain.push_back(at);
            taken[at] = true;
            const long long before = places[at].before ? marked_index(places, places[at].before) : -1;
            if (before < 0)
                break;
            at = static_cast<size_t>(before);
        }
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
            ordered.push_back(places[*c]);
        chain.clear();
    }
    return ordered;
}

// The surfaces come back into the scene, each with its normal worked out
// again while its corners are at hand.  Those normals are the only ones
// that can be out of date: a surface's normal follows from its corners'
// positions alone, neither undo nor redo moves a vertex, and the surfaces
// that stay are as the change (or the last redo) left them.  So the work
// follows the size of the change, not that of the objects it touched.
void put_in_places(const std::vector<surface_place> &places)
{
    for (const surface_place &p : places) {
        scene_insert_surface_after(p.object, p.surface, p.before);
        scene_calc_surface_normal(p.surface);
    }
}

void select_only(const std::vector<ac_surface *> &surfaces)
{
    clear_selection();
    for (ac_surface *s : surfaces)
        selection_add(s);
}

}  // namespace

// --- Undoable -------------------------------------------------------------

Undoable::Undoable() : undo_record_(new ac_undo_record{state().running_command}) {}

Undoable::~Undoable()
{
    delete undo_record_;
}

void Undoable::repeat()
{
    if (undo_record_->command_line.empty())
        return;
    // A copy: running the command adds an entry, and the history may drop
    // entries while it does.
    std::string line = undo_record_->command_line;
    int result = 0;
    std::string error;
    host_run_command_line(line, &result, &error);
}

// --- UndoableModifyGeometry -------------------------------------------------

namespace {

// How many vertices ahead a walk over the added vertices asks for their
// places in the position index: far enough for the miss to be over when
// the vertex's turn comes, near enough for the line to be still there.
enum {
    PREFETCH_AHEAD = 8
};

}  // namespace

UndoableModifyGeometry::UndoableModifyGeometry()
    : added_vertices(nullptr), added_surfaces(nullptr), removed_surfaces(nullptr),
      geometry_record_(new ac_geometry_record)
{
    geometry_record_->lists[0] = &added_vertices;
    geometry_record_->lists[1] = &added_surfaces;
    geometry_record_->lists[2] = &removed_surfaces;
    state().geometry.emplace(this, geometry_record_);
}

UndoableModifyGeometry::~UndoableModifyGeometry()
{
    // The entry owns whatever its state has taken out of the scene.
    if (geometry_record_->undone) {
        for (ac_list *n = added_surfaces; n; n = n->next)
            scene_delete_surface(static_cast<ac_surface *>(n->item));
        // Each vertex leaves the position index that kept it while aside:
        // the buckets asked for a few vertices ahead, so that the misses
        // overlap.
        ac_list *ahead = added_vertices;
        for (int i = 0; ahead && i < PREFETCH_AHEAD; ++i, ahead = ahead->next)
            scene_prefetch_vertex_place(static_cast<ac_vertex *>(ahead->item));
        for (ac_list *n = added_vertices; n; n = n->next) {
            if (ahead) {
                scene_prefetch_vertex_place(static_cast<ac_vertex *>(ahead->item));
                ahead = ahead->next;
            }
            scene_delete_vertex(static_cast<ac_vertex *>(n->item));
        }
    } else {
        for (ac_list *n = removed_surfaces; n; n = n->next)
            scene_delete_surface(static_cast<ac_surface *>(n->item));
    }
    list_free(&added_vertices);
    list_free(&added_surfaces);
    list_free(&removed_surfaces);
    state().geometry.erase(this);
    delete geometry_record_;
}

void UndoableModifyGeometry::record_selection()
{
    ac_geometry_record &r = *geometry_record_;
    r.recorded = true;
    r.selection_before = selection_surfaces();
    r.selected_places.clear();
    r.selected_places.reserve(r.selection_before.size());
    for (ac_surface *s : r.selection_before) {
        ac_object *o = host_of(s)->owner;
        r.selected_places.push_back({s, o, scene_surface_before(o, s)});
    }
}

void UndoableModifyGeometry::undo()
{
    ac_geometry_record &r = *geometry_record_;
    if (r.undone)
        return;
    r.undone = true;
    // An entry that changed nothing leaves everything, the selection too,
    // as it is.
    if (!added_vertices && !added_surfaces && !removed_surfaces)
        return;

    // The reverse of the change: what was added comes out, the newest
    // first, then what was removed goes back.  No removed surface stands
    // after an added one, so each finds its place; and a vertex's users
    // come out the same in either order (those that stay keep their order,
    // those that come back follow them), while this one never gives a
    // vertex more users than it has before or after.
    if (!r.captured) {
        r.captured = true;
        if (!r.selection_after_taken)
            r.selection_after = selection_surfaces();
        // Each added surface notes where it stands as it comes out, the
        // newest first, so its neighbour then is the one it must find when
        // the oldest go back first: redo needs no reordering, and each
        // record is read once.
        // The records are listed first, in the entry's order, into the
        // vectors that keep their places, which are then filled in walking
        // back.
        r.added_places.reserve(static_cast<size_t>(list_count(added_surfaces)));
        for (ac_list *n = added_surfaces; n; n = n->next)
            r.added_places.push_back({static_cast<ac_surface *>(n->item), nullptr, nullptr});
        for (auto p = r.added_places.rbegin(); p != r.added_places.rend(); ++p) {
            p->object = host_of(p->surface)->owner;
            p->before = scene_surface_before(p->object, p->surface);
            object_remove_surface(p->object, p->surface);
        }
        r.added_vertices.reserve(static_cast<size_t>(list_count(added_vertices)));
        for (ac_list *n = added_vertices; n; n = n->next)
            r.added_vertices.push_back({static_cast<ac_vertex *>(n->item), nullptr});
        for (auto v = r.added_vertices.rbegin(); v != r.added_vertices.rend(); ++v) {
            v->second = host_of(v->first)->owner;
            scene_set_vertex_aside(v->second, v->first);
        }
        mark_places(r.selected_places);
        std::vector<surface_place> removed;
        removed.reserve(static_cast<size_t>(list_count(removed_surfaces)));
        for (ac_list *n = removed_surfaces; n; n = n->next) {
            const long long at = marked_index(r.selected_places, static_cast<ac_surface *>(n->item));
            assert(at >= 0 && "a removed surface must have been selected when recorded");
            if (at < 0)
                continue;
            removed.push_back(r.selected_places[static_cast<size_t>(at)]);
        }
        r.removed_places = in_insertion_order(removed);
        // The records themselves are no longer needed.
        r.selected_places = std::vector<surface_place>();
    } else {
        for (auto p = r.added_places.rbegin(); p != r.added_places.rend(); ++p)
            object_remove_surface(p->object, p->surface);
        for (size_t i = r.added_vertices.size(); i-- > 0;)
            scene_set_vertex_aside(r.added_vertices[i].second, r.added_vertices[i].first);
    }
    put_in_places(r.removed_places);
    if (r.recorded)
        select_only(r.selection_before);
    redraw_all();
}

void UndoableModifyGeometry::redo()
{
    ac_geometry_record &r = *geometry_record_;
    if (!r.undone)
        return;
    r.undone = false;
    if (!r.captured)
        return;  // the undo found nothing to take back

    // Vertices went to the heads of their objects one by one, the last
    // first; putting them back in the order made gives the same chains.
    // As in undo, what goes comes out first: no added surface stands after
    // a removed one.
    for (const surface_place &p : r.removed_places)
        object_remove_surface(p.object, p.surface);
    for (const auto &added : r.added_vertices)
        object_add_vertex_head(added.second, added.first);
    put_in_places(r.added_places);
    select_only(r.selection_after);
    redraw_all();
}

// --- the history ------------------------------------------------------------

int history_size()
{
    return static_cast<int>(state().entries.size());
}
int history_done()
{
    return static_cast<int>(state().done);
}
const std::string &history_label(int index)
{
    return state().entries.at(static_cast<size_t>(index)).label;
}
const std::string &history_type(int index)
{
    return state().entries.at(static_cast<size_t>(index)).type;
}

bool history_changed_scene(int index)
{
    history_state &h = state();
    Undoable *entry = h.entries.at(static_cast<size_t>(index)).entry;
    auto *change = dynamic_cast<UndoableModifyGeometry *>(entry);
    if (!change)
        return true;  // the history cannot tell what another kind changed
    auto geometry = h.geometry.find(change);
    if (geometry == h.geometry.end())
        return true;
    for (ac_list *const *list : geometry->second->lists)
        if (*list)
            return true;
    return false;
}

bool history_undo()
{
    history_state &h = state();
    if (h.done == 0)
        return false;
    h.entries[--h.done].entry->undo();
    return true;
}

bool history_redo()
{
    history_state &h = state();
    if (h.done == h.entries.size())
        return false;
    h.entries[h.done++].entry->redo();
    return true;
}

bool history_repeat()
{
    history_state &h = state();
    if (h.done == 0)
        return false;
    h.entries[h.done - 1].entry->repeat();
    return true;
}

namespace {

// Destroys the entries from `keep` on, the newest first: a later entry may
// own records that an earlier one refers to, never the other way round.
void drop_from(size_t keep)
{
    history_state &h = state();
    while (h.entries.size() > keep) {
        Undoable *entry = h.entries.back().entry;
        h.entries.pop_back();
        delete entry;
    }
    if (h.done > keep)
        h.done = keep;
}

// The readable name of an entry's class, from its type information: the
// plug-in's own class for a plug-in's entry.
std::string type_name(const Undoable &entry)
{
    const char *mangled = typeid(entry).name();
    int status = 0;
    char *readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

}  // namespace

void history_clear()
{
    drop_from(0);
}

history_running_command::history_running_command(const std::string &line) : previous_(state().running_command)
{
    state().running_command = line;
}

history_running_command::~history_running_command()
{
    state().running_command = previous_;
}

extern "C" int add_undoable(const char *label, Undoable *entry)
{
    if (!entry)
        return 0;
    history_state &h = state();
    drop_from(h.done);  // the undone entries can no longer be redone
    entry->execute();
    // A geometry change remembers the selection its execute left, for redo;
    // other kinds of entry have no such record.
    if (auto *change = dynamic_cast<UndoableModifyGeometry *>(entry)) {
        auto geometry = h.geometry.find(change);
        if (geometry != h.geometry.end()) {
            geometry->second->selection_after = selection_surfaces();
            geometry->second->selection_after_taken = true;
        }
    }
    h.entries.push_back({label ? label : "", entry, type_name(*entry)});
    h.done = h.entries.size();
    return 1;
}
