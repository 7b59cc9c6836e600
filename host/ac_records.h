// The host's records as the plug-in sees them.
//
// Each record declares only the leading fields that the plug-in reads or
// writes directly, in the host's order; the host's own fields follow them in
// storage the plug-in never touches.  So a plug-in may read and write these
// fields but must never create, copy or size one of these records itself:
// every record comes from a host function.
#pragma once

#include <stdint.h>

struct ac_object;  // opaque: reached only through host functions

// A node of the host's singly linked lists.  A null pointer is the empty
// list.  The nodes belong to whoever made the list; the items never belong
// to the list.
struct ac_list {
    void *item;
    ac_list *next;
};

struct ac_point3 {
    float x, y, z;
};

// A vertex of an object: its position in scene space, as 32-bit floats.
struct ac_vertex {
    float x, y, z;
};

// One corner of a surface: the vertex it stands on and its own texture
// coordinate.  Two surfaces sharing a vertex each have their own corner.
struct ac_svertex {
    ac_vertex *vertex;
    float u, v;
};

// A surface (face) of an object.  `vertices` is the list of its corners
// (ac_svertex items) in the surface's order; `num_vertices` is their count;
// `col` is the material index; `normal` is the stored unit normal, or zero
// for a degenerate surface.
struct ac_surface {
    ac_list *vertices;
    uint16_t num_vertices;
    uint16_t col;
    ac_point3 normal;
};

// An edge as the selection reports it: two vertices, in the order in which
// the surface that owns the edge runs through them.
struct ac_edge {
    ac_vertex *v1;
    ac_vertex *v2;
};

// Host object type codes (ac_object_get_type).
enum {
    AC_OBJECT_MESH = 0,  // the only type that carries geometry to export
    AC_OBJECT_WORLD = 1,
    AC_OBJECT_GROUP = 2,
    AC_OBJECT_LIGHT = 3,
};
