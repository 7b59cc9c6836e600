/*
 * Works out what becomes of a sculpt map on its way to the viewer, and puts it into words.
 * viewer_reads judges the map's own size first, then halves a copy until it fits. viewer_path_text
 * needs the original sides passed in, since the reading holds only the reduced image.
 */
#include "viewer_path.h"

namespace {

bool power_of_two(int n)
{
    // A power of two has a single bit set, which the mask clears: 64 & 63 is 0, but 96 & 95 is 64.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

sculpt_image halve_sculpt_image(const sculpt_image &map)
{
    sculpt_image half;
    half.width = map.width > 1 ? map.width / 2 : 1;
    half.height = map.height > 1 ? map.height / 2 : 1;
    // Along a side of 1 the step is 0, so one pixel is counted twice and no read leaves the map.
    // An odd side loses its last line: 5 gives 2, from 0 to 3.
    const int dx = map.width > 1 ? 1 : 0, dy = map.height > 1 ? 1 : 0;
    half.rgb.resize(size_t(half.width) * half.height * 3);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            const int x0 = x * (dx + 1), y0 = y * (dy + 1);
            const uint8_t *a = map.pixel(x0, y0), *b = map.pixel(x0 + dx, y0);
            const uint8_t *c = map.pixel(x0, y0 + dy), *d = map.pixel(x0 + dx, y0 + dy);
            uint8_t *out = &half.rgb[3 * (size_t(y) * half.width + x)];
            // The 2 rounds to nearest: 0, 0, 1, 1 gives 1.
            for (int k = 0; k < 3; ++k)
                out[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    return half;
}

viewer_reading viewer_reads(const sculpt_image &map)
{
    viewer_reading reading;
    const long long pixels = (long long)map.width * map.height;
    reading.lossless = pixels <= LOSSLESS_UPLOAD_PIXELS;
    reading.power_of_two = power_of_two(map.width) && power_of_two(map.height);
    reading.image = map;
    // Both sides shrink together, so 1024 x 32 ends at 512 x 16, half the limit.
    while ((long long)reading.image.width * reading.image.height > VIEWER_SCULPT_PIXELS) {
        reading.image = halve_sculpt_image(reading.image);
        ++reading.halvings;
    }
    return reading;
}

std::string viewer_path_text(int width, int height, const viewer_reading &reading)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    std::string text;
    if (reading.halvings > 0)
        text = "the viewer halves this " + size + " map to " + std::to_string(reading.image.width) + " x "
               + std::to_string(reading.image.height)
               + " before it reads it (it keeps at most 128 x 128 pixels of a sculpt map)";
    // The semicolon goes in only after an earlier clause.
    if (!reading.lossless)
        text += std::string(text.empty() ? "" : "; ") + "the world stores an upload over 128 x 128 pixels "
                + "in area with loss, which moves its vertices";
    if (!reading.power_of_two)
        text += std::string(text.empty() ? "" : "; ") + "the world scales an upload of " + size
                + " pixels to sides that are powers of two";
    return text;
}
