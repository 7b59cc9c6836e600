// The sculpt-map file: the position map reduced to 64 by 64 pixels and
// written as an uncompressed 24-bit Targa image of 12,306 bytes.
#pragma once

#include "position_map.h"

enum {
    SCULPT_MAP_SIZE = 64,
    SCULPT_MAP_HEADER_BYTES = 18,
    SCULPT_MAP_FILE_BYTES = SCULPT_MAP_HEADER_BYTES + SCULPT_MAP_SIZE * SCULPT_MAP_SIZE * 3,  // 12,306
};

// The file's bytes for `map` (POSITION_MAP_BYTES, read only): the header
// and the 64 by 64 reduction, into `file_bytes` (SCULPT_MAP_FILE_BYTES).
void encode_sculpt_map(const unsigned char *map, unsigned char *file_bytes);

// Writes `map` as the file `output_name` through replace_file: the file
// appears complete or not at all, a failure leaves whatever was there
// before, and a file this process may not write to stays as it is.
// Returns false on any failure (errno tells why on POSIX systems); it
// shows no message and never frees `map`.
bool write_sculpt_map(const unsigned char *map, const char *output_name);
