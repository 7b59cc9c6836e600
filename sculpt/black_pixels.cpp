/*
 * Visits the grid vertices of the chosen level and counts the distinct pixels they read, and how
 * many of those are pure black; black pixels that no vertex reads are left out.
 */
#include "black_pixels.h"

#include <vector>

black_pixel_count count_black_pixels(const sculpt_image &image, const sculpt_options &options)
{
    const sculpt_grid_size size = sculpt_level_size(image.width, image.height, options.level);
    std::vector<bool> seen(size_t(image.width) * image.height, false);
    black_pixel_count count;
    for (int s = 0; s <= size.s; ++s)
        for (int t = 0; t <= size.t; ++t) {
            const sculpt_pixel p = sculpt_pixel_for(t, s, size, image.width, image.height, options.type,
                                                    options.mirror, options.invert);
            const size_t at = size_t(p.y) * image.width + p.x;
            // Several vertices can share a pixel, at a seam for instance, and it must count once.
            if (seen[at])
                continue;
            seen[at] = true;
            ++count.read;
            const uint8_t *c = image.pixel(p.x, p.y);
            if (c[0] == 0 && c[1] == 0 && c[2] == 0)
                ++count.black;
        }
    return count;
}
