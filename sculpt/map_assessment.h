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
    // Whether the model's faces are wound one way (surface_topology.h), so
    // that they tell its outside: a fold is measured against it.
    bool wound_one_way = true;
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

    // The same at each level of detail, lowest (0) first: the viewer shows
    // the lower ones from a distance, and their grids read other pixels.
    // levels[SCULPT_HIGHEST_LEVEL] holds the figures above.
    // The surfaces' distance grows at the lower levels as their facets
    // widen; the distance of the grid's vertices from the model does not,
    // where each vertex reads the pixel of its own place: `vertices_percent`
    // (the largest) tells a lower grid landing on the wrong pixels.
    struct level_deviation {
        double largest_percent = 0;
        double rms_percent = 0;
        double prim_to_model_percent = 0;
        double model_to_prim_percent = 0;
        double vertices_percent = 0;
    };
    level_deviation levels[SCULPT_HIGHEST_LEVEL + 1];
    // The level whose vertices stray farthest, when that is a lower level
    // and by more than LEVEL_NOTICED_PERCENT beyond the highest's; else the
    // highest.
    int worst_level = SCULPT_HIGHEST_LEVEL;

    // The share of the prim's area (highest level, percent) whose faces,
    // as the viewer winds them with Inside Out unticked, point against the
    // model's surface at its nearest point: a prim folding over itself, or
    // inside out.  Not measured (`folds_measured` false) when the model's
    // own faces are not wound one way.
    bool folds_measured = false;
    double folded_percent = 0;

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

// About two and a half colour steps of the prim's side: what a lower
// level's vertices may stray beyond the highest's before the level counts
// as reading the wrong pixels.
constexpr double LEVEL_NOTICED_PERCENT = 1;

// A prim whose faces point against the model over more than this share
// of its area (percent) folds visibly, or is inside out: it does not
// follow its model, whatever its distance.
constexpr double FOLDED_NOTICED_PERCENT = 1;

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
// unfolded (FOLDED_NOTICED_PERCENT) before folded, then the smallest
// largest deviation; types within 0.01 percentage points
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
