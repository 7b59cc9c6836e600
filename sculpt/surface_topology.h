// The shape of a mesh object's surface as a topologist sees it: how many
// pieces, how many boundary loops, how many handles, and so which of the
// viewer's stitching types its surface can be laid out as without a cut.
//
// A sculpted prim is one sheet of quads whose edges the stitching type
// joins: a sphere closes it with no handle, a torus with one, a cylinder
// leaves two loops open, a plane one.  A surface of one piece with one of
// those four shapes suggests its type; any other (several pieces, two
// handles, a Moebius band, edges that three faces share) suggests none.
#pragma once

#include "sculpt_decode.h"

#include <vector>

struct ac_object;

struct surface_topology {
    // Counted after vertices at the same position are taken as one (a model
    // file may split a vertex where its texture layout has a seam, which
    // does not open the surface) and corners repeated in a row dropped
    // (a sphere's quads that stand on the pole twice).  Faces left with
    // fewer than three corners, and lines, are not counted.
    int vertices = 0;  // used by a face
    int edges = 0;
    int faces = 0;
    int euler_characteristic = 0;  // vertices - edges + faces

    int pieces = 0;          // sets of faces joined through shared vertices
    int boundary_loops = 0;  // chains of edges that one face alone has
    int handles = 0;         // summed over the pieces (genus), for orientable ones
    // Edges that more than two faces share: no surface a sheet can make.
    int shared_edges = 0;
    // Whether the faces of every piece can be wound one way (false for a
    // Moebius band or a Klein bottle).
    bool orientable = true;
    // Whether they are wound so already: every edge two faces share is run
    // through in opposite directions by them.
    bool consistently_wound = true;

    // The stitching type that the surface's shape suggests, when it has one
    // of the four shapes above.
    bool suggests_type = false;
    sculpt_type suggested = SCULPT_SPHERE;
};

// Each face a list of vertex numbers (any numbers; equal ones are one
// vertex), in the face's winding order.
surface_topology measure_topology(const std::vector<std::vector<int>> &faces);

// The surface of a mesh object, its polygons as they stand (not their
// subdivided form, which has the same shape), vertices that share a position
// taken as one.
surface_topology object_topology(ac_object *object);
