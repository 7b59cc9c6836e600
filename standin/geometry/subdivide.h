// The subdivided form of an object.
//
// ac_object_is_subdivided and ac_object_get_subdivision (host/ac_host.h)
// hand out the form that subdivide_object builds, made on first request and
// kept in object->subdivision until the object changes or another object's
// form is made.
#pragma once

#include "standin/scene/scene.h"

// Refined faces above which fewer levels are made than asked for: each
// level quadruples the faces, and a model file may ask for any number.  The
// budget lets a 32 by 32 sculpty grid take four levels, in some 100 MB; a
// scene's subdivided objects share it.
enum {
    SUBDIVISION_FACE_BUDGET = 1 << 18
};

// Whether the object has a surface that subdivision takes: a polygon (not a
// line) of three corners or more.
bool object_has_subdivision_surfaces(ac_object *object);

// A new object, in no tree, holding `levels` levels of Catmull-Clark
// subdivision of the object's polygons; the object is only read.
//
// - Positions are smoothed, with boundary edges and corners kept sharp;
//   they are stored as 32-bit floats like every vertex.
// - Texture coordinates are interpolated linearly in every face (face-
//   varying, linear everywhere), so that a regular texture grid stays one.
// - Vertices are shared as the refined mesh shares them; every face is a
//   quad, whose corners carry the face-varying u, v of that face, and which
//   takes the colour and the smooth and two-sided flags of the polygon it
//   came from.  Lines and surfaces of fewer than three corners are left out,
//   and so are vertices that no polygon uses.
// - A polygon that stands on one vertex twice in a row, as a sculpty's pole
//   quads do, is refined as it is: its refined faces fill its whole texture
//   cell, and that vertex keeps its place.
// - When the levels would make more than SUBDIVISION_FACE_BUDGET faces, the
//   most levels that stay within it are made (at least one).
// - Input the subdivision library refuses (topology it cannot refine) gives
//   the polygons unrefined instead, as if `levels` were 0; so does a
//   `levels` of 0 or less.
//
// The caller owns the result and deletes it with scene_delete_object.
ac_object *subdivide_object(ac_object *object, int levels);

// The host's form (ac_object_get_subdivision) differs in two ways: the
// budget is shared by every subdivided object of the object's tree, each
// held to the highest common cap on levels that keeps all their faces
// within it, and at least one level (where the first level of the scene's
// subdivided objects alone makes more than the budget, each gets that one
// level, and the scene is told so once, as a notice); and only the form last asked for is kept, the one before it
// deleted when another object's form is made, so that a walk over many
// subdivided objects holds one form at a time.  A form handed out stays
// valid until another object's form is asked for or its object changes.
// An object held to fewer levels than it asks for is told of once, as a
// notice (display_message) naming it and the levels asked and made.

// Called as an object is deleted, so that the kept form's owner is never a
// dangling pointer.
void subdivision_forget(ac_object *object);
