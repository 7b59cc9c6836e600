// The vertex and surface lines of a large .ac object parsed in place, one
// piece of the text at a time, on any thread: a reader splits a stretch of
// its buffer in pieces at line starts, has a few threads parse one piece
// each into plain arrays, and builds the records from the arrays on its own
// thread, in order.
//
// A piece is taken while its lines are of the plain form that the reader's
// own quick path takes (fast_parse.h), each ended by an LF, and the values
// are within the limits the reader checks; the first line that is not
// (another form, an error, a line cut by the end of the piece) ends the
// piece, and the reader goes on from there line by line as it would have
// anyway, wording any error with its line.
#pragma once

#include <cstddef>
#include <cstdint>

struct plain_surface {
    unsigned flags;
    uint16_t material;
    uint16_t corners;
};

struct plain_corner {
    uint32_t vertex;  // its index in the object
    float u, v;
};

// What the surfaces of a piece are checked against.
struct plain_surface_limits {
    long material_limit;       // a material index must be below it
    long highest_vertex;       // the highest vertex index of the object
    long most_corners;         // the most corners a surface may have
    const char *counted_from;  // a place in the text before the pieces
    uint64_t bytes_left;       // and the bytes of the file left from it on
};

// The vertex lines ("x y z") at the start of [p, e), at most `room`: their
// numbers go to `xyz`, three a line, and their count to *lines.  Returns
// where the first line not taken starts.
const char *parse_plain_vertices(const char *p, const char *e, float *xyz, size_t room, size_t *lines);

// The surfaces (SURF, mat, refs and corner lines) at the start of [p, e):
// at most `room` surfaces and `corner_room` corners in all, each surface's
// corners following those of the one before.  Returns where the first line
// not taken starts.
const char *parse_plain_surfaces(const char *p, const char *e, const plain_surface_limits &limits,
                                 plain_surface *surfaces, size_t room, size_t *count, plain_corner *corners,
                                 size_t corner_room, size_t *corner_count);
