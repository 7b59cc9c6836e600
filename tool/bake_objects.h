// The work of `qelmprims bake` once its options are read: each mesh object
// with vertices baked into its prims' maps (one by its texture layout, or
// one for each piece the fit lays a grid on), the maps written, the prims
// measured, and a picture of each written beside its map when asked.  The
// report it gives is what bake prints, as a table or JSON.
#pragma once

#include "sculpt/map_assessment.h"
#include "sculpt/object_bake.h"
#include "sculpt/run_message.h"

#include <string>
#include <vector>

struct ac_object;

// The first half: every object's prims made in memory, so that their
// files can be named (a fit of several pieces names them as twins).
struct planned_bakes {
    std::vector<ac_object *> objects;  // those with vertices
    std::vector<object_bake> bakes;    // one for each object
    // The object of each prim, in the order of the objects and their
    // pieces: what the maps are named after.  An object that gets no prim
    // is there once all the same, as the exporter counts it.
    std::vector<ac_object *> owners;
};
planned_bakes plan_bakes(const std::vector<ac_object *> &objects, const object_bake_request &request);

struct bake_objects_request {
    bool png = false;  // write PNG files, else Targa
    bool preview = false;
    std::vector<std::string> files;  // each prim's map, in the order of planned_bakes::owners
};

struct baked_object {
    int number = 0;  // 1 for the first object of the request
    int piece = 0;   // 1 for the first of an object's several prims; 0 when it has one
    std::string name;  // empty with `named` false when the object has none
    bool named = false;
    std::string file;
    bake_method method = BAKE_LAYOUT;
    sculpt_type type = SCULPT_SPHERE;
    prim_placement prim;
    map_assessment assessment;
};

struct bake_report {
    std::vector<baked_object> objects;  // those whose map was written
    // What the user is told while the bake runs, in order: the notices of
    // the fit (pieces left out, holes spanned), the errors that stop an
    // object's bake or its picture, and the pictures written.
    std::vector<run_message> messages;
    bool failed = false;  // a bake, a write or a picture failed, or the viewer refuses a map
};

bake_report bake_objects(const planned_bakes &plan, const bake_objects_request &request);
