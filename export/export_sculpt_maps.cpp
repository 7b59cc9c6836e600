#include "export_sculpt_maps.h"

#include <assert.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "common/output_name.h"
#include "position_map.h"
#include "write_sculpt_map.h"
#include "written_names.h"

int count_objects_of_type(ac_object *object, int type)
{
    int count = ac_object_get_type(object) == type ? 1 : 0;
    ac_list *children = ac_object_get_childrenlist(object);
    int num_children = ac_object_get_num_children(object);
    for (int i = 0; i < num_children; ++i)
        count += count_objects_of_type((ac_object *)list_get_item(children, i), type);
    return count;
}

// The object's output name, made unique within this export: when an
// earlier object's map has the name already, the first of "NAME-2_FILE",
// "NAME-3_FILE", ... that none has.  Of n names written, at most n can be
// taken, so the search ends by number n + 2; it starts where the last
// search for the same name ended, so that many objects named alike are
// numbered in time linear in their count.
static bool form_unique_output_name(ac_object *object, const char *file_name, bool per_object_names,
                                    written_names *written, char *output_name)
{
    if (!form_output_name(object, file_name, per_object_names, output_name))
        return false;
    int *next = per_object_names ? written_names_next_number(written, output_name) : NULL;
    if (!next)
        return true;
    int number = *next;
    for (;; ++number) {
        if (!form_numbered_output_name(object, file_name, per_object_names, number, output_name))
            return false;
        if (!written_names_contain(written, output_name))
            break;
    }
    *next = number + 1;
    return true;
}

// Draws and writes one mesh object.  Its map lives only here, so at most
// one exists however deep the tree is, and it is freed on every path.
static bool export_object(ac_object *object, const char *file_name, bool per_object_names,
                          written_names *written)
{
    char output_name[OUTPUT_NAME_MAX];
    if (!form_unique_output_name(object, file_name, per_object_names, written, output_name)) {
        // Never cut short silently: a shortened name would be a different
        // file, perhaps another object's.  No file was opened, so errno
        // would still hold whatever an earlier call left there; the
        // reason is set for whoever reads it behind the dialog.
        errno = ENAMETOOLONG;
        message_dialog("Could not write to file %s.", output_name);
        return false;
    }
    // Taken from here on, whether or not the file gets written: a failure
    // ends the walk anyway.
    if (per_object_names && !written_names_add(written, output_name)) {
        errno = ENOMEM;
        message_dialog("Could not allocate memory for exported map data.");
        return false;
    }

    unsigned char *map = (unsigned char *)malloc(POSITION_MAP_BYTES);
    if (!map) {
        errno = ENOMEM;
        message_dialog("Could not allocate memory for exported map data.");
        return false;
    }
    memset(map, 0, POSITION_MAP_BYTES);

    sample_position_map(object, map);
    if (!write_sculpt_map(map, output_name)) {
        message_dialog("Could not write to file %s.", output_name);
        free(map);
        return false;
    }
    free(map);
    return true;
}

static bool export_subtree(ac_object *object, const char *file_name, bool per_object_names,
                           written_names *written)
{
    if (ac_object_get_type(object) == AC_OBJECT_MESH && ac_object_get_num_vertices(object) > 0) {
        if (!export_object(object, file_name, per_object_names, written))
            return false;
    }

    // Groups and the root are walked through; a failure below ends the walk.
    ac_list *children = ac_object_get_childrenlist(object);
    int num_children = ac_object_get_num_children(object);
    for (int i = 0; i < num_children; ++i) {
        if (!export_subtree((ac_object *)list_get_item(children, i), file_name, per_object_names, written))
            return false;
    }
    return true;
}

bool export_object_tree(ac_object *object, const char *file_name, bool per_object_names)
{
    assert(object && file_name);
    written_names written;
    written_names_init(&written);
    const bool exported = export_subtree(object, file_name, per_object_names, &written);
    written_names_free(&written);
    return exported;
}

int export_sculpt_maps(const char *file_name, ac_object *root)
{
    bool per_object_names = count_objects_of_type(root, AC_OBJECT_MESH) > 1;
    if (export_object_tree(root, file_name, per_object_names)) {
        display_message("Done.");
        return 1;
    }
    message_dialog("Error exporting model.");
    return 0;
}
