// How a sculpt map fares in the viewer, and how closely the prim it builds
// follows the model it was made from: the one assessment behind check,
// preview and bake.
#pragma once

#include "black_pixels.h"
#include "map_frame.h"
#include "sculpt_area.h"
#include "sculpt_decode.h"
#include "sculpt_image.h"
#include "surface_distance.h"
#include "surface_topology.h"
#include "textured_surface.h"
#include "viewer_path.h"

#include <string>
#include <vector>

// The model side of a comparison, built once and measured against each
// stitching type.
struct model_reference {
    std::vector<point3> triangles;  // three corners a triangle, model space
    surface_index index;
    double longest = 0;  // the triangles' box's longest side: the unit of the percentages
};
model_reference make_model_reference(const textured_surface &surface);

struct map_assessment {
    sculpt_type type = SCULPT_SPHERE;
    viewer_verdict viewer;

    // The distance between the prim (at the highest level, carried back to
    // model space through the map's frame) and the model, in percent of the
    // model's longest side, measured both ways: from the prim to the model,
    // which finds what the prim adds (spikes, folds), and from the model to
    // the prim, which finds what it leaves out (a tube stitched as a torus
    // loses its end and doubles its wall).  `largest` and `rms` are the
    // larger of the two ways.
    bool measured = false;  // false when the model or the map has no extent
    double largest_percent = 0;
    double rms_percent = 0;
    double prim_to_model_percent = 0;  // largest, each way
    double model_to_prim_percent = 0;

    // The way to the viewer (viewer_path.h): the map is measured as the
    // viewer reads it, halved when it is larger than the viewer keeps.
    int halvings = 0;
    bool lossless = true;
    bool power_of_two = true;
    std::string viewer_path;  // what that way changes, as a clause; empty when nothing

    black_pixel_count black;
    // Pixels read whose block of the exporter's drawing was partly undrawn:
    // their colours were pulled towards black.  -1 when not known.
    int partly_undrawn = -1;
};

// `drawn` gives, for each map pixel (row 0 at the bottom), how many of the
// drawing's pixels that it averages were drawn, of `drawn_full`; null when
// not known (a baked map has every pixel drawn).
map_assessment assess_sculpt_map(const sculpt_image &map, sculpt_type type, const map_frame &frame,
                                 const model_reference &model, const std::vector<int> *drawn = nullptr,
                                 int drawn_full = 0);

// The order in which the types are offered when they fit alike: the
// viewer's default first, then the closed shapes before the open sheet.
constexpr sculpt_type PREFERRED_TYPES[] = {SCULPT_SPHERE, SCULPT_CYLINDER, SCULPT_TORUS, SCULPT_PLANE};

// Orders assessments of one map, the best first: accepted before refused,
// then the smallest largest deviation; types within 0.01 percentage points
// of the best count as alike, and of those the one that the object's
// surface suggests by its shape (`shape`, when given: a closed surface
// with a handle a torus, and so on) leads, else the one first in
// PREFERRED_TYPES.
void rank_assessments(std::vector<map_assessment> &all, const surface_topology *shape = nullptr);

// Assesses the map with each of the four types, ranked.
std::vector<map_assessment> assess_every_type(const sculpt_image &map, const map_frame &frame,
                                              const model_reference &model,
                                              const std::vector<int> *drawn = nullptr, int drawn_full = 0,
                                              const surface_topology *shape = nullptr);
