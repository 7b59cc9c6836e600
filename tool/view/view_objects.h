// The page's objects: the prims bake makes of a mesh object (one, or one
// for each piece a fit lays a grid on), each with every stitching type and
// measured as check measures them; a mesh object with the map given for
// it; a map alone.
#pragma once

#include "view_page.h"

#include "sculpt/object_bake.h"
#include "sculpt/run_message.h"

struct ac_object;

struct view_bake_request {
    bake_method method = BAKE_AUTO;
    int width = 64, height = 64;
    // The type shown first: the best, or the one given; the bake of that
    // type is the one whose notices the user reads.
    bool each_best = true;
    sculpt_type type = SCULPT_SPHERE;
};

// The prims of mesh object `number` (1 for the first with vertices) as
// bake makes them, one view object each; `messages` gets the notices of
// the bake of the type shown first, and an error when no bake makes a prim.
std::vector<view_object> view_baked_object(ac_object *object, int number, const view_bake_request &request,
                                           std::vector<run_message> *messages);

// A mesh object shown with a map given for it, taken as bake makes its
// maps (each axis over the extent of the triangles drawn).
view_object view_object_with_map(ac_object *object, int number, const sculpt_image &map, const std::string &file);

// A map alone, in its unit box.
view_object view_map_alone(const sculpt_image &map, const std::string &file);
