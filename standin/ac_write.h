// Saving a scene as an AC3D .ac file.
//
// Objects in tree order, each object's vertices and surfaces in the order of
// its lists, with names, the kept object fields, materials and SURF flags.
// Every float is written as the shortest text that reads back to the same
// 32-bit float, so a model saved, read and saved again is the same file.
#pragma once

#include "scene.h"

#include <string>

// The whole file as text, from the scene root `root` (a world object).
std::string ac_file_text(ac_object *root);

// Writes the text to `path` through replace_file: a failure leaves any
// earlier file as it was, and a file this process may not write to is
// refused.  On failure returns false with an error that names the file and
// the system's reason.
bool write_ac_file(const std::string &path, ac_object *root, std::string *error);
