// The sculpt-map file: the position map reduced to 64 by 64 pixels and
// written as an uncompressed 24-bit Targa image of 12,306 bytes.
#pragma once

#include "position_map.h"

enum {
    SCULPT_MAP_SIZE = 64,
    SCULPT_MAP_HEADER_BYTES = 18,
    SCULPT_MAP_FILE_BYTES = SCULPT_MAP_HEADER_BYTES + SCULPT_MAP_SIZE * SCULPT_MAP_SIZE * 3,  // 12,306
};

// Writes `map` (POSITION_MAP_BYTES, read only) as the file `output_name`.
// The file appears complete or not at all: the image goes to a temporary
// file beside it that replaces `output_name` only once every byte is
// written and closed, so a failure leaves whatever was there before.  A
// file under the name that this process may not write to stays as it is.
// Returns false on any failure; it shows no message and never frees `map`.
bool write_sculpt_map(const unsigned char *map, const char *output_name);
