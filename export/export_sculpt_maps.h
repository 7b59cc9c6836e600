// The sculpt-map exporter: the callback the host runs for the "SCULPTY"
// format, and the walk over the object tree behind it.
#pragma once

#include "../host/ac_host.h"

// The exporter callback.  Writes one sculpt map for every mesh object under
// `root` and tells the user how the export ended: 1 when every file was
// written, 0 after the first failure.
int export_sculpt_maps(const char *file_name, ac_object *root);

// How many objects of host type `type` the subtree of `object` holds,
// `object` itself included.
int count_objects_of_type(ac_object *object, int type);

// Writes `object` if it is a mesh object, then the subtrees of its children
// in their list order.  With `per_object_names` each file is named after its
// object beside `file_name`, and an object whose name an earlier file of
// the walk has takes the first free "NAME-2_FILE", "NAME-3_FILE", ...;
// otherwise the one file takes `file_name`.
// Returns false at the first failure, having shown its dialog.
bool export_object_tree(ac_object *object, const char *file_name, bool per_object_names);
