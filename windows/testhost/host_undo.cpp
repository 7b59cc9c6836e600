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

struct ac_geometry_record {
    ac_list *selection_before;
    int undone;
};

static history_entry *entry_of(Undoable *entry)
{
    for (int i = 0; i < history.count; ++i)
        if (history.entries[i].entry == entry)
            return &history.entries[i];
    return nullptr;
}

// The objects that the surfaces of `list` belong to, each once.
static void add_owners(ac_list **objects, ac_list *surfaces)
{
    for (; surfaces; surfaces = surfaces->next) {
        ac_object *object = host_of((ac_surface *)surfaces->item)->owner;
        if (object && list_index_of(*objects, object) < 0)
            list_add_item(objects, object);
    }
}

static void recalculate_normals(ac_list *added, ac_list *removed)
{
    ac_list *objects = nullptr;
    add_owners(&objects, added);
    add_owners(&objects, removed);
    for (ac_list *node = objects; node; node = node->next)
        object_calc_normals_force((ac_object *)node->item);
    list_free(&objects);
}

static void select_only(ac_list *surfaces)
{
    clear_selection();
    ac_selection_select_surfacelist(surfaces);
}

Undoable::Undoable() : undo_record_(nullptr) {}
// The host keeps its history outside the entries, so the entry's own
// record stays empty.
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
    if (geometry_record_->undone) {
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
    list_free(&geometry_record_->selection_before);
    free(geometry_record_);
    history.geometry_destroyed++;
}

void UndoableModifyGeometry::record_selection()
{
    list_free(&geometry_record_->selection_before);
    geometry_record_->selection_before = list_copy(selection);
}

void UndoableModifyGeometry::undo()
{
    if (geometry_record_->undone)
        return;
    int count = list_count(removed_surfaces);
    for (int i = count - 1; i >= 0; --i) {
        host_surface *surface = host_of((ac_surface *)list_get_item(removed_surfaces, i));
        list_insert_at(&surface->owner->surfaces, surface->removed_index, &surface->pub);
    }
    for (ac_list *node = added_surfaces; node; node = node->next) {
        host_surface *surface = host_of((ac_surface *)node->item);
        list_remove_item(&surface->owner->surfaces, &surface->pub);
        list_remove_item(&selection, &surface->pub);
    }
    for (ac_list *node = added_vertices; node; node = node->next) {
        host_vertex *vertex = host_of((ac_vertex *)node->item);
        list_remove_item(&vertex->owner->vertices, &vertex->pub);
    }
    select_only(geometry_record_->selection_before);
    recalculate_normals(added_surfaces, removed_surfaces);
    geometry_record_->undone = 1;
}

void UndoableModifyGeometry::redo()
{
    if (!geometry_record_->undone)
        return;
    for (ac_list *node = added_vertices; node; node = node->next)
        object_add_vertex_head(host_of((ac_vertex *)node->item)->owner, (ac_vertex *)node->item);
    for (ac_list *node = added_surfaces; node; node = node->next)
        object_add_surface_head(host_of((ac_surface *)node->item)->owner, (ac_surface *)node->item);
    for (ac_list *node = removed_surfaces; node; node = node->next) {
        ac_surface *surface = (ac_surface *)node->item;
        object_remove_surface(host_of(surface)->owner, surface);
    }
    history_entry *record = entry_of(this);
    select_only(record ? record->selection_after : nullptr);
    recalculate_normals(added_surfaces, removed_surfaces);
    geometry_record_->undone = 0;
}

// The plug-in's entry must carry the MSVC table: its own deleting
// destructor and execute, then the host's undo, redo and repeat.  Only the
// loaded Windows image can show where its slots lead.
static void check_virtual_table(Undoable *entry)
{
    const void *const *table = *(const void *const *const *)entry;
    static const char *const host_slots[3] = {
        "?undo@UndoableModifyGeometry@@UAEXXZ",
        "?redo@UndoableModifyGeometry@@UAEXXZ",
        "?repeat@Undoable@@UAEXXZ",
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
// The compiler's run-time type records in the MSVC ABI for 32-bit x86:
// the complete-object locator in the slot before the virtual table, the
// class hierarchy it names, and one base-class record per class in it,
// the class itself first.
struct type_descriptor {
    const void *vftable;
    void *name_cache;
    char decorated_name[1];
};
struct class_hierarchy;
struct base_class {
    const type_descriptor *type;
    uint32_t contained_bases;
    int32_t member_offset, vbtable_offset, vbase_offset;
    uint32_t attributes;
    const class_hierarchy *hierarchy;
};
struct class_hierarchy {
    uint32_t signature, attributes, base_count;
    const base_class *const *bases;
};
struct object_locator {
    uint32_t signature, offset, constructor_offset;
    const type_descriptor *type;
    const class_hierarchy *hierarchy;
};

// The plug-in's records: its own, in its own image, naming its class and
// then the host's two; the host's runtime only ever compares names.
static int plugin_type_records_ok(const void *const *table, const std::type_info &type)
{
    const object_locator *locator = (const object_locator *)table[-1];
    if (!host_address_in_library(history.plugin, locator) || locator->signature || locator->offset
        || (const void *)locator->type != (const void *)&type)
        return 0;
    static const char *const names[3] = {".?AVUndoableSculptyExtrude@@", ".?AVUndoableModifyGeometry@@",
                                         ".?AVUndoable@@"};
    const class_hierarchy *hierarchy = locator->hierarchy;
    if (!host_address_in_library(history.plugin, hierarchy) || hierarchy->base_count != 3)
        return 0;
    for (int i = 0; i < 3; ++i) {
        const type_descriptor *base = hierarchy->bases[i]->type;
        if (!host_address_in_library(history.plugin, base) || strcmp(base->decorated_name, names[i]) != 0
            || hierarchy->bases[i]->member_offset != 0
            || !host_address_in_library(history.plugin, base->vftable))
            return 0;
    }
    // The base's descriptor is the plug-in's copy, not the host's.
    return (const void *)hierarchy->bases[1]->type != (const void *)&typeid(UndoableModifyGeometry);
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

extern "C" int add_undoable(const char *label, Undoable *entry)
{
    if (history.count == HISTORY_MAX)
        abort();
    check_virtual_table(entry);
    check_type(entry);
    history_entry *record = &history.entries[history.count++];
    snprintf(record->label, sizeof record->label, "%s", label ? label : "(null)");
    record->entry = entry;
    record->command = history.running;
    entry->execute();
    record->selection_after = list_copy(selection);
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
    while (history.count > 0) {
        history_entry *record = &history.entries[--history.count];
        delete record->entry;
        list_free(&record->selection_after);
    }
}
