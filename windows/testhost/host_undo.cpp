// The host's undo classes and its undo history.
//
// An UndoableModifyGeometry entry knows the change from its three lists:
// undo puts the removed surfaces back (in reverse order, each at the index
// it had when it was removed), then takes the added surfaces and vertices
// out; redo adds the added records at the head again in their list order,
// which is the order execute added them in, and removes the removed ones.
#include "host_scene.h"

#include <typeinfo>
#ifndef _WIN32
#include <cxxabi.h>
#endif

host_history history;

// A surface's place in its object: after `before`, or at the head.
struct surface_place {
    ac_surface *surface;
    ac_object *object;
    ac_surface *before;
};

struct place_array {
    surface_place *items;
    int count;
};

// What an UndoableModifyGeometry keeps, as the stand-in host keeps it
// (standin/editing/undo.cpp), so that both hosts leave every list in the same order
// after undo and redo: the selection and the selected surfaces' places when
// recorded; on the first undo, the added surfaces' and vertices' places and
// the removed surfaces' old ones.
struct ac_geometry_record {
    int recorded;
    ac_list *selection_before;
    place_array selected_places;

    int captured;
    place_array added_places, removed_places;
    ac_vertex **added_vertices;
    ac_object **added_vertex_objects;
    int added_vertex_count;
    ac_list *touched;  // objects whose normals change

    int undone;
};

static void *must_malloc(size_t size)
{
    void *block = malloc(size ? size : 1);
    if (!block)
        abort();
    return block;
}

static history_entry *entry_of(Undoable *entry)
{
    for (int i = 0; i < history.count; ++i)
        if (history.entries[i].entry == entry)
            return &history.entries[i];
    return nullptr;
}

static void select_only(ac_list *surfaces)
{
    clear_selection();
    ac_selection_select_surfacelist(surfaces);
}

static void note_object(ac_list **objects, ac_object *object)
{
    if (object && list_index_of(*objects, object) < 0)
        list_add_item(objects, object);
}

static int place_index(const place_array *places, ac_surface *surface)
{
    for (int i = 0; i < places->count; ++i)
        if (places->items[i].surface == surface)
            return i;
    return -1;
}

// The places reordered so that each comes after the place it is to follow
// when that is one of them too: put back in this order, every surface finds
// the one before it already there.
static place_array in_insertion_order(place_array places)
{
    place_array ordered = {(surface_place *)must_malloc((size_t)places.count * sizeof(surface_place)), 0};
    char *taken = (char *)calloc((size_t)places.count + 1, 1);
    int *chain = (int *)must_malloc((size_t)places.count * sizeof(int) + sizeof(int));
    if (!taken)
        abort();
    for (int i = 0; i < places.count; ++i) {
        int length = 0;
        for (int at = i; !taken[at];) {
            chain[length++] = at;
            taken[at] = 1;
            const int before = places.items[at].before ? place_index(&places, places.items[at].before) : -1;
            if (before < 0)
                break;
            at = before;
        }
        while (length > 0)
            ordered.items[ordered.count++] = places.items[chain[--length]];
    }
    free(taken);
    free(chain);
    return ordered;
}

static void put_in_places(const place_array *places)
{
    for (int i = 0; i < places->count; ++i)
        scene_insert_surface_after(places->items[i].object, places->items[i].surface,
                                   places->items[i].before);
}

static void calc_normals(ac_list *objects)
{
    for (; objects; objects = objects->next)
        object_calc_normals_force((ac_object *)objects->item);
}

Undoable::Undoable() : undo_record_(nullptr) {}
Undoable::~Undoable()
{
    if (undo_record_)
        abort();
    history.undo_destroyed++;
}

void Undoable::repeat()
{
    history_entry *record = entry_of(this);
    if (record && record->command) {
        history.running = record->command;
        record->command(0, nullptr);
        history.running = nullptr;
    }
}

UndoableModifyGeometry::UndoableModifyGeometry()
    : added_vertices(nullptr), added_surfaces(nullptr), removed_surfaces(nullptr)
{
    geometry_record_ = (ac_geometry_record *)calloc(1, sizeof *geometry_record_);
    if (!geometry_record_)
        abort();
}

