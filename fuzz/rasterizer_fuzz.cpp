// The rasterizer with any three corners, NaN, infinities, huge and tiny
// values included, on a small raster of any shape up to 16 by 16.  Guard
// bytes around the raster must come back untouched, and every call must
// end quickly.
#include "export/rasterizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum {
    GUARD = 64,
    GUARD_BYTE = 0xa5
};

double take(const uint8_t *&data, size_t &size)
{
    uint64_t bits = 0;
    const size_t n = size < 8 ? size : 8;
    std::memcpy(&bits, data, n);
    data += n;
    size -= n;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

corner_record take_corner(const uint8_t *&data, size_t &size)
{
    corner_record c;
    c.x = take(data, size);
    c.y = take(data, size);
    c.c0 = take(data, size);
    c.c1 = take(data, size);
    c.c2 = take(data, size);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int width = 1 + data[0] % 16, height = 1 + data[1] % 16;
    const bool half_only = data[2] & 1;  // the half-triangle walk on its own
    data += 3;
    size -= 3;
    const corner_record a = take_corner(data, size), b = take_corner(data, size), c = take_corner(data, size);

    const size_t raster = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // Exactly sized, so AddressSanitizer sees a write past the guards too.
    unsigned char *block = static_cast<unsigned char *>(std::malloc(raster + 2 * GUARD));
    std::memset(block, GUARD_BYTE, raster + 2 * GUARD);
    if (half_only)
        fill_triangle_half(a, b, c, block + GUARD, width, height);
    else
        draw_triangle(a, b, c, block + GUARD, width, height);
    for (size_t i = 0; i < GUARD; ++i) {
        if (block[i] != GUARD_BYTE || block[GUARD + raster + i] != GUARD_BYTE) {
            std::fprintf(stderr, "fuzz check failed: a write outside a %d x %d raster\n", width, height);
            std::abort();
        }
    }
    std::free(block);
    return 0;
}
