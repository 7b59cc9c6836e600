// Distance from points to a triangle surface, through a bounding-volume
// tree so that a dense sampling of one mesh against another stays quick.
#pragma once

#include <vector>

struct point3 {
    double x, y, z;
};

struct surface_index {
    struct node {
        point3 low, high;  // bounding box
        int first, count;  // leaf: triangles [first, first + count); inner: count 0
        int left, right;   // inner: children
    };
    std::vector<point3> corners;  // three a triangle, in tree order
    std::vector<node> nodes;      // nodes[0] is the root
};

// `corners` holds three points a triangle.
surface_index build_surface_index(std::vector<point3> corners);

// Distance from `p` to the nearest point of the surface; infinity when the
// surface has no triangles.
double distance_to_surface(const surface_index &surface, point3 p);

// How far one surface strays from another: every triangle of `from` is
// sampled on a grid of `divisions` steps a side (its corners and edges
// included) and each sample's distance to `to` is taken.  The mean is
// weighted by area, each sample standing for an equal share of its
// triangle, so that it does not depend on how finely `from` is cut.
struct surface_deviation {
    double largest = 0;
    double rms = 0;
    int samples = 0;
};
surface_deviation measure_deviation(const std::vector<point3> &from, const surface_index &to, int divisions);

// The same for a surface too finely cut to sample every triangle of:
// `samples` points spread over `from` by area, each standing for an equal
// share of it, wherever the triangles' cuts fall.
surface_deviation measure_deviation_by_area(const std::vector<point3> &from, const surface_index &to,
                                            int samples);
