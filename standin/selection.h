// The selection: an ordered set of surfaces.
//
// The host functions of host/ac_host.h (find_selected_whole_surfaces,
// ac_selection_get_edges_external, clear_selection, ...) work on it; this
// is the part the tool, the tests and the undo history use.  Surfaces keep
// the order in which they were selected, and every operation on one
// surface takes constant time, so no call scans the whole selection unless
// it hands out the whole selection.
#pragma once

#include "scene.h"

#include <string>
#include <vector>

// Adds a surface that stands in an object to the end of the selection;
// one already selected keeps its place.
void selection_add(ac_surface *surface);
// Takes a surface out of the selection, if it is there.  The host calls
// it before a surface is deleted, so the selection never holds a freed one.
void selection_remove(ac_surface *surface);
bool selection_has(ac_surface *surface);
// The selected surfaces in selection order (those in an object).
std::vector<ac_surface *> selection_surfaces();
size_t selection_size();

// Selects surfaces of `object` by their 0-based index in its surface list.
// An index outside the list selects nothing and gives false with an error
// naming the index and the number of surfaces.
bool select_surfaces_by_index(ac_object *object, const std::vector<int> &indices, std::string *error);
// Selects every surface of every object under `root` (itself included)
// whose material index is `material`, in depth-first order; returns how
// many it selected.
int select_surfaces_by_material(ac_object *root, int material);
