// Writing a decoded sculpt grid as a COLLADA (.dae) or binary glTF (.glb)
// mesh, the formats the world's mesh upload takes, so that a creator can
// move a sculpted prim to a mesh.
#pragma once

#include "sculpt/sculpt_decode.h"

#include <string>

// Which of the two `path` names, by its extension; false for neither.
bool is_mesh_upload_name(const std::string &path);

// The grid as the viewer builds it, scaled by `size` and moved to
// `position` (the prim's, in the world's axes, z up), then turned to y up
// as glTF has it and the upload reads COLLADA: a point (x, y, z) of the
// world is written (x, z, -y), a rotation, so faces keep facing out.  Every grid
// vertex is written with its texture coordinate, as the .obj preview
// writes them; one object named `name`.  Written through the safe replace
// of a file; false with `error` set when it cannot be.
bool write_sculpt_mesh(const sculpt_mesh &mesh, sculpt_vec3 size, sculpt_vec3 position, const std::string &name,
                       const std::string &path, std::string *error);