UndoableModifyGeometry::~UndoableModifyGeometry()
{
    ac_geometry_record *r = geometry_record_;
    if (r->undone) {
        for (ac_list *node = added_surfaces; node; node = node->next)
            scene_free_surface((ac_surface *)node->item);
        for (ac_list *node = added_vertices; node; node = node->next)
            scene_free_vertex((ac_vertex *)node->item);
    } else {
        for (ac_list *node = removed_surfaces; node; node = node->next)
            scene_free_surface((ac_surface *)node->item);
    }
    list_free(&added_vertices);
    list_free(&added_surfaces);
    list_free(&removed_surfaces);
    list_free(&r->selection_before);
    list_free(&r->touched);
    free(r->selected_places.items);
    free(r->added_places.items);
    free(r->removed_places.items);
    free(r->added_vertices);
    free(r->added_vertex_objects);
    free(r);
    history.geometry_destroyed++;
}

void UndoableModifyGeometry::record_selection()
{
    ac_geometry_record *r = geometry_record_;
    r->recorded = 1;
    list_free(&r->selection_before);
    r->selection_before = list_copy(selection);
    free(r->selected_places.items);
    r->selected_places.count = 0;
    r->selected_places.items = (surface_place *)must_malloc((size_t)list_count(selection)
                                                            * sizeof(surface_place));
    for (ac_list *node = selection; node; node = node->next) {
        ac_surface *surface = (ac_surface *)node->item;
        ac_object *object = host_of(surface)->owner;
        surface_place place = {surface, object, scene_surface_before(object, surface)};
        r->selected_places.items[r->selected_places.count++] = place;
    }
}

void UndoableModifyGeometry::undo()
{
    ac_geometry_record *r = geometry_record_;
    if (r->undone)
        return;
    r->undone = 1;
    if (!added_vertices && !added_surfaces && !removed_surfaces)
        return;

    if (!r->captured) {
        r->captured = 1;
        place_array added = {
            (surface_place *)must_malloc((size_t)list_count(added_surfaces) * sizeof(surface_place)), 0};
        for (ac_list *node = added_surfaces; node; node = node->next) {
            ac_surface *surface = (ac_surface *)node->item;
            ac_object *object = host_of(surface)->owner;
            surface_place place = {surface, object, scene_surface_before(object, surface)};
            added.items[added.count++] = place;
            note_object(&r->touched, object);
        }
        r->added_places = in_insertion_order(added);
        free(added.items);
        int vertices = list_count(added_vertices);
        r->added_vertices = (ac_vertex **)must_malloc((size_t)vertices * sizeof(ac_vertex *));
        r->added_vertex_objects = (ac_object **)must_malloc((size_t)vertices * sizeof(ac_object *));
        for (ac_list *node = added_vertices; node; node = node->next) {
            ac_vertex *vertex = (ac_vertex *)node->item;
            r->added_vertices[r->added_vertex_count] = vertex;
            r->added_vertex_objects[r->added_vertex_count++] = host_of(vertex)->owner;
        }
        place_array removed = {
            (surface_place *)must_malloc((size_t)list_count(removed_surfaces) * sizeof(surface_place)), 0};
        for (ac_list *node = removed_surfaces; node; node = node->next) {
            const int at = place_index(&r->selected_places, (ac_surface *)node->item);
            if (at < 0)
                continue;  // only a surface selected when recorded can go back
            removed.items[removed.count++] = r->selected_places.items[at];
            note_object(&r->touched, r->selected_places.items[at].object);
        }
        r->removed_places = in_insertion_order(removed);
        free(removed.items);
        free(r->selected_places.items);
        r->selected_places.items = nullptr;
        r->selected_places.count = 0;
    }

    put_in_places(&r->removed_places);
    for (int i = r->added_places.count - 1; i >= 0; --i)
        object_remove_surface(r->added_places.items[i].object, r->added_places.items[i].surface);
    for (int i = r->added_vertex_count - 1; i >= 0; --i)
        scene_take_out_vertex(r->added_vertex_objects[i], r->added_vertices[i]);
    calc_normals(r->touched);
    if (r->recorded)
        select_only(r->selection_before);
    redraw_all();
}

