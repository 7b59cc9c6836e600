// The scene the test host exports and extrudes: a UV sphere of 32 by 32
// quads whose texture coordinates tile the unit square, and a small tree
// (a group holding a box, a pyramid with a mesh child, an object without
// vertices and a light) below a world object.
#pragma once

#include "host_scene.h"

struct test_scene {
    ac_object *root;
    ac_object *sphere;
    ac_object *trunk;
};

test_scene build_test_scene(void);

// The mesh objects that get a file, in the order the exporter meets them.
enum {
    TEST_SCENE_FILES = 4
};
extern const char *const test_scene_files[TEST_SCENE_FILES];
