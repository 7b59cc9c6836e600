// The page `qelmprims view` writes: the prims and their model, as records
// the command fills, and the one self-contained HTML file made of them
// (three.js, the page's script and its data in one file, read from file://
// with no network).
#pragma once

#include "sculpt/sculpt_decode.h"
#include "sculpt/surface_distance.h"

#include <cstdint>
#include <string>
#include <vector>

// The prim's grid at one level with one setting of the Mirror and Inside
// Out boxes, as the viewer builds it (its placeholder when it refuses the
// map at that level).
struct view_grid {
    bool mirror = false;
    bool invert = false;
    int level = SCULPT_HIGHEST_LEVEL;
    bool placeholder = false;
    sculpt_mesh mesh;             // positions in the prim's unit cube, world axes
    std::vector<int> triangles;   // three indices a triangle, as sculpt_mesh_triangles cuts the grid
    // Per triangle: the largest distance of its surface to the model, in
    // percent of the model's longest side; empty without a model.
    std::vector<float> distance;
};

// What one stitching type makes of an object: the map (baked for the type,
// or the one given), the viewer's verdict, check's figures and the grids.
struct view_prim {
    sculpt_type type = SCULPT_SPHERE;
    int map = 0;  // index into view_object::maps
    bool refused = false;
    bool measured = false;  // false without a model, or when either has no extent
    double largest_percent = 0, rms_percent = 0;
    std::vector<view_grid> grids;  // every level, each with the four settings
};

struct view_map {
    std::string file;  // the map's file, or "" for one baked in memory
    int width = 0, height = 0;
    std::vector<uint8_t> png;  // the map's picture
};

struct view_object {
    std::string name;  // as the model gives it; empty with `named` false
    bool named = false;
    point3 size = {1, 1, 1};      // the prim's size in-world, world axes
    point3 position = {0, 0, 0};  // its centre
    // The type that fits best, as check ranks them; none without a model.
    bool ranked = false;
    sculpt_type best = SCULPT_SPHERE;
    std::vector<view_map> maps;
    std::vector<view_prim> prims;  // one per type offered
    std::vector<std::string> advice;  // check's advice about the object
    // The object's triangles in world axes: corners and three indices a
    // triangle.  Empty for a map alone.
    std::vector<float> model_positions;
    std::vector<uint32_t> model_indices;
};

struct view_page {
    std::string title;
    bool has_model = false;
    // The stitching type shown first: each object's best, or one for all.
    bool each_best = true;
    sculpt_type type = SCULPT_SPHERE;
    std::vector<view_object> objects;
};

// The page's whole text.
std::string view_page_html(const view_page &page);
