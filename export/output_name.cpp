#include "output_name.h"

#include <assert.h>
#include <stdio.h>
#include <string.h>

// The characters Windows forbids in a file name, which include both
// platforms' separators.  Bytes from 0x80 up stay: they are the letters of
// names written in UTF-8 or a code page.
static bool is_unsafe_in_file_name(unsigned char c)
{
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return c < 0x20 || c == 0x7f;
    }
}

void make_file_name_safe(char *name, size_t length)
{
    for (size_t i = 0; i < length && name[i] != '\0'; ++i) {
        if (is_unsafe_in_file_name((unsigned char)name[i]))
            name[i] = '_';
    }
}

bool form_output_name(ac_object *object, const char *file_name, bool per_object_names, char *output_name)
{
    return form_numbered_output_name(object, file_name, per_object_names, 1, output_name);
}

bool form_numbered_output_name(ac_object *object, const char *file_name, bool per_object_names, int number,
                               char *output_name)
{
    assert(object && file_name && output_name && number >= 1);

    if (!per_object_names) {
        int length = snprintf(output_name, OUTPUT_NAME_MAX, "%s", file_name);
        return length >= 0 && length < OUTPUT_NAME_MAX;
    }

    // The host's file-name functions fill 260-byte buffers only for a name
    // shorter than that; a longer one must not reach them.
    if (strlen(file_name) >= NAME_PART_MAX) {
        snprintf(output_name, OUTPUT_NAME_MAX, "%s", file_name);
        return false;
    }

    const char *object_name = ac_object_get_name(object);
    if (!object_name)
        object_name = "object";

    // Zeroed so that a part the host does not find reads as empty.
    char directory[NAME_PART_MAX];
    char file[NAME_PART_MAX];
    memset(directory, 0, sizeof directory);
    memset(file, 0, sizeof file);
    ac_filename_get_path(file_name, directory);
    ac_filename_get_file(file_name, file);

    // The object's name comes from the model, not from the user: it may
    // hold separators or characters no file name can carry, so only its
    // part of the combined name is made safe.  The file part is the
    // user's own choice and stays as it is.
    // A number, when there is one, joins the object's name: "ball-2_prim.tga".
    char combined[NAME_PART_MAX];
    int length = number > 1 ? snprintf(combined, sizeof combined, "%s-%d_%s", object_name, number, file)
                            : snprintf(combined, sizeof combined, "%s_%s", object_name, file);
    make_file_name_safe(combined, strlen(object_name));
    bool fits = length >= 0 && length < (int)sizeof combined;

    // Both parts are shorter than 260 characters, so the joined name
    // (at most their lengths plus 2 bytes) always fits the output buffer,
    // even when the combined name was cut short for the message.
    ac_filename_concat_path_file(directory, combined, output_name);
    return fits;
}
