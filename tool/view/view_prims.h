// The page's prims and model, made from what check measures: every grid
// the viewer builds from a map, with each vertex's distance to the model.
#pragma once

#include "view_page.h"

#include "sculpt/map_assessment.h"

// The prim of `type` stitching from `map`: its grids at every level, each
// with the Mirror and Inside Out boxes off and on, the viewer's placeholder
// where it refuses the map.  With `frame` and `model`, each face gets its
// distance to the model (the prim carried back through the map's frame, as
// check carries it) and `figures` gives check's figures for the map.
view_prim make_view_prim(const sculpt_image &map, sculpt_type type, int map_index, const map_frame *frame,
                         const model_reference *model, const map_assessment *figures);

// Sets the object's model from triangles in model space (three corners a
// triangle): in world axes, corners shared by triangles stored once.
void set_view_model(view_object &object, const std::vector<point3> &triangles);
