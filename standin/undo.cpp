#include "undo.h"

#include "lists.h"
#include "scene.h"
#include "selection.h"
#include "standin.h"

#include <cassert>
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
    bool captured = false;
    std::vector<ac_surface *> selection_after;
    std::vector<surface_place> added_places;
    std::vector<surface_place> removed_places;
    std::vector<ac_object *> vertex_objects;  // of each added vertex
    std::vector<ac_object *> touched;         // objects whose normals change

    bool undone = false;
};

namespace {

struct history_entry {
    std::string label;
    Undoable *entry;
};

struct history_state {
    std::vector<history_entry> entries;
    size_t done = 0;
    std::string running_command;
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

std::vector<void *> items_of(ac_list *list)
{
    std::vector<void *> items;
    for (; list; list = list->next)
        items.push_back(list->item);
    return items;
}

// Puts each surface after its `before`, placing first any `before` that is
// itself among the surfaces, so every insertion finds its neighbour there.
void put_in_places(const std::vector<surface_place> &places)
{
    std::unordered_map<ac_surface *, size_t> index;
    index.reserve(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        index.emplace(places[i].surface, i);
    std::vector<bool> placed(places.size(), false);
    std::vector<size_t> chain;
    for (size_t i = 0; i < places.size(); ++i) {
        // Walk back through waiting neighbours; the walk is a chain and
        // every surface joins one chain, so all of it is linear.
        for (size_t at = i; !placed[at];) {
            chain.push_back(at);
            placed[at] = true;
            auto it = index.find(places[at].before);
            if (!places[at].before || it == index.end())
                break;
            at = it->second;
        }
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            const surface_place &p = places[*c];
            scene_insert_surface_after(p.object, p.surface, p.before);
        }
        chain.clear();
    }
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

Undoable::~Undoable() { delete undo_record_; }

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
        r.selection_after = selection_surfaces();
        for (void *item : items_of(added_surfaces)) {
            ac_surface *s = static_cast<ac_surface *>(item);
            ac_object *o = host_of(s)->owner;
            r.added_places.push_back({s, o, scene_surface_before(o, s)});
            note_object(r.touched, seen, o);
        }
        for (void *item : items_of(added_vertices))
            r.vertex_objects.push_back(host_of(static_cast<ac_vertex *>(item))->owner);
        std::unordered_map<ac_surface *, const surface_place *> was;
        was.reserve(r.selected_places.size());
        for (const surface_place &p : r.selected_places)
            was.emplace(p.surface, &p);
        for (void *item : items_of(removed_surfaces)) {
            auto it = was.find(static_cast<ac_surface *>(item));
            assert(it != was.end() && "a removed surface must have been selected when recorded");
            if (it == was.end())
                continue;
            r.removed_places.push_back(*it->second);
            note_object(r.touched, seen, it->second->object);
        }
    }

    // The reverse of the change: what was removed goes back first, then
    // what was added comes out, the newest first.
    put_in_places(r.removed_places);
    for (auto p = r.added_places.rbegin(); p != r.added_places.rend(); ++p)
        object_remove_surface(p->object, p->surface);
    std::vector<void *> vertices = items_of(added_vertices);
    for (size_t i = vertices.size(); i-- > 0;)
        if (r.vertex_objects[i])
            scene_remove_vertex(r.vertex_objects[i], static_cast<ac_vertex *>(vertices[i]));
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
    std::vector<void *> vertices = items_of(added_vertices);
    for (size_t i = 0; i < vertices.size(); ++i)
        if (r.vertex_objects[i])
            object_add_vertex_head(r.vertex_objects[i], static_cast<ac_vertex *>(vertices[i]));
    put_in_places(r.added_places);
    for (const surface_place &p : r.removed_places)
        object_remove_surface(p.object, p.surface);
    calc_normals(r.touched);
    select_only(r.selection_after);
    redraw_all();
}

// --- the history ------------------------------------------------------------

int history_size() { return static_cast<int>(state().entries.size()); }
int history_done() { return static_cast<int>(state().done); }
const std::string &history_label(int index) { return state().entries.at(static_cast<size_t>(index)).label; }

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

}  // namespace

void history_clear() { drop_from(0); }

history_running_command::history_running_command(const std::string &line)
    : previous_(state().running_command)
{
    state().running_command = line;
}

history_running_command::~history_running_command() { state().running_command = previous_; }

extern "C" int add_undoable(const char *label, Undoable *entry)
{
    if (!entry)
        return 0;
    history_state &h = state();
    drop_from(h.done);  // the undone entries can no longer be redone
    entry->execute();
    h.entries.push_back({label ? label : "", entry});
    h.done = h.entries.size();
    return 1;
}
