// The selection inside the stand-in.
//
// The host functions of host/ac_host.h (find_selected_whole_surfaces,
// ac_selection_get_edges_external, clear_selection, ...) and those of
// standin.h work on one ordered set of surfaces.  Each selected surface
// holds its place in the selection's order, so selecting, deselecting and
// asking take no lookup, and no call scans the whole selection unless it
// hands out the whole selection.
#pragma once

#include "standin/scene/scene.h"
#include "standin/standin.h"

// Takes a surface out of the selection, if it is there.  The host calls
// it before a surface is deleted, so the selection never holds a freed one.
void selection_remove(ac_surface *surface);
