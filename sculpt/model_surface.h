// A model object's surface as the exporter draws it, and the frame in which
// the exporter turns positions into colours, so that a decoded map can be
// carried back into the model's own space and compared with it.
#pragma once

#include "sculpt_decode.h"
#include "surface_distance.h"

#include "standin/standin.h"

#include <vector>

// The exporter's normalisation: positions relative to the low corner of the
// bounding box, divided by its longest side.
struct model_frame {
    point3 low = {0, 0, 0};
    point3 extent = {0, 0, 0};  // per axis
    double longest = 0;
};

struct model_surface {
    model_frame frame;
    std::vector<point3> triangles;  // three corners a triangle
};

// The geometry the exporter reads (the subdivided form when there is one),
// cut into the same triangles it draws (host_object_triangles), and the
// frame of all its vertices, used or not, as the exporter's bounding box.
model_surface read_model_surface(ac_object *object);

// The model-space point that a decoded unit-cube position stands for.  The
// map holds red = 1 - x', green = z', blue = y' and the viewer reads red,
// green and blue as X, Y and Z, less a half; this undoes both.
point3 model_point(const model_frame &frame, sculpt_vec3 local);
