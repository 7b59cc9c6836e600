// Nearest points of a triangle surface, through a bounding-volume tree that
// stays quick where triangles are large and overlap (a soup, or a prim of
// long spikes): such triangles are cut into pieces before the tree is
// built, so that each leaf's box hugs what it holds.
#pragma once

#include "point3.h"

#include <limits>
#include <vector>

struct surface_index {
    struct node {
        point3 low, high;  // bounding box
        int first, count;  // leaf: refs [first, first + count); inner: count 0, children first and first + 1
    };
    std::vector<point3> corners;  // three a triangle, in the order given
    std::vector<int> refs;        // triangle numbers in leaf order; a cut triangle once for each piece
    std::vector<node> nodes;      // nodes[0] is the root
};

// `corners` holds three points a triangle.
surface_index build_surface_index(std::vector<point3> corners);

// The point of the surface nearest to `p`, and its triangle (the lowest
// numbered of those at the same distance).  Only points nearer than `bound`
// are looked for: where none is, `triangle` is -1 and `distance` is
// `bound` (infinity, the default, finds the nearest point of any surface
// with triangles).
struct surface_point {
    point3 point = {0, 0, 0};
    int triangle = -1;
    double distance = 0;
};
surface_point nearest_on_surface(const surface_index &surface, point3 p, double bound = std::numeric_limits<double>::infinity());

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
