// Writing a decoded sculpt grid as a Wavefront OBJ mesh with texture
// coordinates, so any modeller can open what the viewer would build.
#pragma once

#include "sculpt/sculpt_decode.h"

#include <string>

// Positions are the unit-cube ones times `size` (the prim's size per axis).
// Every grid vertex is written, the seam and pole copies included, because
// each carries its own texture coordinate.  False with `error` set when
// the file cannot be written.
bool write_sculpt_obj(const sculpt_mesh &mesh, sculpt_vec3 size, const std::string &path, std::string *error);
