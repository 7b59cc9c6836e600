#include "write_sculpt_map.h"

#include <assert.h>

#include "common/replace_file.h"

enum {
    BLOCK = POSITION_MAP_SIZE / SCULPT_MAP_SIZE,  // 8 map pixels a side
};

// Targa fields are little-endian whatever the machine.
static unsigned char *put_u16(unsigned char *at, unsigned value)
{
    at[0] = (unsigned char)(value & 0xff);
    at[1] = (unsigned char)((value >> 8) & 0xff);
    return at + 2;
}

// The 18-byte header of an uncompressed true-colour image, 64 by 64 at 24
// bits, origin at the lower left, no image ID, no colour map:
// 00 00 02 00 00 00 00 00 00 00 00 00 40 00 40 00 18 00.
static unsigned char *encode_header(unsigned char *at)
{
    *at++ = 0;                          // image ID length
    *at++ = 0;                          // colour map type
    *at++ = 2;                          // image type: uncompressed true-colour
    at = put_u16(at, 0);                // colour map first entry
    at = put_u16(at, 0);                // colour map length
    *at++ = 0;                          // colour map entry size
    at = put_u16(at, 0);                // x origin
    at = put_u16(at, 0);                // y origin
    at = put_u16(at, SCULPT_MAP_SIZE);  // width
    at = put_u16(at, SCULPT_MAP_SIZE);  // height
    *at++ = 24;                         // bits per pixel
    *at++ = 0;                          // descriptor: no alpha, bottom-up rows
    return at;
}

// Each stored pixel is the plain average of an 8 by 8 block of map pixels,
// rounded down (sum >> 6): unpainted pixels count as 0 and pull it down.
// Stored rows run bottom to top as the map's rows do (v = 0 first), and a
// pixel's bytes are blue, green, red = channel 2, 1, 0.
//
// A band of 8 map rows is summed down its columns first, byte by byte,
// which the compiler turns into wide additions; each block then adds the
// 8 column sums of each of its channels.  The sums are the same integers
// whatever the order.
static unsigned char *encode_pixels(unsigned char *at, const unsigned char *map)
{
    for (int r = 0; r < SCULPT_MAP_SIZE; ++r) {
        unsigned short column[POSITION_MAP_ROW_BYTES];  // at most 8 * 255 = 2,040
        const unsigned char *band = map + POSITION_MAP_ROW_BYTES * (r * BLOCK);
        for (int i = 0; i < POSITION_MAP_ROW_BYTES; ++i)
            column[i] = band[i];
        for (int y = 1; y < BLOCK; ++y) {
            const unsigned char *row = band + POSITION_MAP_ROW_BYTES * y;
            for (int i = 0; i < POSITION_MAP_ROW_BYTES; ++i)
                column[i] = (unsigned short)(column[i] + row[i]);
        }
        for (int c = 0; c < SCULPT_MAP_SIZE; ++c) {
            const unsigned short *block = column + 3 * BLOCK * c;
            unsigned sum[3] = {0, 0, 0};  // at most 64 * 255 = 16,320
            for (int x = 0; x < BLOCK; ++x) {
                sum[0] += block[3 * x];
                sum[1] += block[3 * x + 1];
                sum[2] += block[3 * x + 2];
            }
            *at++ = (unsigned char)(sum[2] >> 6);
            *at++ = (unsigned char)(sum[1] >> 6);
            *at++ = (unsigned char)(sum[0] >> 6);
        }
    }
    return at;
}

void encode_sculpt_map(const unsigned char *map, unsigned char *file_bytes)
{
    assert(map && file_bytes);
    unsigned char *end = encode_pixels(encode_header(file_bytes), map);
    assert(end == file_bytes + SCULPT_MAP_FILE_BYTES);
    (void)end;
}

bool write_sculpt_map(const unsigned char *map, const char *output_name)
{
    assert(map && output_name);
    // The whole file is made in memory and handed over at once, so it
    // reaches the disk complete or not at all.
    unsigned char file_bytes[SCULPT_MAP_FILE_BYTES];
    encode_sculpt_map(map, file_bytes);
    return replace_file(output_name, file_bytes, sizeof file_bytes);
}
