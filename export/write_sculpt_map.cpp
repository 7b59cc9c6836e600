#include "write_sculpt_map.h"

#include <assert.h>
#include <stdio.h>
#include <string.h>

// Suffixes of the files kept beside the target while it is replaced.  The
// temporary file takes the new image; on Windows, where rename does not
// replace an existing file, the old target waits under the second name
// until the new one is in place.
#define SCULPT_MAP_TEMP_SUFFIX ".part"
#define SCULPT_MAP_OLD_SUFFIX  ".old"

enum {
    // The output name can be 4095 characters; the suffix comes on top.
    SIDE_NAME_MAX = 4096 + 8,
    BLOCK = POSITION_MAP_SIZE / SCULPT_MAP_SIZE,  // 8 map pixels a side
};

static bool put_u8(FILE *file, unsigned value)
{
    return fputc((int)(value & 0xff), file) != EOF;
}

// Targa fields are little-endian whatever the machine.
static bool put_u16(FILE *file, unsigned value)
{
    unsigned char bytes[2] = {(unsigned char)(value & 0xff), (unsigned char)((value >> 8) & 0xff)};
    return fwrite(bytes, 1, 2, file) == 2;
}

// The 18-byte header of an uncompressed true-colour image, 64 by 64 at 24
// bits, origin at the lower left, no image ID, no colour map:
// 00 00 02 00 00 00 00 00 00 00 00 00 40 00 40 00 18 00.
static bool write_header(FILE *file)
{
    return put_u8(file, 0)                    // image ID length
           && put_u8(file, 0)                 // colour map type
           && put_u8(file, 2)                 // image type: uncompressed true-colour
           && put_u16(file, 0)                // colour map first entry
           && put_u16(file, 0)                // colour map length
           && put_u8(file, 0)                 // colour map entry size
           && put_u16(file, 0)                // x origin
           && put_u16(file, 0)                // y origin
           && put_u16(file, SCULPT_MAP_SIZE)  // width
           && put_u16(file, SCULPT_MAP_SIZE)  // height
           && put_u8(file, 24)                // bits per pixel
           && put_u8(file, 0);                // descriptor: no alpha, bottom-up rows
}

// Each stored pixel is the plain average of an 8 by 8 block of map pixels,
// rounded down (sum >> 6): unpainted pixels count as 0 and pull it down.
// Stored rows run bottom to top as the map's rows do (v = 0 first), and a
// pixel's bytes are blue, green, red = channel 2, 1, 0.
static bool write_pixels(FILE *file, const unsigned char *map)
{
    for (int r = 0; r < SCULPT_MAP_SIZE; ++r) {
        for (int c = 0; c < SCULPT_MAP_SIZE; ++c) {
            unsigned sum[3] = {0, 0, 0};  // at most 64 * 255 = 16,320
            for (int y = r * BLOCK; y < (r + 1) * BLOCK; ++y) {
                const unsigned char *pixel = map + POSITION_MAP_ROW_BYTES * y + 3 * (c * BLOCK);
                for (int x = 0; x < BLOCK; ++x, pixel += 3) {
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                }
            }
            if (!put_u8(file, sum[2] >> 6) || !put_u8(file, sum[1] >> 6) || !put_u8(file, sum[0] >> 6))
                return false;
        }
    }
    return true;
}

// Puts the finished temporary file in the target's place.
static bool replace_file(const char *temp_name, const char *output_name)
{
#ifdef _WIN32
    // Windows' rename refuses an existing target.  Move the old file aside
    // first and put it back if the new one cannot take its place, so the
    // old file is lost only once the new one stands under its name.
    if (rename(temp_name, output_name) == 0)
        return true;
    // Only a file that can be read is moved aside: a directory or anything
    // else under the name is left where it is, and the export fails.
    FILE *existing = fopen(output_name, "rb");
    if (!existing)
        return false;
    fclose(existing);
    char old_name[SIDE_NAME_MAX];
    int length = snprintf(old_name, sizeof old_name, "%s" SCULPT_MAP_OLD_SUFFIX, output_name);
    if (length < 0 || length >= (int)sizeof old_name)
        return false;
    if (rename(output_name, old_name) != 0)
        return false;
    if (rename(temp_name, output_name) != 0) {
        rename(old_name, output_name);
        return false;
    }
    remove(old_name);
    return true;
#else
    return rename(temp_name, output_name) == 0;
#endif
}

// Writing into the file itself would fail for one the user cannot write
// to; moving a new file over it would not, so ask first: a file that can be
// read but not opened for update is left alone.
static bool may_replace(const char *output_name)
{
    FILE *existing = fopen(output_name, "r+b");
    if (existing) {
        fclose(existing);
        return true;
    }
    existing = fopen(output_name, "rb");
    if (existing) {
        fclose(existing);
        return false;
    }
    return true;  // nothing there yet, or nothing this process may look at
}

bool write_sculpt_map(const unsigned char *map, const char *output_name)
{
    assert(map && output_name);

    if (!may_replace(output_name))
        return false;

    char temp_name[SIDE_NAME_MAX];
    int length = snprintf(temp_name, sizeof temp_name, "%s" SCULPT_MAP_TEMP_SUFFIX, output_name);
    if (length < 0 || length >= (int)sizeof temp_name)
        return false;

    FILE *file = fopen(temp_name, "wb");
    if (!file)
        return false;

    // A full disk or a size limit can surface at any write or only when
    // the buffer is flushed at the close, so every result counts.
    bool written = write_header(file) && write_pixels(file, map);
    bool closed = fclose(file) == 0;
    if (written && closed && replace_file(temp_name, output_name))
        return true;

    remove(temp_name);
    return false;
}