void UndoableModifyGeometry::redo()
{
    ac_geometry_record *r = geometry_record_;
    if (!r->undone)
        return;
    r->undone = 0;
    if (!r->captured)
        return;  // the undo found nothing to take back
    for (int i = 0; i < r->added_vertex_count; ++i)
        object_add_vertex_head(r->added_vertex_objects[i], r->added_vertices[i]);
    put_in_places(&r->added_places);
    for (int i = 0; i < r->removed_places.count; ++i)
        object_remove_surface(r->removed_places.items[i].object, r->removed_places.items[i].surface);
    calc_normals(r->touched);
    history_entry *record = entry_of(this);
    select_only(record ? record->selection_after : nullptr);
    redraw_all();
}

static void check_virtual_table(Undoable *entry)
{
    const void *const *table = *(const void *const *const *)entry;
    // The host's members under their MSVC names (x64: a 64-bit `this`, E,
    // and the one calling convention, A; 32-bit x86: thiscall, E).
    static const char *const host_slots[3] = {
#ifdef _WIN64
        "?undo@UndoableModifyGeometry@@UEAAXXZ",
        "?redo@UndoableModifyGeometry@@UEAAXXZ",
        "?repeat@Undoable@@UEAAXXZ",
#else
        "?undo@UndoableModifyGeometry@@UAEXXZ",
        "?redo@UndoableModifyGeometry@@UAEXXZ",
        "?repeat@Undoable@@UAEXXZ",
#endif
    };
    int ok = host_address_in_library(history.plugin, table[0])
             && host_address_in_library(history.plugin, table[1]);
#ifdef _WIN32
    for (int i = 0; i < 3; ++i)
        ok = ok && host_follow_import_thunk(table[2 + i]) == host_own_export(host_slots[i]);
#else
    (void)host_slots;
#endif
    history.vtable_checked++;
    history.vtable_ok += ok;
}

// A host class the plug-in's entry does not derive from.
class UndoableSelectionChange : public Undoable {
public:
    void execute() override {}
    void undo() override {}
    void redo() override {}
};

#ifdef _WIN32
// The compiler's run-time type records in the MSVC ABI: the complete-object
// locator in the slot before the virtual table, the class hierarchy it
// names, and one base-class record per class in it, the class itself
// first.  On 32-bit x86 the records name each other by address.  On x64
// they hold offsets from the image's base instead (a 32-bit field reaches
// anywhere in an image), and the locator, signature 1, holds its own
// offset too, so that the runtime finds the base from the locator alone.
#ifdef _WIN64
typedef uint32_t type_record_ref;
enum { LOCATOR_SIGNATURE = 1 };
#else
typedef const void *type_record_ref;
enum { LOCATOR_SIGNATURE = 0 };
#endif
struct type_descriptor {
    const void *vftable;
    void *name_cache;
    char decorated_name[1];
};
struct base_class {
    type_record_ref type;
    uint32_t contained_bases;
    int32_t member_offset, vbtable_offset, vbase_offset;
    uint32_t attributes;
    type_record_ref hierarchy;
};
struct class_hierarchy {
    uint32_t signature, attributes, base_count;
    type_record_ref bases;  // an array of base_count references to base_class
};
struct object_locator {
    uint32_t signature, offset, constructor_offset;
    type_record_ref type;
    type_record_ref hierarchy;
#ifdef _WIN64
    uint32_t self;
#endif
};

static const void *type_record(const void *image, type_record_ref ref)
{
#ifdef _WIN64
    return (const unsigned char *)image + ref;
#else
    (void)image;
    return ref;
#endif
}

