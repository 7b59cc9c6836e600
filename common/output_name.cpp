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

// The length of the longest start of `text` (`length` bytes) that has at
// most `limit` bytes and ends where a UTF-8 character does: a cut never
// leaves part of a character, which would make the name invalid UTF-8.
// A character is at most 4 bytes, so at most 3 continuation bytes are
// stepped back over; text that is not UTF-8 is cut at `limit`.
static size_t utf8_prefix_length(const char *text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t cut = limit;
    for (int step = 0; step < 3 && cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80; ++step)
        --cut;
    return ((unsigned char)text[cut] & 0xC0) == 0x80 ? limit : cut;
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

    // A number, when there is one, joins the object's name: "ball-2_prim.tga".
    char number_text[16] = "";
    if (number > 1)
        snprintf(number_text, sizeof number_text, "-%d", number);

    // The object's name comes from the model, not from the user: it may be
    // longer than any file name can be, and hold separators or characters
    // no file name can carry.  So only its part of the combined name is
    // cut to what fits and made safe.  The file part is the user's own
    // choice and stays as it is.
    const size_t object_length = strlen(object_name);
    const size_t rest_length = strlen(number_text) + 1 + strlen(file);
    const bool fits = rest_length <= FILE_NAME_BYTES_MAX;
    char object_part[NAME_PART_MAX];
    const size_t part_length = fits ? utf8_prefix_length(object_name, object_length,
                                                         FILE_NAME_BYTES_MAX - rest_length)
                                    : (object_length < NAME_PART_MAX ? object_length : NAME_PART_MAX - 1);
    memcpy(object_part, object_name, part_length);
    object_part[part_length] = '\0';
    make_file_name_safe(object_part, part_length);

    // When the name cannot be formed, the combined name is cut short only
    // for the message.
    char combined[NAME_PART_MAX];
    snprintf(combined, sizeof combined, "%s%s_%s", object_part, number_text, file);

    // Both parts are shorter than 260 characters, so the joined name
    // (at most their lengths plus 2 bytes) always fits the output buffer.
    ac_filename_concat_path_file(directory, combined, output_name);
    return fits;
}
