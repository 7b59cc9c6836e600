// How a sculpt map's colours stand for a model's positions, and the prim
// that shows them in-world.
//
// Both ways of making a map put the model's mirrored x in red (channel 0),
// its z in green (channel 1) and its y in blue (channel 2); the viewer reads
// red, green and blue as the prim's X, Y and Z.  So model (x, y, z) is the
// world's (-x, z, y): the model's y axis becomes the world's up, and the
// turn keeps the model's handedness.  The exporter spans all three channels
// with the box's longest side, from the box's low corner; a bake spans each
// channel with its own axis's extent.
#pragma once

#include "sculpt_decode.h"
#include "surface_distance.h"

struct map_frame {
    point3 low = {0, 0, 0};   // model space
    point3 span = {0, 0, 0};  // model extent that channel 0, 2, 1 covers: x, y, z
};

// The exporter's frame for the box low..high: the longest side on every axis.
map_frame exporter_frame(point3 low, point3 high);
// A bake's frame: each axis its own extent.
map_frame bake_frame(point3 low, point3 high);

// The model-space point that a decoded unit-cube position (each axis -0.5
// to 0.5, as sculpt_decode gives it) stands for.
point3 model_point(const map_frame &frame, sculpt_vec3 local);

// The prim that shows the map where the model is: its size and the
// position of its centre, in world axes (model units taken as metres and
// multiplied by `scale`).  The world's size is at least 0.01 a side, so a
// flat axis gets that.
struct prim_placement {
    point3 size;
    point3 position;
};
constexpr double PRIM_MIN_SIDE = 0.01;
constexpr double PRIM_MAX_SIDE = 64;
prim_placement place_prim(const map_frame &frame, double scale = 1);

// The model-space point in world axes: (-x, z, y) times `scale`.
point3 world_point(point3 model, double scale = 1);
