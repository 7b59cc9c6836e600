// One object's bake, whichever way it is made: by its texture layout
// (bake_map.h) where that lays the surface out as a sculpt sheet, or by
// fitting the prim's grid to each piece of its surface (fit_map.h).  The
// prims it gives, their maps in memory, are what bake writes and check
// --bake measures.
#pragma once

#include "bake_map.h"
#include "map_assessment.h"
#include "run_message.h"
#include "textured_surface.h"

#include <string>
#include <vector>

enum bake_method {
    BAKE_AUTO,    // the layout where it is a sculpt sheet, else the fit (else the layout, when no fit takes the shape)
    BAKE_LAYOUT,  // the texture layout, as it is
    BAKE_FIT      // the grid fitted to the surface, the layout unread
};
// Parses "auto", "layout" or "fit"; false for anything else.
bool parse_bake_method(const std::string &name, bake_method *method);
const char *bake_method_name(bake_method method);

struct object_bake_request {
    bake_method method = BAKE_AUTO;
    bool automatic_type = true;  // the type from the surface's shape
    bake_request map;            // size, and the type without `automatic_type`
};

struct baked_prim {
    bake_method method = BAKE_LAYOUT;  // layout or fit, as made
    sculpt_type type = SCULPT_SPHERE;
    baked_map map;
    // What the prim stands for: the object's surface, or the piece the fit
    // laid it on (its small holes spanned).
    textured_surface surface;
    map_assessment assessment;  // the prim against `surface`
};

struct object_bake {
    std::vector<baked_prim> prims;  // a fit's pieces, largest first
    std::vector<std::string> notices;  // pieces left out, holes spanned (printable)
    std::string error;                 // why no prim was made, when none was
};

// `who` names the object in the notices ("object 2 (ball)").
object_bake bake_object(const textured_surface &surface, const object_bake_request &request,
                        const std::string &who);
