// A selection of surfaces as a user writes it, OBJECT:SURFACES: "#0:4",
// "box:0-3,7", "#2:*".  OBJECT is #k, the k-th mesh object counted from 0
// depth first, or a mesh object's name; SURFACES is a comma-separated list
// of indices, ranges a-b (a <= b) and * (every surface).
//
// C library only, so that the tool and the Windows test host read a
// selection alike and say the same when it is wrong.
#pragma once

#include <stddef.h>

// What the parser asks of the model.
struct selection_model {
    int mesh_count;
    // The name of mesh object `index` (`length` bytes), or null when it
    // has none.
    const char *(*mesh_name)(void *model, int index, size_t *length);
    long (*surface_count)(void *model, int index);
    void *model;
};

// The room an error needs: three quoted texts of up to 100 bytes shown
// printable, and the words around them.
enum { SELECTION_ERROR_MAX = 3 * (4 * 100 + 48) + 256 };

// Reads `selection` (`length` bytes) against `model`: the mesh object's
// index into *mesh, and each surface index named, in the order first
// named and each once, through add(list, index).  False with a one-line
// error a user can act on (SELECTION_ERROR_MAX bytes) when the selection
// is malformed or names what the model does not have, or with an empty
// error when add gives false (memory ran out).
bool parse_selection(const char *selection, size_t length, const struct selection_model *model, int *mesh,
                     bool (*add)(void *list, int index), void *list, char *error);
