#include "undo.h"

#include "hash_table.h"
#include "lists.h"
#include "scene.h"
#include "selection.h"
#include "standin.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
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
    bool recorded = false;  // record_selection ran
    std::vector<ac_surface *> selection_before;
    std::vector<surface_place> selected_places;

    // What the change looked like once made, taken at the first undo:
    // the history is linear, so the scene then is the scene the change left.
    // Both lists of places are in an order in which a surface's `before`,
    // when it is one of them, comes first, so they go back in that order.
    bool captured = false;
    bool selection_after_taken = false;  // by add_undoable, once execute ran
    std::vector<ac_surface *> selection_after;
    std::vector<surface_place> added_places;
    std::vector<surface_place> removed_places;
    std::vector<std::pair<ac_vertex *, ac_object *>> added_vertices;  // in the order made
    std::vector<ac_object *> touched;                                 // objects whose normals change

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

// Surfaces to their index in a list, in one table of plain entries: the
// lists run to hundreds of thousands, and a node per entry would cost an
// allocation and a cache miss each.
class surface_index {
public:
    explicit surface_index(size_t count) { table_.reserve(count); }
    void add(ac_surface *s, size_t index) { table_.find_or_insert(s, entry{s, index}).index = index; }
    // The index of `s`, or -1 when it is not there.
    long long at(ac_surface *s) const
    {
        const entry *e = table_.find(s);
        return e ? static_cast<long long>(e->index) : -1;
    }

private:
    struct entry {
        ac_surface *surface;
        size_t index;
    };
    struct policy {
        using key = ac_surface *;
        using entry = surface_index::entry;
        static uint32_t hash(ac_surface *s)
        {
            const uint64_t h = reinterpret_cast<uintptr_t>(s) * 0x9E3779B97F4A7C15ull;
            return static_cast<uint32_t>((h ^ (h >> 29)) >> 16);
        }
        static size_t home(ac_surface *, uint32_t h) { return h; }
        static bool matches(const entry &e, ac_surface *s) { return e.surface == s; }
        static ac_surface *key_of(const entry &e) { return e.surface; }
        static void prefetch(const entry &) {}
        static constexpr size_t first_buckets = 4;
        static constexpr bool tagged = true;
    };
    hash_table<policy> table_;
};

// The places reordered so that any `before` that is itself among them
// comes earlier: inserting them in that order, each finds its neighbour.
// Worked out once per entry, so undo and redo need no lookups.
//
// Each surface's index is marked in the surface itself, which the pass
// reads in the order the surfaces were made, rather than in a table that
// each lookup would hit at random.
std::vector<surface_place> in_insertion_order(const std::vector<surface_place> &places)
{
    if (places.size() >= UINT32_MAX)
        throw std::length_error("too many surfaces in one change");
    for (size_t i = 0; i < places.size(); ++i)
        host_of(places[i].surface)->mark = static_cast<uint32_t>(i + 1);
    auto index_of = [&](ac_surface *s) -> long long {
        const uint32_t mark = host_of(s)->mark;
        return mark && places[mark - 1].surface == s ? static_cast<long long>(mark - 1) : -1;
    };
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
            const long long before = places[at].before ? index_of(places[at].before) : -1;
            if (before < 0)
                break;
            at = static_cast<size_t>(before);
        }
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
            ordered.push_back(places[*c]);
        chain.clear();
    }
    for (const surface_place &p : places)
        host_of(p.surface)->mark = 0;
    return ordered;
}

void put_in_places(const std::vector<surface_place> &places)
{
    for (const surface_place &p : places)
        scene_insert_surface_after(p.object, p.surface, p.before);
}

void calc_normals(const std::vector<ac_object *> &objects)
{
    for (ac_object *o : objects)
        object_calc_normals_force(o);
}

void select_only(const std::vector<ac_surface *> &surfaces)
{
    clear_selection();
    for (ac_surface *s : surfaces)
        selection_add(s);
}

void note_object(std::vector<ac_object *> &objects, std::unordered_set<ac_object *> &seen, ac_object *o)
{
    if (o && seen.insert(o).second)
        objects.push_back(o);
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

UndoableModifyGeometry::UndoableModifyGeometry()
    : added_vertices(nullptr), added_surfaces(nullptr), removed_surfaces(nullptr),
      geometry_record_(new ac_geometry_record)
{
    state().geometry.emplace(this, geometry_record_);
}

UndoableModifyGeometry::~UndoableModifyGeometry()
{
    // The entry owns whatever its state has taken out of the scene.
    if (geometry_record_->undone) {
        for (ac_list *n = added_surfaces; n; n = n->next)
            scene_delete_surface(static_cast<ac_surface *>(n->item));
        for (ac_list *n = added_vertices; n; n = n->next)
            scene_delete_vertex(static_cast<ac_vertex *>(n->item));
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

    if (!r.captured) {
        r.captured = true;
        std::unordered_set<ac_object *> seen;
        if (!r.selection_after_taken)
            r.selection_after = selection_surfaces();
        std::vector<surface_place> added;
        added.reserve(static_cast<size_t>(list_count(added_surfaces)));
        for (ac_list *n = added_surfaces; n; n = n->next) {
            ac_surface *s = static_cast<ac_surface *>(n->item);
            ac_object *o = host_of(s)->owner;
            added.push_back({s, o, scene_surface_before(o, s)});
            note_object(r.touched, seen, o);
        }
        r.added_places = in_insertion_order(added);
        r.added_vertices.reserve(static_cast<size_t>(list_count(added_vertices)));
        for (ac_list *n = added_vertices; n; n = n->next) {
            ac_vertex *v = static_cast<ac_vertex *>(n->item);
            r.added_vertices.push_back({v, host_of(v)->owner});
        }
        surface_index was(r.selected_places.size());
        for (size_t i = 0; i < r.selected_places.size(); ++i)
            was.add(r.selected_places[i].surface, i);
        std::vector<surface_place> removed;
        removed.reserve(static_cast<size_t>(list_count(removed_surfaces)));
        for (ac_list *n = removed_surfaces; n; n = n->next) {
            const long long at = was.at(static_cast<ac_surface *>(n->item));
            assert(at >= 0 && "a removed surface must have been selected when recorded");
            if (at < 0)
                continue;
            removed.push_back(r.selected_places[static_cast<size_t>(at)]);
            note_object(r.touched, seen, removed.back().object);
        }
        r.removed_places = in_insertion_order(removed);
        // The records themselves are no longer needed.
        r.selected_places = std::vector<surface_place>();
    }

    // The reverse of the change: what was removed goes back first, then
    // what was added comes out, the newest first.
    put_in_places(r.removed_places);
    for (auto p = r.added_places.rbegin(); p != r.added_places.rend(); ++p)
        object_remove_surface(p->object, p->surface);
    for (auto v = r.added_vertices.rbegin(); v != r.added_vertices.rend(); ++v)
        scene_remove_vertex(v->second, v->first);
    calc_normals(r.touched);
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
    for (const auto &v : r.added_vertices)
        object_add_vertex_head(v.second, v.first);
    put_in_places(r.added_places);
    for (const surface_place &p : r.removed_places)
        object_remove_surface(p.object, p.surface);
    calc_normals(r.touched);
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
