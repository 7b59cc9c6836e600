// The test host's .ac reader and writer: plain C over the minimal runtime,
// for the models the stand-in host writes and examples/ holds.  A model
// read here and saved is the same text the stand-in's writer makes of it.
//
// The reader takes poly, group and light objects with their names, data,
// texture, texrep, texoff, crease, url, loc and rot, vertices and surfaces,
// and the MATERIAL lines; it refuses anything else with a message (a
// subdivided object among them: this host does not subdivide).
#pragma once

#include "host_scene.h"

// A new scene root (a world object) read from `path`, or null with
// "FILE:LINE: what is wrong" (or "FILE: ...") in `error`.
ac_object *ac_read_model(const char *path, char *error, size_t error_size);

// The whole file as text, as standin/model_files/ac_write.cpp writes it; the caller
// frees it.
char *ac_model_text(ac_object *root, size_t *length);

// Writes the text to `path` through replace_file (common/replace_file.h),
// as every writer of the project does: the earlier file is replaced only
// once the new one is complete.  0 with "PATH: cannot create the file:
// REASON" (or "cannot write", over a file that is there) in `error`.
int ac_write_model(const char *path, ac_object *root, char *error, size_t error_size);
