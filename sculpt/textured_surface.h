// A model object's surface with the texture coordinate of every corner: the
// shape a bake samples, found by where its points lie in texture space.
#pragma once

#include "surface_distance.h"

#include "host/ac_host.h"

#include <vector>

struct textured_corner {
    point3 position;
    double u, v;
};

struct textured_surface {
    // The box of the geometry's vertices, as the exporter takes it: the
    // map's colours span it.  Empty (`has_box` false) without vertices.
    point3 low = {0, 0, 0};
    point3 high = {0, 0, 0};
    bool has_box = false;
    // The box of the triangles' corners: the surface drawn, without the
    // vertices that only lines, or nothing, use.  A bake's frame spans it.
    // Empty (`has_drawn_box` false) without triangles.
    point3 drawn_low = {0, 0, 0};
    point3 drawn_high = {0, 0, 0};
    bool has_drawn_box = false;
    // Three corners a triangle, cut as the exporter cuts surfaces, in the
    // order of the surface list: that order settles which triangle a point
    // of texture space belongs to where triangles overlap.
    std::vector<textured_corner> corners;
};

// The geometry the exporter draws of `object`: its subdivided form when it
// has one, else the object itself.
textured_surface read_textured_surface(ac_object *object);

// The triangles alone, three corners a triangle, for measuring distances.
std::vector<point3> surface_triangles(const textured_surface &surface);
