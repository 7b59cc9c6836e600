// The name under which one mesh object's sculpt map is written.
#pragma once

#include <stddef.h>

#include "../host/ac_host.h"

enum {
    OUTPUT_NAME_MAX = 4096,  // the output name's buffer, terminator included
    NAME_PART_MAX = 260,     // the directory, file and combined parts' buffers
    // The longest file name (one component of a path) both platforms
    // take: 255 bytes on Linux's file systems, 255 UTF-16 units on Windows.
    // No byte of UTF-8 or of a code page gives more than one UTF-16 unit,
    // so 255 bytes is within both.
    FILE_NAME_BYTES_MAX = 255,
};

// Forms the output name of `object` into `output_name` (OUTPUT_NAME_MAX
// bytes).  Without `per_object_names` it is `file_name` itself; with them it
// is the object's name (or "object"), an underscore and the file part of
// `file_name`, in the directory of `file_name`.  An object's name too long
// for the file name to fit FILE_NAME_BYTES_MAX is cut, on a UTF-8
// character boundary, to what fits; a name that fits is used whole.
// Returns false when the name cannot be formed (the file part alone is too
// long for a file name, or `file_name` too long for the host's buffers):
// `output_name` then holds the name as far as it fits, for the message,
// and no file may be written under it.
bool form_output_name(ac_object *object, const char *file_name, bool per_object_names, char *output_name);

// The same with `number` (2 and up) after the object's name, a hyphen
// between: "ball-2_prim.tga".  A `number` of 1 is the plain name above.
// The number is part of the file name that must fit, so a long name is cut
// shorter to make room for it.
// Without `per_object_names` the number plays no part.
bool form_numbered_output_name(ac_object *object, const char *file_name, bool per_object_names, int number,
                               char *output_name);

// Replaces in place, in the first `length` characters of `name`, every
// character that cannot stand in a file name on the host's platforms
// (path separators, / \ : * ? " < > |, and control characters) with '_'.
void make_file_name_safe(char *name, size_t length);
