// Building a sculpted prim's vertex grid from a sculpt map, the way the
// virtual world's viewer builds it, so that what is shown here is what the
// world will show.
#pragma once

#include "sculpt_image.h"

#include <string>
#include <vector>

// The stitching type sets how the grid's edges are joined; the numbers are
// the viewer's own codes.
enum sculpt_type {
    SCULPT_SPHERE = 1,
    SCULPT_TORUS = 2,
    SCULPT_PLANE = 3,
    SCULPT_CYLINDER = 4
};

// Parses "sphere", "torus", "plane" or "cylinder"; false for anything else.
bool parse_sculpt_type(const std::string &name, sculpt_type *type);
const char *sculpt_type_name(sculpt_type type);

// The levels of detail the viewer builds, lowest (0) to highest (3).
enum {
    SCULPT_LOWEST_LEVEL = 0,
    SCULPT_HIGHEST_LEVEL = 3
};

// Segments of the grid at one level: `s` path segments (map rows) and `t`
// profile segments (map columns).  The grid has (s+1) x (t+1) vertices.
struct sculpt_grid_size {
    int s;
    int t;
};
sculpt_grid_size sculpt_level_size(int width, int height, int level);

// False for the few map sizes (4 to 15 pixels in all) from which the rules
// give no path segment at some level: no grid can be built from them.
bool sculpt_map_size_usable(int width, int height);

// The map pixel (column x, row y from the bottom) that grid vertex
// (column t, row s) reads.
struct sculpt_pixel {
    int x;
    int y;
};
sculpt_pixel sculpt_pixel_for(int t, int s, sculpt_grid_size size, int width, int height, sculpt_type type,
                              bool mirror, bool invert);

struct sculpt_vec3 {
    float x, y, z;
};

// The decoded grid in the prim's unit cube (each axis -0.5 to 0.5 before
// the prim's size scales it), Z up.  Vertex (t, s) is at t + s * (t_segments + 1).
struct sculpt_mesh {
    int s_segments = 0;
    int t_segments = 0;
    std::vector<sculpt_vec3> positions;
    std::vector<float> u;  // texture coordinate t / T
    std::vector<float> v;  // texture coordinate s / S

    int index(int t, int s) const { return t + s * (t_segments + 1); }
};

struct sculpt_options {
    sculpt_type type = SCULPT_SPHERE;
    bool mirror = false;
    bool invert = false;
    int level = SCULPT_HIGHEST_LEVEL;
};

// The grid exactly as the viewer reads it from the map, before its
// acceptance test (see sculpt_area.h).  The map's size must be usable.
sculpt_mesh decode_sculpt_map(const sculpt_image &image, const sculpt_options &options);

// Each grid quad as two triangles, split along the diagonal from (t, s) to
// (t+1, s+1); three vertex indices a triangle.
std::vector<int> sculpt_mesh_triangles(const sculpt_mesh &mesh);
