// The figures behind `qelmprims check`, per mesh object of the current
// scene: its map (the plug-in's exporter's, or a bake's), the prim the
// viewer builds from it with each stitching type tried, how far that prim
// strays from the object, and where the prim goes in-world.  One
// computation, printed by the tool as a table or JSON and read by any
// other program that wants the figures.
#pragma once

#include "bake_map.h"
#include "map_assessment.h"
#include "map_frame.h"
#include "object_bake.h"
#include "run_message.h"
#include "surface_topology.h"

#include <functional>
#include <string>
#include <vector>

struct ac_object;
struct host_exporter;

// The statuses are the tool's exit statuses.
enum check_status {
    CHECK_OK = 0,
    CHECK_FAILED = 1,      // a map the viewer refuses, an export or a bake that failed
    CHECK_UNREADABLE = 2,  // a map the plug-in wrote that cannot be read back
};

struct check_request {
    bool automatic = true;  // try every type and rank them
    sculpt_type type = SCULPT_SPHERE;  // without `automatic`
    bool baked = false;     // bake each map instead of exporting it
    // With `baked`: how, as bake's --method has it.  The layout by
    // default, for a caller that wants the maps as they always were.
    bake_method method = BAKE_LAYOUT;
    int width = 64, height = 64;  // a bake's size
    double scale = 1;       // model units (metres) to the prim's
    // With `baked`: keep each map baked in the report, for a caller that
    // shows them.
    bool keep_maps = false;
    // The plug-in's exporter, needed without `baked`, and a folder to
    // write its maps in while they are measured.
    const host_exporter *exporter = nullptr;
    std::string scratch_folder;
};

// A deviation this large is more than the colour steps and the grid's
// facets make (about 1 % for a smooth object); past it, the advice names a
// cause when it can see one, and with a type given the others are tried.
constexpr double LARGE_ERROR_PERCENT = 3;

struct checked_map {
    sculpt_type type = SCULPT_SPHERE;
    baked_map map;
};

struct checked_object {
    int number = 0;  // 1 for the first mesh object with vertices
    std::string name;
    bool named = false;
    surface_topology topology;  // the object's surface's shape, which settles ties
    // Whether any triangle has area in texture space: without, the exporter
    // draws nothing and a bake by the layout has nothing to sample.
    bool has_texture_layout = true;
    // How its map was made: by the layout or the fit (with `baked`), or by
    // the exporter.
    bool exported = true;
    bake_method method = BAKE_LAYOUT;
    prim_placement prim;
    point3 unclamped_size = {0, 0, 0};  // the object's extent in world axes, times the scale
    map_assessment chosen;              // the type given, or the best of all
    std::vector<map_assessment> all;    // automatic: every type, best first
    // With a type given whose prim strays far: the other three, best first,
    // to tell a wrong type from a layout the grid cannot follow.
    std::vector<map_assessment> others;
    std::vector<checked_map> maps;  // with `keep_maps`: each map baked, in the order baked
};

struct check_report {
    std::vector<checked_object> objects;
    // What the user is told while the check runs, in order: the stand-in's
    // notices (a subdivision held to fewer levels) and the errors that stop
    // an object's check.  The plug-in's own notices belong to the exports
    // made behind the scenes and are left out.
    std::vector<run_message> messages;
    int mesh_objects = 0;  // those with vertices, checked or not
    check_status status = CHECK_OK;
};

// Checks every mesh object with vertices of the current scene.  It sets
// the host's message sink for its run (to gather the messages) and leaves
// it to the caller to set again.
check_report check_model(const check_request &request);

// The type check advises for a map the plug-in's exporter wrote of
// `object`: the best of the four, ties settled by the surface's shape.
sculpt_type advised_type(const sculpt_image &map, ac_object *object);

// The type to suggest instead of `given`, when one of `others` (best
// first) fits much better: accepted, within half the given type's largest
// deviation and within what a smooth object costs anyway.  Null otherwise.
const map_assessment *better_type(const map_assessment &given, const std::vector<map_assessment> &others);