// The plug-in's records: its own, in its own image, naming its class and
// then the host's two; the host's runtime only ever compares names.
static int plugin_type_records_ok(const void *const *table, const std::type_info &type)
{
    const object_locator *locator = (const object_locator *)table[-1];
    const void *image = history.plugin;
    if (!host_address_in_library(history.plugin, locator) || locator->signature != LOCATOR_SIGNATURE
        || locator->offset)
        return 0;
#ifdef _WIN64
    if ((const unsigned char *)locator - locator->self != (const unsigned char *)image)
        return 0;
#endif
    if (type_record(image, locator->type) != (const void *)&type)
        return 0;
    static const char *const names[3] = {".?AVUndoableSculptyExtrude@@", ".?AVUndoableModifyGeometry@@",
                                         ".?AVUndoable@@"};
    const class_hierarchy *hierarchy = (const class_hierarchy *)type_record(image, locator->hierarchy);
    if (!host_address_in_library(history.plugin, hierarchy) || hierarchy->base_count != 3)
        return 0;
    const type_record_ref *bases = (const type_record_ref *)type_record(image, hierarchy->bases);
    const type_descriptor *host_base = nullptr;
    for (int i = 0; i < 3; ++i) {
        const base_class *record = (const base_class *)type_record(image, bases[i]);
        const type_descriptor *base = (const type_descriptor *)type_record(image, record->type);
        if (!host_address_in_library(history.plugin, base) || strcmp(base->decorated_name, names[i]) != 0
            || record->member_offset != 0 || !host_address_in_library(history.plugin, base->vftable))
            return 0;
        if (i == 1)
            host_base = base;
    }
    // The base's descriptor is the plug-in's copy, not the host's.
    return (const void *)host_base != (const void *)&typeid(UndoableModifyGeometry);
}
#else
// Itanium: the type information in the slot before the virtual table; the
// plug-in's class names the host's own UndoableModifyGeometry as its base.
static int plugin_type_records_ok(const void *const *table, const std::type_info &type)
{
    const auto *single = dynamic_cast<const abi::__si_class_type_info *>(&type);
    return table[-1] == (const void *)&type && single
           && single->__base_type == &typeid(UndoableModifyGeometry);
}
#endif

// The entry's type as a host may ask it: a geometry change, not some other
// kind of entry, whose own class is the plug-in's.
static void check_type(Undoable *entry)
{
    const std::type_info &type = typeid(*entry);
#ifdef _WIN32
    int named = strcmp(type.raw_name(), ".?AVUndoableSculptyExtrude@@") == 0
                && strcmp(type.name(), "class UndoableSculptyExtrude") == 0;
#else
    int named = strcmp(type.name(), "22UndoableSculptyExtrude") == 0;
#endif
    int ok = named && type != typeid(UndoableModifyGeometry)
             && dynamic_cast<UndoableModifyGeometry *>(entry) == static_cast<UndoableModifyGeometry *>(entry)
             && dynamic_cast<UndoableModifyGeometry *>(entry) != nullptr
             && dynamic_cast<UndoableSelectionChange *>(entry) == nullptr
             && plugin_type_records_ok(*(const void *const *const *)entry, type);
    history.type_checked++;
    history.type_ok += ok;
}

// Destroys the entries from `keep` on, the newest first.
static void drop_from(int keep)
{
    while (history.count > keep) {
        history_entry *record = &history.entries[--history.count];
        delete record->entry;
        list_free(&record->selection_after);
    }
    if (history.done > keep)
        history.done = keep;
}

extern "C" int add_undoable(const char *label, Undoable *entry)
{
    if (!entry)
        return 0;
    // The undone entries can no longer be redone.
    drop_from(history.done);
    if (history.count == history.room) {
        int room = history.room ? 2 * history.room : 16;
        history_entry *entries = (history_entry *)must_malloc((size_t)room * sizeof *entries);
        if (history.count)
            memcpy(entries, history.entries, (size_t)history.count * sizeof *entries);
        free(history.entries);
        history.entries = entries;
        history.room = room;
    }
    check_virtual_table(entry);
    check_type(entry);
    history_entry *record = &history.entries[history.count++];
    snprintf(record->label, sizeof record->label, "%s", label ? label : "(null)");
    record->entry = entry;
    record->command = history.running;
    entry->execute();
    record->selection_after = list_copy(selection);
    history.done = history.count;
    return 1;
}

int host_history_undo(void)
{
    if (history.done == 0)
        return 0;
    history.entries[--history.done].entry->undo();
    return 1;
}

int host_history_redo(void)
{
    if (history.done == history.count)
        return 0;
    history.entries[history.done++].entry->redo();
    return 1;
}

int host_run_command_line(const char *command_line)
{
    const char *prefix = "ac3d ";
    if (strncmp(command_line, prefix, strlen(prefix)) != 0)
        return -1;
    if (!registry.command || strcmp(command_line + strlen(prefix), registry.command_name) != 0)
        return -1;
    history.running = registry.command;
    int result = registry.command(0, nullptr);
    history.running = nullptr;
    return result;
}

// Deletes every entry through its virtual destructor, newest first.
void host_destroy_history(void)
{
    drop_from(0);
}
