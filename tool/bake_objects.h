// The work of `qelmprims bake` once its options are read: each mesh object
// with vertices baked into its map, the map written, the prim measured,
// and a picture of it written beside the map when asked.  The report it
// gives is what bake prints, as a table or JSON.
#pragma once

#include "sculpt/bake_map.h"
#include "sculpt/map_assessment.h"
#include "sculpt/run_message.h"

#include <string>
#include <vector>

struct ac_object;

struct bake_objects_request {
    bake_request map;  // size and type
    bool png = false;  // write PNG files, else Targa
    bool preview = false;
    std::vector<ac_object *> objects;  // those with vertices
    std::vector<std::string> files;    // each object's map
};

struct baked_object {
    int number = 0;  // 1 for the first object of the request
    std::string name;  // empty with `named` false when the object has none
    bool named = false;
    std::string file;
    prim_placement prim;
    map_assessment assessment;
};

struct bake_report {
    std::vector<baked_object> objects;  // those whose map was written
    // What the user is told while the bake runs, in order: the errors that
    // stop an object's bake or its picture, and the pictures written.
    std::vector<run_message> messages;
    bool failed = false;  // a bake, a write or a picture failed, or the viewer refuses a map
};

bake_report bake_objects(const bake_objects_request &request);
